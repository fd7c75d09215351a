// The music: composes every tune of the soundtrack (music_tunes.cpp) and
// writes each as an S3M module. The theme is the shared "music" entry;
// each world's tune is listed by that world's stage pack and the menu's by
// the menu pack; the battle tune is found by its name, "music_battle".
#include "assets.h"
#include "music_compose.h"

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

}  // namespace

bool MakeMusic(AssetWriter& out, std::string* error) {
  for (const Tune& tune : Soundtrack()) {
    S3mSong song;
    if (!Compose(tune, &song, error)) return false;
    const std::string pack = PackOf(tune.entry);
    if (pack.empty()) out.File("music", tune.entry, tune.file, WriteS3m(song), {});
    else out.File("music", tune.entry, tune.file, WriteS3m(song), {pack});
  }
  return true;
}

}  // namespace zmx::gen
