#include "png.h"

#include <zlib.h>

namespace zmx::tools {

namespace {

void PutBe32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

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
  ihdr.insert(ihdr.end(), {8, uint8_t(withAlpha ? 6 : 2), 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  Bytes raw;
  raw.reserve(size_t(img.height) * (size_t(img.width) * 4 + 1));
  for (int y = 0; y < img.height; ++y) {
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

}  // namespace zmx::tools
