/*
 * Converts between BMP files in memory and the program's ARGB Image. DecodeBmp checks size, depth
 * and masks before it reads a pixel, accepts 24 and 32 bits in either row order, and otherwise
 * returns a failure with a message. EncodeBmp24 drops alpha and EncodeBmp32 keeps it; both let
 * Header write the first 54 bytes and then add rows from the bottom up.
 */
#include "image.h"

namespace zmx::tools {

namespace {

// Returns how far an 8-bit mask is shifted: 0x00FF0000 gives 16. A zero mask gives -1, channel
// absent, and any other shape gives -2, such as 0xF800, which ends as 0x1F.
int MaskShift(uint32_t mask) {
  if (mask == 0) return -1;
  int s = 0;
  while (!(mask & 1u)) {
    mask >>= 1;
    ++s;
  }
  return mask == 0xFFu ? s : -2;  // only whole 8-bit channels are taken
}

}  // namespace

Result<Image> DecodeBmp(const Bytes& f) {
  using R = Result<Image>;
  if (f.size() < 54 || f[0] != 'B' || f[1] != 'M') return R::Fail("not a BMP file");
  uint32_t dataOffset = GetU32(&f[10]);
  uint32_t infoSize = GetU32(&f[14]);
  if (infoSize != 40 && infoSize != 108 && infoSize != 124) {
    return R::Fail("unsupported BMP header size " + std::to_string(infoSize));
  }
  if (14 + size_t(infoSize) > f.size()) return R::Fail("BMP header cut short");
  int32_t w = GetI32(&f[18]);
  int32_t h = GetI32(&f[22]);
  uint32_t bpp = GetU16(&f[28]);
  uint32_t comp = GetU32(&f[30]);
  // The lower bound on h also keeps the negation below from overflowing.
  if (w <= 0 || h == 0 || w > 16384 || h > 16384 || h < -16384) return R::Fail("BMP has an unusable size");
  bool topDown = h < 0;
  if (topDown) h = -h;
  if (bpp != 24 && bpp != 32) {
    return R::Fail("BMP with " + std::to_string(bpp) + " bits per pixel (only 24 and 32 are read)");
  }
  int rs = 16, gs = 8, bs = 0, as = bpp == 32 ? 24 : -1;
  if (comp == 3) {  // BI_BITFIELDS
    if (bpp != 32) return R::Fail("BMP bit fields only read with 32 bits per pixel");
    if (f.size() < 14 + 40 + 12) return R::Fail("BMP colour masks missing");
    // The masks start at byte 54 whether they follow a 40-byte header or lie inside a longer one.
    rs = MaskShift(GetU32(&f[54]));
    gs = MaskShift(GetU32(&f[58]));
    bs = MaskShift(GetU32(&f[62]));
    as = infoSize >= 56 ? MaskShift(GetU32(&f[66])) : -1;
    if (rs < 0 || gs < 0 || bs < 0 || as == -2) return R::Fail("BMP colour masks other than 8 bits per channel");
  } else if (comp != 0) {
    return R::Fail("compressed BMP (only uncompressed files are read)");
  }
  size_t bytesPer = bpp / 8;
  // Rows are padded to four bytes: 5 pixels at 24 bits take 15 bytes, stored as 16.
  size_t stride = (size_t(w) * bytesPer + 3) & ~size_t(3);
  // The offset is tested first, so the subtraction cannot wrap below zero.
  if (dataOffset > f.size() || stride * size_t(h) > f.size() - dataOffset) return R::Fail("BMP pixel data cut short");
  Image img(w, h);
  bool anyAlpha = false;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = f.data() + dataOffset + stride * size_t(topDown ? y : h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = row + size_t(x) * bytesPer;
      uint32_t v = bpp == 32 ? GetU32(p) : (uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16));
      int a = as >= 0 ? int((v >> as) & 255) : 255;
      if (as >= 0 && a != 0) anyAlpha = true;
      img.at(x, y) = Argb(a, int((v >> rs) & 255), int((v >> gs) & 255), int((v >> bs) & 255));
    }
  }
  // A 32-bit file whose alpha is zero everywhere counts as having none and is made opaque;
  // otherwise the whole picture would be fully transparent.
  if (as >= 0 && anyAlpha) {
    img.hasAlpha = true;
  } else {
    for (uint32_t& c : img.px) c |= 0xFF000000u;
  }
  return img;
}

namespace {

Bytes Header(const Image& img, uint32_t infoSize, uint32_t bpp, uint32_t comp, size_t dataSize) {
  Bytes b;
  PutText(b, "BM");
  PutU32(b, uint32_t(14 + infoSize + dataSize));
  PutU32(b, 0);
  PutU32(b, 14 + infoSize);
  PutU32(b, infoSize);
  PutU32(b, uint32_t(img.width));
  PutU32(b, uint32_t(img.height));
  PutU16(b, 1);
  PutU16(b, bpp);
  PutU32(b, comp);
  PutU32(b, uint32_t(dataSize));
  PutU32(b, 2835);  // 72 dpi
  PutU32(b, 2835);
  PutU32(b, 0);
  PutU32(b, 0);
  return b;
}

}  // namespace

Bytes EncodeBmp24(const Image& img) {
  size_t stride = (size_t(img.width) * 3 + 3) & ~size_t(3);
  Bytes b = Header(img, 40, 24, 0, stride * size_t(img.height));
  for (int y = img.height - 1; y >= 0; --y) {
    size_t start = b.size();
    for (int x = 0; x < img.width; ++x) {
      uint32_t c = img.at(x, y);
      b.push_back(uint8_t(ChB(c)));
      b.push_back(uint8_t(ChG(c)));
      b.push_back(uint8_t(ChR(c)));
    }
    b.resize(start + stride, 0);
  }
  return b;
}

Bytes EncodeBmp32(const Image& img) {
  // Four-byte pixels already end each row on a 4-byte boundary, so no padding is needed.
  Bytes b = Header(img, 108, 32, 3, size_t(img.width) * 4 * size_t(img.height));
  PutU32(b, 0x00FF0000u);
  PutU32(b, 0x0000FF00u);
  PutU32(b, 0x000000FFu);
  PutU32(b, 0xFF000000u);
  PutText(b, "BGRs");  // LCS_sRGB, stored little-endian as "sRGB"
  b.resize(14 + 108, 0);  // end points and gamma: unused
  for (int y = img.height - 1; y >= 0; --y) {
    for (int x = 0; x < img.width; ++x) PutU32(b, img.at(x, y));
  }
  return b;
}

}  // namespace zmx::tools
