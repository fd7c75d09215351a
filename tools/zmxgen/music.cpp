// The music: every tune of the soundtrack as an S3M module, written by hand
// in data/music/*.tune and compiled by music_text.cpp. The theme is the
// shared "music" entry; each world's tune is listed by that world's stage
// pack and the menu's by the menu pack; the battle tune is found by its
// name, "music_battle". Every one of these entries must have its tune.
#include <algorithm>
#include <filesystem>
#include <set>

#include "assets.h"
#include "music_text.h"

namespace zmx::gen {

namespace {

// The pack that lists a tune's entry (none for the theme and the battle
// tune).
std::string PackOf(const std::string& entry) {
  static const char* const kWorlds[8] = {"meadow", "caves", "sea", "forest", "temple", "factory", "ice", "citadel"};
  for (int w = 0; w < 8; ++w)
    if (entry == std::string("music_") + kWorlds[w]) return "pack_stage" + std::to_string(w + 1);
  if (entry == "music_menu") return "pack_menu";
  return {};
}

void Emit(AssetWriter& out, const std::string& entry, const std::string& file, const tools::Bytes& bytes) {
  const std::string pack = PackOf(entry);
  if (pack.empty()) out.File("music", entry, file, bytes, {});
  else out.File("music", entry, file, bytes, {pack});
}

}  // namespace

bool LoadTuneFile(const std::filesystem::path& path, CompiledTune* tune, std::string* error) {
  auto bytes = tools::ReadFile(path);
  if (!bytes) {
    *error = bytes.error();
    return false;
  }
  return CompileTune(std::string(bytes->begin(), bytes->end()), path.filename().string(), tune, error);
}

bool MakeMusic(AssetWriter& out, const std::filesystem::path& data, std::string* error) {
  std::set<std::string> written;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(data / "music", ec))
    if (e.path().extension() == ".tune") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    CompiledTune tune;
    if (!LoadTuneFile(path, &tune, error)) return false;
    std::vector<std::pair<std::string, std::string>> entries = {{tune.entry, tune.file}};
    entries.insert(entries.end(), tune.also.begin(), tune.also.end());
    const tools::Bytes module = WriteS3m(tune.song);
    for (const auto& [entry, file] : entries) {
      if (!written.insert(entry).second) {
        *error = path.filename().string() + ": entry " + entry + " is written twice";
        return false;
      }
      Emit(out, entry, file, module);
    }
  }
  for (const char* entry : {"music", "music_menu", "music_battle", "music_meadow", "music_caves", "music_sea",
                            "music_forest", "music_temple", "music_factory", "music_ice", "music_citadel"})
    if (!written.count(entry)) {
      *error = std::string("no tune in data/music plays ") + entry;
      return false;
    }
  return true;
}

}  // namespace zmx::gen
