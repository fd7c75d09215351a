#include "platform/surface.h"

#include <algorithm>
#include <cstring>

namespace zmx {

void Surface::Resize(int width, int height, uint32_t fill) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  pixels_.assign(size_t(width_) * size_t(height_), fill);
}

uint32_t Surface::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

void Surface::Set(int x, int y, uint32_t c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[size_t(y) * size_t(width_) + size_t(x)] = c;
}

void Surface::Fill(uint32_t c) { std::fill(pixels_.begin(), pixels_.end(), c); }

void Surface::FillRect(Rect r, uint32_t c) {
  const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
  const int x1 = std::min(width_, r.x + r.w), y1 = std::min(height_, r.y + r.h);
  // A rectangle wholly left of or above the surface leaves x1 < x0.
  if (x1 <= x0 || y1 <= y0) return;
  for (int y = y0; y < y1; ++y) std::fill(Row(y) + x0, Row(y) + x1, c);
}

namespace {

// Clips a copy of `from` (inside src) to (x, y) on a dst of dw x dh.
// Returns false when nothing is left.
bool Clip(const Surface& src, Rect& from, int& x, int& y, int dw, int dh) {
  if (from.x < 0) { from.w += from.x; x -= from.x; from.x = 0; }
  if (from.y < 0) { from.h += from.y; y -= from.y; from.y = 0; }
  from.w = std::min(from.w, src.Width() - from.x);
  from.h = std::min(from.h, src.Height() - from.y);
  if (x < 0) { from.x -= x; from.w += x; x = 0; }
  if (y < 0) { from.y -= y; from.h += y; y = 0; }
  from.w = std::min(from.w, dw - x);
  from.h = std::min(from.h, dh - y);
  return from.w > 0 && from.h > 0;
}

// Eight pixels at a time: where the source holds the key the destination
// keeps its pixel, elsewhere it takes the source's. No branch per pixel;
// the result is that of the pixel-by-pixel rule. On x86-64 a second copy
// for processors with AVX2 is chosen at load time.
using Pixels8 = uint32_t __attribute__((vector_size(32)));

#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones) && !defined(__SANITIZE_ADDRESS__)
#define ZMX_PIXEL_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef ZMX_PIXEL_CLONES
#define ZMX_PIXEL_CLONES
#endif

ZMX_PIXEL_CLONES void KeyedRow(const uint32_t* s, uint32_t* d, int n, uint32_t key) {
  const Pixels8 k = {key, key, key, key, key, key, key, key};
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    Pixels8 sv, dv;
    std::memcpy(&sv, s + i, sizeof sv);
    std::memcpy(&dv, d + i, sizeof dv);
    const Pixels8 m = Pixels8(sv == k);
    dv = (dv & m) | (sv & ~m);
    std::memcpy(d + i, &dv, sizeof dv);
  }
  for (; i < n; ++i)
    if (s[i] != key) d[i] = s[i];
}

}  // namespace

// Whole frames are copied many times a second. Copies between two surfaces
// use memcpy, since their pixels cannot overlap; std::copy would call
// memmove, which the address sanitizer's runtime performs byte by byte.
Surface& Surface::operator=(const Surface& other) {
  if (this == &other) return *this;
  width_ = other.width_;
  height_ = other.height_;
  pixels_.resize(other.pixels_.size());
  if (!pixels_.empty()) std::memcpy(pixels_.data(), other.pixels_.data(), pixels_.size() * sizeof(uint32_t));
  return *this;
}

void Surface::Blit(const Surface& src, Rect from, int x, int y) {
  if (!Clip(src, from, x, y, width_, height_)) return;
  const size_t rowBytes = size_t(from.w) * sizeof(uint32_t);
  for (int j = 0; j < from.h; ++j) {
    const uint32_t* s = src.Row(from.y + j) + from.x;
    uint32_t* d = Row(y + j) + x;
    if (&src == this) std::memmove(d, s, rowBytes);
    else std::memcpy(d, s, rowBytes);
  }
}

void Surface::BlitKeyed(const Surface& src, Rect from, int x, int y, uint32_t key) {
  if (!Clip(src, from, x, y, width_, height_)) return;
  for (int j = 0; j < from.h; ++j) {
    const uint32_t* s = src.Row(from.y + j) + from.x;
    KeyedRow(s, Row(y + j) + x, from.w, key);
  }
}

}  // namespace zmx
