/*
 * Cuts an inflated picture into square tiles and makes a texture of each one. BuildPictureTextures
 * checks the sizes first, then walks the picture frame by frame and tile by tile, turning each
 * stored pixel into a texel through the tables that the TextureBuildTables constructor filled. It
 * writes to the caller's sheet and leaves TextureSheets alone; RemoveTextureSheet takes a record
 * out of that list.
 */
#include "assets/texture_sheets.h"

#include <cstring>

#include "assets/archive.h"
#include "platform/picture_collection.h"

namespace zmx {

std::vector<TextureSheet> TextureSheets;

namespace {
constexpr int kLiftFromRow = 37;
constexpr size_t kHeaderBytes = 54;
}  // namespace

TextureBuildTables::TextureBuildTables()
    : ColorTable(65536), KeyedColorTable(65536), PictureBuffer(kTexturePictureBufferSize) {
  for (uint32_t v = 0; v < 65536; ++v) {
    // The index holds five bits a channel, red highest. Bit 15 plays no part, so 0x7C1F and 0xFC1F
    // get the same colour.
    const uint32_t r = ScaleChannel(int((v >> 10) & 31)), g = ScaleChannel(int((v >> 5) & 31)),
                   b = ScaleChannel(int(v & 31));
    ColorTable[v] = r * 65536 + g * 256 + b;
    KeyedColorTable[v] = (r == 255 && g == 0 && b == 255) ? ColorTable[v] : ColorTable[v] + 0xFF000000u;
  }
}

bool BuildPictureTextures(TextureBuildTables& tables, const std::vector<uint8_t>& inflated,
                          const TPictureCollectionItem& item, int32_t tileSize, bool liftPlayer,
                          TextureSheet& out, std::string& error) {
  // Emptied before the checks, so a refused picture leaves no tiles of an earlier one behind.
  out = TextureSheet{};
  if (inflated.size() > tables.PictureBuffer.size()) {
    error = "the picture takes " + std::to_string(inflated.size()) + " bytes, more than the " +
            std::to_string(tables.PictureBuffer.size()) + " the 3D presentation can take";
    return false;
  }
  if (inflated.size() < kHeaderBytes) {
    error = "the picture's headers are cut short";
    return false;
  }
  std::memcpy(tables.PictureBuffer.data(), inflated.data(), inflated.size());
  const uint8_t* buf = tables.PictureBuffer.data();

  // Headers: bits per pixel, width (evened up) and height.
  const int bits = buf[28];
  int64_t w = int64_t(buf[18]) | int64_t(buf[19]) << 8 | int64_t(buf[20]) << 16;
  // Stored rows are padded to four bytes: at 16 bits, 5 pixels take 10 bytes and are stored as 12,
  // the room of 6 pixels.
  if (w & 1) ++w;
  const int64_t h = int64_t(buf[22]) | int64_t(buf[23]) << 8 | int64_t(buf[24]) << 16;
  const size_t pixelBytes = bits == 16 ? 2 : 3;
  const size_t stride = size_t(w) * pixelBytes;

  const int pw = item.FrameWidth(), ph = item.FrameHeight();
  // Has to come before the next check, which takes remainders by tileSize.
  if (tileSize <= 0) {
    error = "its tile size is " + std::to_string(tileSize);
    return false;
  }
  if (pw <= 0 || ph <= 0 || pw % tileSize != 0 || ph % tileSize != 0) {
    error = "its frames of " + std::to_string(pw) + " x " + std::to_string(ph) +
            " are not made of whole tiles of " + std::to_string(tileSize);
    return false;
  }
  // Every pixel read below relies on this: the frames used lie within the item's size, that within
  // w and h, and the last stored row ends inside the data.
  if (item.Width() > w || item.Height() > h || kHeaderBytes + stride * size_t(h) > inflated.size()) {
    error = "its pixel data is shorter than its headers say";
    return false;
  }

  const int columns = item.Width() / pw, rows = item.Height() / ph;
  const int tx = pw / tileSize, ty = ph / tileSize;
  out.TileSize = tileSize;
  out.TilesPerFrame = tx * ty;
  out.Frames.resize(size_t(columns) * size_t(rows));
  out.Textures.reserve(size_t(out.TilesPerFrame) * out.Frames.size());

  for (int fr = 0; fr < rows; ++fr) {
    for (int fc = 0; fc < columns; ++fc) {
      SheetFrame& frame = out.Frames[size_t(fr * columns + fc)];
      frame.Tiles.resize(size_t(out.TilesPerFrame));
      // The frame's tiles lie side by side on an atlas page as in the
      // frame, so that a device may draw the frame whole.
      const std::shared_ptr<const AtlasRegion> place = ReserveAtlasRegion(pw, ph);
      for (int j = 0; j < ty; ++j) {
        for (int i = 0; i < tx; ++i) {
          SheetTile& tile = frame.Tiles[size_t(j * tx + i)];
          tile.TileImage.Resize(tileSize, tileSize);
          tile.TileLeft = tileSize * i;
          tile.TileTop = tileSize * j;
          for (int y = 0; y < tileSize; ++y) {
            const int64_t row = int64_t(fr) * ph + int64_t(j) * tileSize + y;  // from the top
            // Rows are stored bottom first: with h = 64, row 0 is read from stored row 63.
            const uint8_t* src = buf + kHeaderBytes + size_t(h - 1 - row) * stride;
            uint32_t* dst = tile.TileImage.Row(y);
            // The row is counted over the whole picture, not within the frame.
            const bool lifted = liftPlayer && row >= kLiftFromRow;
            for (int x = 0; x < tileSize; ++x) {
              const size_t col = size_t(fc) * size_t(pw) + size_t(i) * size_t(tileSize) + size_t(x);
              const uint8_t* p = src + col * pixelBytes;
              const uint16_t v = uint16_t(p[0] | (p[1] << 8));
              // In a 24-bit pixel the first two bytes are the colour and the third is the alpha:
              // 128 there gives a texel with 0x80 in its top byte.
              uint32_t texel = pixelBytes == 3 ? tables.ColorTable[v] + uint32_t(p[2]) * 16777216u
                                               : tables.KeyedColorTable[v];
              if (lifted) texel &= 0xFFFFFF;
              dst[x] = texel;
            }
          }
          // The push order puts tile t of frame f at f * TilesPerFrame + t, and the tiles of one
          // frame share its atlas region.
          out.Textures.push_back(std::make_unique<QuadTexture>(tile.TileImage, item.Transparent, 0xFF00FF, place,
                                                                     tile.TileLeft, tile.TileTop));
        }
      }
    }
  }
  return true;
}

void RemoveTextureSheet(int index) {
  if (index >= 0 && size_t(index) < TextureSheets.size()) TextureSheets.erase(TextureSheets.begin() + index);
}

}  // namespace zmx
