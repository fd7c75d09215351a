#pragma once
// An RGBA picture in memory, and ordinary Windows bitmap files.
#include <cstdint>
#include <vector>

#include "bytes.h"

namespace zmx::tools {

// Pixels are 0xAARRGGBB, top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> px;
  bool hasAlpha = false;  // alpha carries meaning (soft edges), kept in the archive

  Image() = default;
  Image(int w, int h, uint32_t fill = 0xFF000000u) : width(w), height(h), px(size_t(w) * size_t(h), fill) {}
  uint32_t& at(int x, int y) { return px[size_t(y) * size_t(width) + size_t(x)]; }
  uint32_t at(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

inline constexpr uint32_t Argb(int a, int r, int g, int b) {
  return (uint32_t(a & 255) << 24) | (uint32_t(r & 255) << 16) | (uint32_t(g & 255) << 8) | uint32_t(b & 255);
}
inline int ChA(uint32_t c) { return int(c >> 24); }
inline int ChR(uint32_t c) { return int((c >> 16) & 255); }
inline int ChG(uint32_t c) { return int((c >> 8) & 255); }
inline int ChB(uint32_t c) { return int(c & 255); }

// Reads an uncompressed 24-bit or 32-bit bitmap (information header of 40,
// 108 or 124 bytes; BI_RGB, or BI_BITFIELDS with 8-bit masks; rows bottom-up
// or top-down). A 32-bit file keeps its alpha (hasAlpha), except that an
// alpha channel that is 0 everywhere is taken as "no alpha" (fully opaque).
Result<Image> DecodeBmp(const Bytes& file);

// Writes a 24-bit BI_RGB bitmap (alpha dropped).
Bytes EncodeBmp24(const Image& img);
// Writes a 32-bit bitmap with an alpha mask (108-byte header, BI_BITFIELDS).
Bytes EncodeBmp32(const Image& img);

}  // namespace zmx::tools
