/*
 * Converts between 32-bit images and the archive's bitmap entries, whose colours have 5 bits a
 * channel. Encoding snaps each channel to the nearest entry of a shared scale table, and decoding
 * looks the 8-bit value up in that same table. Colours therefore lose precision on the first
 * encode and stay stable afterwards.
 */
#include "picture.h"

#include <cmath>
#include <cstdlib>

namespace zmx::tools {

// Multiplying by 8.23 stretches 0-31 over 0-255: 3 gives 24.69, stored as 25.
const std::array<uint8_t, 32> kChannelScale = [] {
  std::array<uint8_t, 32> t{};
  for (int v = 0; v < 32; ++v) t[size_t(v)] = uint8_t(std::lround(v * 8.23));
  t[31] = 255;
  return t;
}();

// Scans the whole table; the strict comparison keeps the lower step on a tie. 12 is 4 away from
// both 8 and 16, so it gives 1.
int To5Bit(int v8) {
  int best = 0;
  for (int v = 1; v < 32; ++v) {
    if (std::abs(int(kChannelScale[size_t(v)]) - v8) < std::abs(int(kChannelScale[size_t(best)]) - v8)) best = v;
  }
  return best;
}

uint16_t PackColour(uint32_t c) {
  return uint16_t((To5Bit(ChR(c)) << 10) | (To5Bit(ChG(c)) << 5) | To5Bit(ChB(c)));
}

Result<Bytes> EncodeArchivePicture(const Image& img, PictureForm form) {
  if (img.width <= 0 || img.height <= 0) return Result<Bytes>::Fail("picture is empty");
  // Four pixels fill 8 or 12 bytes, so with such a width both forms end their rows on the 4-byte
  // boundary that bitmaps call for.
  if (img.width % 4 != 0) {
    return Result<Bytes>::Fail("picture width " + std::to_string(img.width) +
                               " is not a multiple of 4 (archive rows carry no fill bytes)");
  }
  if (img.width > 0xFFFFFF || img.height > 0xFFFFFF) return Result<Bytes>::Fail("picture too large");
  const size_t per = form == PictureForm::Colour16 ? 2 : 3;
  const size_t data = size_t(img.width) * size_t(img.height) * per;
  Bytes b;
  b.reserve(54 + data + 2);
  PutText(b, "BM");
  PutU32(b, uint32_t(54 + data + 2));
  PutU32(b, 0);
  PutU32(b, 54);
  PutU32(b, 40);
  PutU32(b, uint32_t(img.width));
  PutU32(b, uint32_t(img.height));
  PutU16(b, 1);
  PutU16(b, uint32_t(form));
  PutU32(b, 0);
  // Counts the pixels alone, unlike the file size above, which also takes in the header and the 2
  // closing bytes.
  PutU32(b, uint32_t(data));
  PutU32(b, 0);
  PutU32(b, 0);
  PutU32(b, 0);
  PutU32(b, 0);
  for (int y = img.height - 1; y >= 0; --y) {
    for (int x = 0; x < img.width; ++x) {
      uint32_t c = img.at(x, y);
      PutU16(b, PackColour(c));
      if (per == 3) b.push_back(uint8_t(ChA(c)));
    }
  }
  PutU16(b, 0);
  return b;
}

Result<DecodedPicture> DecodeArchivePicture(const Bytes& e) {
  using R = Result<DecodedPicture>;
  // 56 is the 54 header bytes and the 2 closing ones; this keeps the fixed-offset reads below
  // inside the entry.
  if (e.size() < 56 || e[0] != 'B' || e[1] != 'M') return R::Fail("picture entry is not a bitmap");
  if (GetU32(&e[10]) != 54 || GetU32(&e[14]) != 40) return R::Fail("picture entry has unexpected bitmap headers");
  // The game reads the width as three bytes; a fourth byte would be lost.
  int32_t w = GetI32(&e[18]);
  int32_t h = GetI32(&e[22]);
  uint32_t bpp = GetU16(&e[28]);
  if (bpp != 16 && bpp != 24) return R::Fail("picture entry has " + std::to_string(bpp) + " bits per pixel");
  if (GetU32(&e[30]) != 0) return R::Fail("picture entry is compressed");
  if (w <= 0 || h <= 0 || w > 0xFFFFFF || h > 0xFFFFFF) return R::Fail("picture entry has an unusable size");
  if (w % 4 != 0) return R::Fail("picture width " + std::to_string(w) + " is not a multiple of 4");
  const size_t per = bpp / 8;
  const size_t data = size_t(w) * size_t(h) * per;
  // The exact match keeps p inside the entry during the pixel loop: 4x1 at 16 bits needs 54 + 8 +
  // 2 = 64.
  if (e.size() != 54 + data + 2) {
    return R::Fail("picture entry holds " + std::to_string(e.size()) + " bytes, its size needs " +
                   std::to_string(54 + data + 2));
  }
  if (GetU32(&e[2]) != 54 + data + 2) return R::Fail("picture size field does not count header, pixels and 2 bytes");
  DecodedPicture out;
  out.form = bpp == 16 ? PictureForm::Colour16 : PictureForm::Colour16Alpha;
  out.image = Image(w, h);
  out.image.hasAlpha = bpp == 24;
  const uint8_t* p = e.data() + 54;
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x, p += per) {
      uint32_t v = GetU16(p);
      int a = per == 3 ? p[2] : 255;
      out.image.at(x, y) = Argb(a, kChannelScale[(v >> 10) & 31], kChannelScale[(v >> 5) & 31], kChannelScale[v & 31]);
    }
  }
  return out;
}

}  // namespace zmx::tools
