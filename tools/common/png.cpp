/*
 * Writes images as PNG and reads PNG back into 0xAARRGGBB pixels. The writer emits three chunks,
 * with the rows unfiltered and compressed as one stream. The reader first gathers header, palette,
 * transparency and image data from the chunks, then checks the format, inflates the data and
 * rebuilds the rows from top to bottom. That order matters, as a row's filter can refer to the row
 * above.
 */
#include "png.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace zmx::tools {

namespace {

void PutBe32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

// The length covers the data alone, while the CRC runs over type and data; start therefore marks
// the byte after the length.
void Chunk(Bytes& out, const char* type, const Bytes& data) {
  PutBe32(out, uint32_t(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
  PutBe32(out, uint32_t(crc));
}

}  // namespace

Bytes EncodePng(const Image& img, bool withAlpha) {
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  PutBe32(ihdr, uint32_t(img.width));
  PutBe32(ihdr, uint32_t(img.height));
  // 8 bits a channel; colour type 6 is RGBA, 2 is RGB.
  ihdr.insert(ihdr.end(), {8, uint8_t(withAlpha ? 6 : 2), 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  Bytes raw;
  raw.reserve(size_t(img.height) * (size_t(img.width) * 4 + 1));
  for (int y = 0; y < img.height; ++y) {
    // A row opens with its filter type; 0 leaves the bytes as they are.
    raw.push_back(0);
    for (int x = 0; x < img.width; ++x) {
      uint32_t c = img.at(x, y);
      raw.insert(raw.end(), {uint8_t(ChR(c)), uint8_t(ChG(c)), uint8_t(ChB(c))});
      if (withAlpha) raw.push_back(uint8_t(ChA(c)));
    }
  }
  Chunk(out, "IDAT", Deflate(raw));
  Chunk(out, "IEND", {});
  return out;
}

namespace {

uint32_t GetBe32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Picks the neighbour nearest to a + b - c, with ties going to a, then b. For 10, 20, 10 the
// estimate is 20, so b wins.
int Paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

Result<Image> DecodePng(const Bytes& f) {
  using R = Result<Image>;
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // The signature plus a complete IHDR chunk: 4 + 4 + 13 + 4 = 25 bytes.
  if (f.size() < 8 + 25 || !std::equal(kSig, kSig + 8, f.begin())) return R::Fail("not a PNG file");
  uint32_t w = 0, h = 0;
  int depth = 0, type = -1;
  Bytes idat, palette, trns;
  size_t at = 8;
  bool ended = false;
  while (at + 12 <= f.size() && !ended) {
    uint32_t len = GetBe32(&f[at]);
    // The loop condition has shown that at + 12 fits, so the subtraction cannot wrap.
    if (len > f.size() - at - 12) return R::Fail("PNG chunk runs past the end of the file");
    std::string tag(reinterpret_cast<const char*>(&f[at + 4]), 4);
    const uint8_t* d = &f[at + 8];
    if (tag == "IHDR") {
      if (len < 13) return R::Fail("PNG header too short");
      w = GetBe32(d);
      h = GetBe32(d + 4);
      depth = d[8];
      type = d[9];
      if (d[10] != 0 || d[11] != 0) return R::Fail("PNG with unknown compression or filter method");
      if (d[12] != 0) return R::Fail("interlaced PNG (only non-interlaced files are read)");
    } else if (tag == "PLTE") {
      palette.assign(d, d + len);
    } else if (tag == "tRNS") {
      trns.assign(d, d + len);
    } else if (tag == "IDAT") {
      // One zlib stream may be split over several IDAT chunks, so it is joined before inflating.
      idat.insert(idat.end(), d, d + len);
    } else if (tag == "IEND") {
      ended = true;
    }
    at += 12 + len;
  }
  // Also catches a file without IHDR, where both sizes are still 0.
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return R::Fail("PNG has an unusable size");
  int channels = type == 0 ? 1 : type == 2 ? 3 : type == 3 ? 1 : type == 4 ? 2 : type == 6 ? 4 : 0;
  if (!channels) return R::Fail("PNG colour type " + std::to_string(type) + " is not read");
  if (type == 3 ? (depth != 1 && depth != 2 && depth != 4 && depth != 8) : depth != 8) {
    return R::Fail("PNG with " + std::to_string(depth) + " bits a channel (8, or 1-8 for palettes, are read)");
  }
  if (type == 3 && palette.size() < 3) return R::Fail("PNG palette missing");
  const size_t bitsPerPixel = size_t(channels) * size_t(depth);
  // Packed palette rows round up to whole bytes: 5 pixels of 2 bits take 2. Filters work on bytes,
  // so bpp is at least 1.
  const size_t stride = (size_t(w) * bitsPerPixel + 7) / 8, bpp = std::max<size_t>(1, bitsPerPixel / 8);
  auto raw = Inflate(idat, (stride + 1) * size_t(h));
  if (!raw) return R::Fail("PNG image data: " + raw.error());
  if (raw->size() != (stride + 1) * size_t(h)) return R::Fail("PNG image data has the wrong size");
  Bytes& r = *raw;
  // The row above the first one counts as zeros.
  Bytes prev(stride, 0);
  Image img(static_cast<int>(w), static_cast<int>(h));
  bool alpha = false;
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* line = &r[size_t(y) * (stride + 1)];
    uint8_t filter = line[0];
    uint8_t* cur = line + 1;
    for (size_t i = 0; i < stride; ++i) {
      // a is the byte one pixel to the left, b the one above, c above left. Rows are rebuilt in
      // place, so a is already a final value.
      int a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      switch (filter) {
        case 0: break;
        case 1: cur[i] = uint8_t(cur[i] + a); break;
        case 2: cur[i] = uint8_t(cur[i] + b); break;
        case 3: cur[i] = uint8_t(cur[i] + (a + b) / 2); break;
        case 4: cur[i] = uint8_t(cur[i] + Paeth(a, b, c)); break;
        default: return R::Fail("PNG row with unknown filter " + std::to_string(filter));
      }
    }
    for (uint32_t x = 0; x < w; ++x) {
      int rr, gg, bb, aa = 255;
      if (type == 3) {
        size_t bit = size_t(x) * size_t(depth);
        // The leftmost pixel sits in the high bits: at depth 2, x = 1 shifts by 8 - 2 - 2 = 4.
        int idx = (cur[bit / 8] >> (8 - depth - int(bit % 8))) & ((1 << depth) - 1);
        if (size_t(idx) * 3 + 2 >= palette.size()) return R::Fail("PNG pixel outside its palette");
        rr = palette[size_t(idx) * 3];
        gg = palette[size_t(idx) * 3 + 1];
        bb = palette[size_t(idx) * 3 + 2];
        // tRNS may be shorter than the palette; the remaining indices stay opaque.
        if (size_t(idx) < trns.size()) aa = trns[size_t(idx)];
      } else {
        const uint8_t* p = cur + size_t(x) * size_t(channels);
        rr = p[0];
        gg = channels >= 3 ? p[1] : p[0];
        bb = channels >= 3 ? p[2] : p[0];
        if (channels == 2) aa = p[1];
        if (channels == 4) aa = p[3];
      }
      if (aa != 255) alpha = true;
      img.at(int(x), int(y)) = Argb(aa, rr, gg, bb);
    }
    prev.assign(cur, cur + stride);
  }
  img.hasAlpha = alpha;
  return img;
}

}  // namespace zmx::tools
