// Catalogue and pack-list text, and inflating untrusted zlib data; which
// catalogue line holds the module in force.
#include <cstdint>
#include <string_view>

#include "app/game_state.h"
#include "assets/archive.h"
#include "assets/packs.h"
#include "audio/module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zmx::Inflate(data, size, 1 << 20);
  const auto lines = zmx::SplitCrLines(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::string& line : lines)
    for (int n = 0; n < 10; ++n) zmx::GetField(line, n);
  // Every other line held by the pack in force; a battle when the first
  // byte is odd.
  zmx::CatalogLines.assign(lines.begin(), lines.end());
  zmx::CatalogOwners.assign(lines.size() / 2, "pack_menu");
  zmx::PackInForce = "pack_menu";
  zmx::ScreenMode = zmx::ScreenModes::Play;
  zmx::GameKind = size > 0 && (data[0] & 1) ? 2 : 1;
  if (const std::string* line = zmx::MusicLineInForce()) zmx::GetField(*line, 3);
  return 0;
}
