#pragma once
// A software drawing surface: the back buffer, the playfield layer and every
// picture are one of these. Pixels are 0x00RRGGBB.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zmx {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

inline constexpr uint32_t Rgb(int r, int g, int b) {
  return (uint32_t(r & 255) << 16) | (uint32_t(g & 255) << 8) | uint32_t(b & 255);
}

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height, uint32_t fill = 0) { Resize(width, height, fill); }
  // Copies go through memcpy (see surface.cpp).
  Surface(const Surface& other) { *this = other; }
  Surface& operator=(const Surface& other);
  Surface(Surface&&) noexcept = default;
  Surface& operator=(Surface&&) noexcept = default;

  void Resize(int width, int height, uint32_t fill = 0);
  void Clear() { width_ = height_ = 0; pixels_.clear(); }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }

  int Width() const { return width_; }
  int Height() const { return height_; }
  uint32_t* Row(int y) { return pixels_.data() + size_t(y) * size_t(width_); }
  const uint32_t* Row(int y) const { return pixels_.data() + size_t(y) * size_t(width_); }
  const std::vector<uint32_t>& Pixels() const { return pixels_; }
  std::vector<uint32_t>& Pixels() { return pixels_; }

  uint32_t At(int x, int y) const;  // 0 outside
  void Set(int x, int y, uint32_t c);  // ignored outside
  void Fill(uint32_t c);
  void FillRect(Rect r, uint32_t c);

  // Copies src (the part `from` of it) to (x, y), clipped to this surface.
  void Blit(const Surface& src, Rect from, int x, int y);
  // As Blit, but source pixels equal to `key` are skipped.
  void BlitKeyed(const Surface& src, Rect from, int x, int y, uint32_t key);

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
};

}  // namespace zmx
