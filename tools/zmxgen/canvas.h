#pragma once
// A small drawing toolkit for the generated pictures: anti-aliased shapes
// from signed distance functions, gradients, value noise, glows, pixel-font
// text with outlines, and the final step that turns a soft RGBA drawing into
// an archive picture with its transparency key.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "image.h"

namespace zmx::gen {

using tools::Image;

struct Col {
  float r = 0, g = 0, b = 0, a = 1;
};
Col Hex(uint32_t rgb, float a = 1.f);
Col Mix(Col x, Col y, float t);
Col Shade(Col c, float f);  // f > 1 lighter, < 1 darker
uint32_t ToArgb(Col c);
Col FromArgb(uint32_t c);

using Sdf = std::function<float(float, float)>;      // distance, negative inside
using Paint = std::function<Col(float, float)>;      // colour at a point

Paint Solid(Col c);
Paint LinearV(Col top, Col bottom, float y0, float y1);
Paint LinearH(Col left, Col right, float x0, float x1);
Paint Radial(Col inner, Col outer, float cx, float cy, float radius);

// Shape distances.
Sdf Circle(float cx, float cy, float r);
Sdf Ellipse(float cx, float cy, float rx, float ry);
Sdf RoundRect(float x, float y, float w, float h, float r);
Sdf Capsule(float x0, float y0, float x1, float y1, float r);
Sdf Polygon(std::vector<std::pair<float, float>> pts);
Sdf Union(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
Sdf Ring(Sdf a, float halfWidth);  // the outline band of a shape
Sdf Grow(Sdf a, float by);

// Deterministic value noise in [0, 1].
float Noise(float x, float y, uint32_t seed);
float Fbm(float x, float y, uint32_t seed, int octaves = 4);
uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0);

struct PixelFont;

class Canvas {
 public:
  Canvas(int w, int h, Col fill = Col{0, 0, 0, 0});
  int width() const { return img_.width; }
  int height() const { return img_.height; }
  Image& image() { return img_; }
  const Image& image() const { return img_; }

  void Blend(int x, int y, Col c, float coverage = 1.f);
  void Fill(const Sdf& shape, const Paint& paint);
  void Fill(const Sdf& shape, Col c) { Fill(shape, Solid(c)); }
  void FillRect(int x, int y, int w, int h, const Paint& paint);
  void FillRect(int x, int y, int w, int h, Col c) { FillRect(x, y, w, h, Solid(c)); }
  // Bevelled panel: outline, body gradient, light rim at the top-left.
  void Panel(float x, float y, float w, float h, float r, Col body, Col rim, Col edge);
  // A soft glow: blurred copy of the shape in colour c.
  void Glow(const Sdf& shape, Col c, float radius);
  // Adds texture noise to the colours inside a rectangle (alpha kept).
  void Grain(int x, int y, int w, int h, float amount, uint32_t seed, float scale = 1.f);
  void Paste(const Image& src, int x, int y);  // alpha over
  Image Crop(int x, int y, int w, int h) const;

  // Pixel-font text at integer scale. Returns the width in pixels.
  int Text(const PixelFont& f, std::string_view s, int x, int y, int scale, const Paint& fill, Col outline,
           int outlineWidth = 1, Col shadow = Col{0, 0, 0, 0}, int shadowOffset = 0, int scaleY = 0);

 private:
  Image img_;
};

struct PixelFont {
  int cellW = 5, cellH = 9;
  std::vector<std::vector<uint8_t>> glyphs = std::vector<std::vector<uint8_t>>(256);
  bool Has(unsigned char c) const { return !glyphs[c].empty(); }
  bool Ink(unsigned char c, int x, int y) const { return Has(c) && glyphs[c][size_t(y * cellW + x)]; }
  int Advance(int scale) const { return (cellW + 1) * scale; }
  int Width(std::string_view s, int scale) const { return int(s.size()) * Advance(scale) - scale; }
};

// Reads the font text file (see data/fonts). Empty font on failure, with the
// reason in *error.
PixelFont LoadFont(const std::string& path, std::string* error);

enum class Key { Opaque, Magenta, Black, Cyan };
// Turns a soft drawing into the pixels stored in the archive: with a key,
// pixels under half coverage become the key colour and others lose their
// softness; with keepAlpha the coverage stays in the alpha channel (the
// archive's 24-bit form), the colours still keyed for the flat mode. Colours
// that would turn into the key by accident are moved off it.
Image Finish(const Image& soft, Key key, bool keepAlpha = false, Col matte = Col{0, 0, 0, 1});

}  // namespace zmx::gen
