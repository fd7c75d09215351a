#pragma once
// The 3D presentation's copy of every picture: the picture cut into square
// tiles, frame by frame, each tile made into a texture. TextureSheets runs
// parallel to the form's picture collection while mode3d is on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/quad_renderer.h"
#include "platform/surface.h"

namespace zmx {

class TPictureCollectionItem;

struct SheetTile {
  Surface TileImage;  // TileSize x TileSize, 0xAARRGGBB
  int32_t TileLeft = 0;
  int32_t TileTop = 0;
};

struct SheetFrame {
  std::vector<SheetTile> Tiles;
};

struct TextureSheet {
  int32_t TileSize = 0;
  std::vector<SheetFrame> Frames;
  int32_t TilesPerFrame = 0;
  // Every tile of every frame: frame by frame, within a frame row by row.
  std::vector<std::unique_ptr<QuadTexture>> Textures;
};

extern std::vector<TextureSheet> TextureSheets;

// Inflated pictures larger than this are refused by the 3D presentation.
inline constexpr size_t kTexturePictureBufferSize = 983140;

// The colour tables and the picture buffer of one pack switch: made when a
// switch begins in the 3D presentation and gone when it ends.
struct TextureBuildTables {
  TextureBuildTables();
  std::vector<uint32_t> ColorTable;       // 65,536 entries, alpha 0
  std::vector<uint32_t> KeyedColorTable;  // the same, opaque except magenta
  std::vector<uint8_t> PictureBuffer;     // kTexturePictureBufferSize bytes
};

// Cuts a picture into its textures. `inflated` is the picture's entry as
// stored in the archive (headers, 16- or 24-bit pixels bottom row first);
// `item` the loaded picture with its frame size. With `liftPlayer` (a player
// picture in world 3) every pixel from row 37 down is made transparent.
// False, with `error` saying why, when the picture cannot be cut: too
// large for the buffer, a tile size of 0 or below, a frame size that is not
// a multiple of the tile size, or pixel data shorter than the headers say.
bool BuildPictureTextures(TextureBuildTables& tables, const std::vector<uint8_t>& inflated,
                          const TPictureCollectionItem& item, int32_t tileSize, bool liftPlayer,
                          TextureSheet& out, std::string& error);

// Removes the record at `index`, moving the later ones down one place.
void RemoveTextureSheet(int index);

}  // namespace zmx
