#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "assets/archive.h"
#include "assets/asset_refs.h"
#include "assets/level_file.h"
#include "assets/pack_sounds.h"
#include "assets/texture_sheets.h"
#include "assets/packs.h"
#include "audio/module.h"
#include "platform/file_util.h"
#include "platform/picture_collection.h"

namespace zmx {

namespace {

struct PackListName {
  std::string name;
  bool present = false;
};

bool Contains(std::string_view line, std::string_view what) { return line.find(what) != std::string_view::npos; }

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A catalogue number field; nullopt when it is not a decimal number.
std::optional<int32_t> NumberField(const std::string& line, int n) { return ParseDecimal(GetField(line, n)); }

// The entry names of a pack, with blanks trimmed, blank and ";" lines
// skipped and the grid picture of the other presentation left out.
std::vector<PackListName> ReadPackList(const std::string& pack) {
  std::vector<PackListName> names;
  if (pack.empty()) return names;
  for (const std::string& line : CatalogLines) {
    if (GetField(line, 1) != pack) continue;
    const auto offset = NumberField(line, 3);
    const auto size = NumberField(line, 4);
    if (!offset || !size) return names;
    const auto text = FetchPackList(*offset, *size);
    if (!text) return names;
    for (const std::string& raw : SplitCrLines(*text)) {
      std::string name = TrimBlanks(raw);
      if (name.empty() || name[0] == ';') continue;
      if (name == (mode3dEnabled ? "setka" : "setka_3d")) continue;
      names.push_back(PackListName{std::move(name), false});
    }
    return names;
  }
  return names;
}

// The five backdrop pieces of stage pack "pack_stage" + d.
bool IsBackdropPiece(const std::string& pack, const std::string& name) {
  if (pack.size() < 11 || !StartsWith(pack, "pack_stage")) return false;
  const std::string d(1, pack[10]);
  return name == "0000_" + d || name == d + "_top" || name == d + "_left" || name == d + "_right" ||
         name == d + "_bottom";
}

// A pattern size field: a number, where 0, a negative or a non-numeric
// field mean the whole picture.
int PatternField(const std::string& line, int n, int whole) {
  const auto v = NumberField(line, n);
  return v && *v > 0 ? *v : whole;
}

// Loads the picture of catalogue line `line` into the collection. False when
// the entry could not be read (it is then treated as missing and no item is
// left behind). When resource.dat itself has gone, the archive reader has
// already said so and the item stays, without an image: it draws nothing.
// Cuts the newest picture of the collection into its textures (3D
// presentation). A picture that cannot be cut is refused: it leaves the
// collection again with its record, and the reason is written to the error
// stream.
bool BuildTextures(TextureBuildTables& tables, TPictureCollection& list, const std::string& line,
                   int64_t offset, int64_t size) {
  const int index = list.Count() - 1;
  TPictureCollectionItem& item = list[index];
  TextureSheets.resize(size_t(list.Count()));
  std::string error;
  const auto tileSize = NumberField(line, 5);
  const auto inflated = FetchEntry(offset, size);
  bool ok = false;
  if (!inflated) error = "its entry cannot be read";
  else if (!tileSize) error = "its tile size is not a number";
  else
    ok = BuildPictureTextures(tables, *inflated, item, *tileSize, IsPlayerPicture(item.Name) && WorldNumber == 3,
                              TextureSheets[size_t(index)], error);
  if (ok) return true;
  std::fprintf(stderr, "zmx: picture '%s' refused by the 3D presentation: %s\n", item.Name.c_str(),
               error.c_str());
  RemoveTextureSheet(index);
  list.Delete(index);
  return false;
}

bool LoadPicture(TPictureCollection& list, const std::string& line, const std::string& newPack,
                 TextureBuildTables* tables) {
  const std::string name = TrimBlanks(GetField(line, 1));
  const auto offset = NumberField(line, 8);
  const auto size = NumberField(line, 9);
  if (!offset || !size) return false;

  TPictureCollectionItem& item = list.Add();
  if (mode3dEnabled) item.SystemMemory = true;
  else if (IsBackdropPiece(newPack, name)) item.SystemMemory = true;

  const std::string locator = std::to_string(ArchiveDataStart + *offset) + "/" + std::to_string(*size) + "," +
                              TrimBlanks(GetField(line, 2));
  if (auto picture = LoadPictureFromArchive(locator)) {
    item.Picture = std::move(*picture);
  } else if (FileExists(GamePath(kArchiveFileName))) {
    list.Delete(list.Count() - 1);
    return false;
  }

  item.Name = name;
  const std::string code = GetField(line, 3);
  item.Transparent = code != "0";
  if (code == "1") item.TransparentColor = Rgb(255, 0, 255);
  else if (code == "2") item.TransparentColor = Rgb(0, 0, 0);
  else if (code == "3") item.TransparentColor = Rgb(0, 255, 255);
  item.PatternWidth = PatternField(line, 6, item.Width());
  item.PatternHeight = PatternField(line, 7, item.Height());
  if (!mode3dEnabled && IsPlayerPicture(name) && WorldNumber == 3) item.PatternHeight = 36;
  // Frames follow from the pattern size whenever the item is drawn, so
  // there is nothing further to build for the flat presentation. The 3D
  // presentation cuts the picture into its texture sheet: the entry is
  // fetched again and tiled from field 5's tile size.
  if (tables && item.Picture.Empty()) {
    // Without the archive there is nothing to cut; the item keeps an empty
    // record and draws nothing, as it does in the flat presentation.
    TextureSheets.resize(size_t(list.Count()));
    return true;
  }
  if (tables) return BuildTextures(*tables, list, line, *offset, *size);
  return true;
}

bool LoadSound(const std::string& line) {
  const auto offset = NumberField(line, 3);
  const auto size = NumberField(line, 4);
  if (!offset || !size) return false;
  auto wave = FetchEntry(*offset, *size);
  if (!wave) return false;
  AddPackSound(TrimBlanks(GetField(line, 1)), std::move(*wave));
  return true;
}

bool LoadLevelFile(const std::string& line) {
  const auto offset = NumberField(line, 3);
  const auto size = NumberField(line, 4);
  if (!offset || !size) return false;
  const auto text = FetchEntry(*offset, *size);
  if (!text) return false;
  SetLevelLines(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  return true;
}

}  // namespace

bool IsPlayerPicture(std::string_view name) { return name.size() >= 8 && StartsWith(name, "player") && name[7] == '_'; }

void SwitchPack(const std::string& oldPack, const std::string& newPack) {
  if (!MainForm) return;
  TPictureCollection& list = MainForm->ImageList;
  CatalogOwners.resize(CatalogLines.size());

  // 1. The music stays silent while entries are read.
  const bool musicWasOn = musicEnabled;
  musicEnabled = false;

  // 2. The picture buffer and the two colour tables for cutting textures,
  //    once per switch.
  std::unique_ptr<TextureBuildTables> tables;
  if (mode3dEnabled) tables = std::make_unique<TextureBuildTables>();

  // 3. The new pack's list.
  std::vector<PackListName> names = ReadPackList(newPack);

  // 4. Free what the old pack holds and the new one does not list.
  if (!oldPack.empty()) {
    for (size_t i = 0; i < CatalogLines.size(); ++i) {
      if (CatalogOwners[i] != oldPack) continue;
      const std::string name = TrimBlanks(GetField(CatalogLines[i], 1));
      bool stays = false;
      if (!IsPlayerPicture(name)) {
        for (PackListName& n : names) {
          if (n.name == name) {
            n.present = true;
            stays = true;
          }
        }
      }
      if (stays) {
        CatalogOwners[i] = newPack;
        continue;
      }
      // The picture is found by the name it was loaded under (the trimmed
      // field). Sounds and the level lines stay.
      const int index = list.IndexOf(name);
      if (index >= 0) {
        ForgetPicture(list, index);
        list.Delete(index);
        // Its texture sheet goes with it; the later sheets move down.
        if (mode3dEnabled) RemoveTextureSheet(index);
      }
      CatalogOwners[i].clear();
    }
  }

  // 5. Load what is not loaded yet.
  for (const PackListName& n : names) {
    if (n.present) continue;
    size_t i = 0;
    while (i < CatalogLines.size() && TrimBlanks(GetField(CatalogLines[i], 1)) != n.name) ++i;
    if (i == CatalogLines.size()) continue;
    // An entry that another pack (the static pack) holds is already in
    // memory and stays that pack's.
    if (!CatalogOwners[i].empty()) continue;
    const std::string& line = CatalogLines[i];
    CatalogOwners[i] = newPack;
    bool loaded = true;
    if (Contains(line, ".bmp")) loaded = LoadPicture(list, line, newPack, tables.get()) && loaded;
    if (Contains(line, ".wav")) loaded = LoadSound(line) && loaded;
    if (Contains(line, "levels.ini")) loaded = LoadLevelFile(line) && loaded;
    if (!loaded) CatalogOwners[i].clear();
  }

  // 6. The picture buffer and the colour tables go.
  tables.reset();

  // 7, 8. References the screens keep.
  if (StartsWith(newPack, "pack_stage") && newPack != "pack_stage9" && newPack.size() > 10)
    LookUpStagePictures(list, newPack.back());
  if (newPack == "pack_help") LookUpHelpPictures(list);

  // 9. Player frame height follows the world.
  if (!mode3dEnabled) {
    for (int i = 0; i < list.Count(); ++i)
      if (IsPlayerPicture(list[i].Name)) list[i].PatternHeight = WorldNumber == 3 ? 36 : 64;
  }

  // 10. The music module is read again: the new pack's own, if it lists
  //     one. Play opens before its world is set (world 0, no pack); the
  //     world's tune is loaded once, at the switch that follows, and the
  //     music before plays on until then.
  PackInForce = newPack;
  const bool worldToCome = ScreenMode == ScreenModes::Play && newPack.empty();
  if (musicWasOn && !worldToCome) LoadModule();
  musicEnabled = musicWasOn;
}

}  // namespace zmx
