#pragma once
// Shared pieces of the 3D presentation tests: catalogue lines with a tile
// size, and the texel a stored colour value becomes.
#include <cstdint>
#include <string>

#include "app/game_state.h"
#include "app/settings.h"
#include "assets/archive.h"
#include "assets/asset_refs.h"
#include "assets/packs.h"
#include "packs_test_archive.h"

namespace zmx::test {

// The pack and catalogue state a 3D pack test starts from: nothing loaded,
// the 3D presentation on, music off.
inline void ResetPackStateFor3d() {
  LoadedMode = LoadedWorld = 0;
  mode3dEnabled = true;
  musicEnabled = false;
  ClearPictureRefs();
  CatalogLines.clear();
  CatalogOwners.clear();
}

// A picture line with its tile size (field 5) and frame size.
inline void TiledPicture(ArchiveWriter& a, const std::string& name, const Bytes& bmp, int tile, int fw,
                         int fh, const std::string& code = "1") {
  a.Line(name + "," + name + ".bmp," + code + ",0," + std::to_string(tile) + "," + std::to_string(fw) + "," +
         std::to_string(fh) + "," + a.AddEntry(bmp));
}

// The 0x00RRGGBB colour of a stored 16-bit value.
inline uint32_t Rgb15(uint16_t v) {
  return uint32_t(ScaleChannel((v >> 10) & 31)) << 16 | uint32_t(ScaleChannel((v >> 5) & 31)) << 8 |
         ScaleChannel(v & 31);
}

}  // namespace zmx::test
