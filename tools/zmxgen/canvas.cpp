/*
 * Draws by sampling a shape's distance and a paint's colour at pixel centres and blending the
 * result into an ARGB image. Shapes and paints are closures that hold copies of their arguments,
 * so they can be nested freely and outlive the call that made them. Fills, panels, glows, text and
 * pasted images all go through Canvas::Blend, which also does the clipping; Grain instead rewrites
 * pixels in place. The free function Finish belongs after all drawing, because it replaces soft
 * edges with a hard key or a flat background.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "picture.h"

namespace zmx::gen {

Col Hex(uint32_t rgb, float a) {
  return Col{float((rgb >> 16) & 255) / 255.f, float((rgb >> 8) & 255) / 255.f, float(rgb & 255) / 255.f, a};
}
Col Mix(Col x, Col y, float t) {
  return Col{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
// Above 1 the excess is the share of the way to white, so 1.18 goes 18% of the way and 2 or more
// is white; below 1 the channels are multiplied. Alpha is kept either way.
Col Shade(Col c, float f) {
  if (f >= 1) return Mix(c, Col{1, 1, 1, c.a}, std::min(1.f, f - 1));
  return Col{c.r * f, c.g * f, c.b * f, c.a};
}
// Clamping lets callers such as Grain overshoot the range, and rounding to nearest makes a byte
// survive FromArgb and ToArgb unchanged.
static int To8(float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
uint32_t ToArgb(Col c) { return tools::Argb(To8(c.a), To8(c.r), To8(c.g), To8(c.b)); }
Col FromArgb(uint32_t c) {
  return Col{tools::ChR(c) / 255.f, tools::ChG(c) / 255.f, tools::ChB(c) / 255.f, tools::ChA(c) / 255.f};
}

Paint Solid(Col c) {
  return [c](float, float) { return c; };
}
Paint LinearV(Col top, Col bottom, float y0, float y1) {
  // The lower bound on the span avoids a division by zero; with y1 at or above y0 the gradient
  // becomes a hard step at y0.
  return [=](float, float y) { return Mix(top, bottom, std::clamp((y - y0) / std::max(1e-3f, y1 - y0), 0.f, 1.f)); };
}
Paint LinearH(Col left, Col right, float x0, float x1) {
  return [=](float x, float) { return Mix(left, right, std::clamp((x - x0) / std::max(1e-3f, x1 - x0), 0.f, 1.f)); };
}
Paint Radial(Col inner, Col outer, float cx, float cy, float radius) {
  return [=](float x, float y) {
    return Mix(inner, outer, std::clamp(std::hypot(x - cx, y - cy) / radius, 0.f, 1.f));
  };
}

Sdf Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
Sdf Ellipse(float cx, float cy, float rx, float ry) {
  return [=](float x, float y) {
    // An approximation: k is 1 on the outline and is scaled by the shorter radius. With radii 20
    // and 10, a point 2 pixels past the long end has k = 1.1 and yields 1, so the edge is softer
    // there.
    float k = std::hypot((x - cx) / rx, (y - cy) / ry);
    return (k - 1.f) * std::min(rx, ry);
  };
}
Sdf RoundRect(float x0, float y0, float w, float h, float r) {
  // hx and hy are the half sides of the inner box left once the corner radius is taken off;
  // subtracting r from the distance to that box rounds the corners.
  float cx = x0 + w / 2, cy = y0 + h / 2, hx = w / 2 - r, hy = h / 2 - r;
  return [=](float x, float y) {
    float dx = std::fabs(x - cx) - hx, dy = std::fabs(y - cy) - hy;
    float ox = std::max(dx, 0.f), oy = std::max(dy, 0.f);
    // The first term counts outside the inner box and the second inside it, so one of them is
    // zero. A 20 x 20 box with r = 4 gives -6 - 4 = -10 at its centre.
    return std::hypot(ox, oy) + std::min(std::max(dx, dy), 0.f) - r;
  };
}
Sdf Capsule(float x0, float y0, float x1, float y1, float r) {
  return [=](float x, float y) {
    float px = x - x0, py = y - y0, bx = x1 - x0, by = y1 - y0;
    // Clamping t to the segment makes the round ends; the lower bound on the squared length turns
    // a zero-length capsule into a circle.
    float t = std::clamp((px * bx + py * by) / std::max(1e-6f, bx * bx + by * by), 0.f, 1.f);
    return std::hypot(px - bx * t, py - by * t) - r;
  };
}
Sdf Polygon(std::vector<std::pair<float, float>> pts) {
  return [pts](float x, float y) {
    float d = 1e9f;
    bool inside = false;
    // Starting j at the last point closes the outline. With no points the loop is skipped and d
    // stays huge, so nothing is drawn.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      auto [xi, yi] = pts[i];
      auto [xj, yj] = pts[j];
      float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
      float t = std::clamp((wx * ex + wy * ey) / std::max(1e-6f, ex * ex + ey * ey), 0.f, 1.f);
      d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
      // Each edge crossed to the right of the point flips inside, which gives the even-odd rule.
      // The first test also rules out yi == yj before the division.
      if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi)) inside = !inside;
    }
    return inside ? -d : d;
  };
}
Sdf Union(Sdf a, Sdf b) {
  return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Sdf Subtract(Sdf a, Sdf b) {
  return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
Sdf Ring(Sdf a, float hw) {
  return [=](float x, float y) { return std::fabs(a(x, y)) - hw; };
}
Sdf Grow(Sdf a, float by) {
  return [=](float x, float y) { return a(x, y) - by; };
}

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
float Noise(float x, float y, uint32_t seed) {
  // floor, unlike a plain cast, keeps the fraction in range for negative input: -0.25 is cell -1
  // with fraction 0.75.
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  float fx = x - float(xi), fy = y - float(yi);
  auto v = [&](int a, int b) { return float(Hash(uint32_t(a), uint32_t(b), seed) & 0xFFFF) / 65535.f; };
  // Smoothstep weights have zero slope at the cell borders, which hides the grid; 0.25 becomes
  // about 0.156.
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float top = v(xi, yi) + (v(xi + 1, yi) - v(xi, yi)) * sx;
  float bot = v(xi, yi + 1) + (v(xi + 1, yi + 1) - v(xi, yi + 1)) * sx;
  return top + (bot - top) * sy;
}
// Dividing by the summed weights keeps the result in the range of Noise: three octaves weigh 0.5,
// 0.25 and 0.125, so the sum is divided by 0.875. At least one octave is needed, or that divisor
// is 0. The factor 2.03 instead of 2 keeps the octaves' cell corners from lining up.
float Fbm(float x, float y, uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Noise(x, y, seed + uint32_t(i) * 101u);
    norm += amp;
    x *= 2.03f;
    y *= 2.03f;
    amp *= 0.5f;
  }
  return sum / norm;
}

Canvas::Canvas(int w, int h, Col fill) : img_(w, h, ToArgb(fill)) {}

void Canvas::Blend(int x, int y, Col c, float coverage) {
  if (x < 0 || y < 0 || x >= img_.width || y >= img_.height) return;
  float a = std::clamp(c.a * coverage, 0.f, 1.f);
  if (a <= 0) return;
  Col d = FromArgb(img_.at(x, y));
  float oa = a + d.a * (1 - a);
  // Stored colours are not premultiplied, hence the division by oa: red at half alpha over an
  // empty pixel stays full red with alpha 0.5 instead of darkening.
  Col o{0, 0, 0, oa};
  if (oa > 0) {
    o.r = (c.r * a + d.r * d.a * (1 - a)) / oa;
    o.g = (c.g * a + d.g * d.a * (1 - a)) / oa;
    o.b = (c.b * a + d.b * d.a * (1 - a)) / oa;
  }
  img_.at(x, y) = ToArgb(o);
}

void Canvas::Fill(const Sdf& shape, const Paint& paint) {
  for (int y = 0; y < img_.height; ++y) {
    for (int x = 0; x < img_.width; ++x) {
      float px = float(x) + 0.5f, py = float(y) + 0.5f;
      float d = shape(px, py);
      // Coverage falls from 1 to 0 as the distance goes from -0.5 to 0.5, so an edge through the
      // pixel centre gives one half. Pixels outside are skipped before the paint is evaluated.
      if (d >= 0.5f) continue;
      Blend(x, y, paint(px, py), std::clamp(0.5f - d, 0.f, 1.f));
    }
  }
}

void Canvas::FillRect(int x0, int y0, int w, int h, const Paint& paint) {
  for (int y = std::max(0, y0); y < std::min(img_.height, y0 + h); ++y) {
    for (int x = std::max(0, x0); x < std::min(img_.width, x0 + w); ++x) Blend(x, y, paint(x + .5f, y + .5f));
  }
}

void Canvas::Panel(float x, float y, float w, float h, float r, Col body, Col rim, Col edge) {
  // The order matters: the body is inset by 2 and leaves the edge colour showing as an outline,
  // then the rim is drawn over the body and fades to alpha 0.15 at the bottom.
  Fill(RoundRect(x, y, w, h, r), edge);
  Fill(RoundRect(x + 2, y + 2, w - 4, h - 4, std::max(1.f, r - 2)),
       LinearV(Shade(body, 1.18f), Shade(body, 0.78f), y, y + h));
  Fill(Ring(RoundRect(x + 2.5f, y + 2.5f, w - 5, h - 5, std::max(1.f, r - 2.5f)), 0.6f),
       LinearV(rim, Col{rim.r, rim.g, rim.b, 0.15f}, y, y + h));
}

void Canvas::Glow(const Sdf& shape, Col c, float radius) {
  int w = img_.width, h = img_.height;
  std::vector<float> m(size_t(w) * size_t(h)), t(m.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) m[size_t(y * w + x)] = std::clamp(0.5f - shape(x + .5f, y + .5f), 0.f, 1.f);
  }
  // Three box blurs come close to a Gaussian. A radius of 8 gives r = 4, a window of 9 samples,
  // and a total reach of 12 pixels. Each pass goes across from m to t, then down from t back to m.
  int r = std::max(1, int(radius / 2));
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        float s = 0;
        // Repeating the border pixel keeps a shape that touches the canvas edge from fading there.
        for (int k = -r; k <= r; ++k) s += m[size_t(y * w + std::clamp(x + k, 0, w - 1))];
        t[size_t(y * w + x)] = s / float(2 * r + 1);
      }
    }
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        float s = 0;
        for (int k = -r; k <= r; ++k) s += t[size_t(std::clamp(y + k, 0, h - 1) * w + x)];
        m[size_t(y * w + x)] = s / float(2 * r + 1);
      }
    }
  }
  for (int y = 0; y < h; ++y) {
    // The boost makes blurred coverage of 0.625 and up solid. The shape's own area is coloured
    // too, so the shape itself should be drawn after its glow.
    for (int x = 0; x < w; ++x) Blend(x, y, c, std::min(1.f, m[size_t(y * w + x)] * 1.6f));
  }
}

void Canvas::Grain(int x0, int y0, int w, int h, float amount, uint32_t seed, float scale) {
  for (int y = std::max(0, y0); y < std::min(img_.height, y0 + h); ++y) {
    for (int x = std::max(0, x0); x < std::min(img_.width, x0 + w); ++x) {
      Col c = FromArgb(img_.at(x, y));
      float n = (Fbm(x / scale, y / scale, seed, 3) - 0.5f) * 2 * amount;
      // Smooth noise shifts a pixel by up to amount, and this per-pixel speckle adds up to a
      // quarter of it. Both depend on canvas position, so adjoining rectangles with the same seed
      // and scale join without a seam.
      n += (float(Hash(uint32_t(x), uint32_t(y), seed) & 255) / 255.f - 0.5f) * amount * 0.5f;
      img_.at(x, y) = ToArgb(Col{c.r + n, c.g + n, c.b + n, c.a});
    }
  }
}

void Canvas::Paste(const Image& src, int x0, int y0) {
  for (int y = 0; y < src.height; ++y) {
    for (int x = 0; x < src.width; ++x) Blend(x0 + x, y0 + y, FromArgb(src.at(x, y)));
  }
}

Image Canvas::Crop(int x0, int y0, int w, int h) const {
  Image out(w, h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sx = x0 + x, sy = y0 + y;
      // Parts of the rectangle outside the canvas stay fully transparent.
      if (sx >= 0 && sy >= 0 && sx < img_.width && sy < img_.height) out.at(x, y) = img_.at(sx, sy);
    }
  }
  return out;
}

int Canvas::Text(const PixelFont& f, std::string_view s, int x0, int y0, int scale, const Paint& fill, Col outline,
                 int ow, Col shadow, int so, int scaleY) {
  const int sy0 = scaleY ? scaleY : scale;
  int tw = f.Width(s, scale) + 2 * ow + 2 * so + 2, th = f.cellH * sy0 + 2 * ow + 2 * so + 2;
  std::vector<uint8_t> ink(size_t(tw) * size_t(th), 0);
  // The margin leaves room for the outline around the ink; the bitmap's position is moved back by
  // the same amount when drawing.
  int pad = ow + 1;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(s[i]);
    for (int gy = 0; gy < f.cellH; ++gy) {
      for (int gx = 0; gx < f.cellW; ++gx) {
        if (!f.Ink(ch, gx, gy)) continue;
        for (int sy = 0; sy < sy0; ++sy) {
          for (int sx = 0; sx < scale; ++sx) {
            ink[size_t((pad + gy * sy0 + sy) * tw + pad + int(i) * f.Advance(scale) + gx * scale + sx)] = 1;
          }
        }
      }
    }
  }
  auto inkAt = [&](int x, int y) { return x >= 0 && y >= 0 && x < tw && y < th && ink[size_t(y * tw + x)]; };
  auto near = [&](int x, int y, int r) {
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        // The extra r rounds the disc: radius 1 takes in the diagonals, while radius 2 allows up
        // to 6 and so leaves out its corners at 8. Radius 0 tests just the pixel itself.
        if (dx * dx + dy * dy <= r * r + r && inkAt(x + dx, y + dy)) return true;
      }
    }
    return false;
  };
  int bx = x0 - pad, by = y0 - pad;
  // The shadow goes first so that outline and ink cover it, and it is widened by ow to match the
  // outlined letters.
  if (so > 0 && shadow.a > 0) {
    for (int y = 0; y < th; ++y) {
      for (int x = 0; x < tw; ++x) {
        if (near(x - so, y - so, ow)) Blend(bx + x, by + y, shadow);
      }
    }
  }
  for (int y = 0; y < th; ++y) {
    for (int x = 0; x < tw; ++x) {
      if (inkAt(x, y)) {
        // The paint sees coordinates relative to the text's top-left corner, whereas Fill and
        // FillRect pass canvas coordinates.
        Blend(bx + x, by + y, fill(float(x - pad) + .5f, float(y - pad) + .5f));
      } else if (ow > 0 && outline.a > 0 && near(x, y, ow)) {
        Blend(bx + x, by + y, outline);
      }
    }
  }
  return f.Width(s, scale);
}

PixelFont LoadFont(const std::string& path, std::string* error) {
  PixelFont f;
  std::ifstream in(path);
  if (!in) {
    *error = "cannot open font '" + path + "'";
    return PixelFont{};
  }
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string key;
    ls >> key;
    // Space and # need names because >> skips blanks and a leading # marks a comment line.
    unsigned char ch = key == "space" ? ' ' : key == "hash" ? '#' : static_cast<unsigned char>(key[0]);
    if (key.size() != 1 && key != "space" && key != "hash") {
      *error = path + " line " + std::to_string(n) + ": bad character '" + key + "'";
      return PixelFont{};
    }
    std::vector<uint8_t> g;
    std::string row;
    while (ls >> row) {
      // A word of another width ends the rows, so a remark may follow them; the cell count below
      // still demands a full glyph, 45 cells at 5 x 9.
      if (int(row.size()) != f.cellW) break;
      for (char c : row) g.push_back(c == '#' ? 1 : 0);
    }
    if (int(g.size()) != f.cellW * f.cellH) {
      *error = path + " line " + std::to_string(n) + ": expected " + std::to_string(f.cellH) + " rows of " +
               std::to_string(f.cellW);
      return PixelFont{};
    }
    f.glyphs[ch] = std::move(g);
  }
  return f;
}

Image Finish(const Image& soft, Key key, bool keepAlpha, Col matte) {
  using tools::Argb;
  // Indexed by Key, so the order must follow the enum.
  static const uint32_t kKeys[] = {0, Argb(255, 255, 0, 255), Argb(255, 0, 0, 0), Argb(255, 0, 255, 255)};
  const uint32_t keyCol = kKeys[int(key)];
  const uint16_t key16 = tools::PackColour(keyCol);
  Image out(soft.width, soft.height);
  out.hasAlpha = keepAlpha;
  for (size_t i = 0; i < soft.px.size(); ++i) {
    Col c = FromArgb(soft.px[i]);
    if (key == Key::Opaque) {
      // Opaque pictures have no key, so soft pixels are mixed onto the matte by their alpha and
      // then made solid.
      out.px[i] = ToArgb(Mix(matte, Col{c.r, c.g, c.b, 1}, c.a)) | 0xFF000000u;
      continue;
    }
    // An alpha byte of 127 is keyed and 128 is kept, with keepAlpha as well.
    if (c.a < 0.5f) {
      out.px[i] = keyCol & 0x00FFFFFFu;  // alpha 0
      if (!keepAlpha) out.px[i] |= 0xFF000000u;
      continue;
    }
    uint32_t v = ToArgb(Col{c.r, c.g, c.b, keepAlpha ? c.a : 1.f});
    // Compared in packed form because many 24-bit colours share one 16-bit value, so a drawn
    // colour merely close to the key could match it. Pure magenta FF00FF becomes FF00EF.
    if (tools::PackColour(v) == key16) v ^= 0x00000010u;  // one step off the key in blue
    out.px[i] = v;
  }
  return out;
}

}  // namespace zmx::gen
