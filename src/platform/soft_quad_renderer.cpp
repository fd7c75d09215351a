/*
 * Draws textured quads on the CPU into the Surface given to BeginScene. DrawQuad records each
 * quad, cuts it to the clip rectangle, then either copies texels by whole-number steps or samples
 * them per pixel, and puts the result through BlendOver. BeginScene resets the clip, so SetClip
 * has to follow it.
 */
#include "platform/soft_quad_renderer.h"

#include <algorithm>
#include <cmath>

namespace zmx {

namespace {

// C++ remainders take the sign of i, so negative ones are shifted up: Wrap(-1, 8) is 7. n must be
// above 0, which DrawQuad checks.
int Wrap(int i, int n) {
  const int m = i % n;
  return m < 0 ? m + n : m;
}

uint32_t Texel(const QuadTexture& t, int x, int y) {
  return t.Texels()[size_t(Wrap(y, t.Height())) * size_t(t.Width()) + size_t(Wrap(x, t.Width()))];
}

// Bilinear sample at texel-space position (fx, fy), texel centres at +0.5.
uint32_t SampleLinear(const QuadTexture& t, double fx, double fy) {
  // Moves texel centres to whole numbers, so the fraction is the weight of the next texel: fx 2.0
  // becomes 1.5, half of texel 1 and half of texel 2.
  fx -= 0.5;
  fy -= 0.5;
  const double x0 = std::floor(fx), y0 = std::floor(fy);
  const double ax = fx - x0, ay = fy - y0;
  const int ix = int(x0), iy = int(y0);
  const uint32_t c[4] = {Texel(t, ix, iy), Texel(t, ix + 1, iy), Texel(t, ix, iy + 1), Texel(t, ix + 1, iy + 1)};
  const double w[4] = {(1 - ax) * (1 - ay), ax * (1 - ay), (1 - ax) * ay, ax * ay};
  uint32_t out = 0;
  // Filters the four bytes separately, alpha included.
  for (int shift = 0; shift < 32; shift += 8) {
    double s = 0;
    for (int k = 0; k < 4; ++k) s += w[k] * double((c[k] >> shift) & 255);
    out |= uint32_t(std::clamp(int(std::lround(s)), 0, 255)) << shift;
  }
  return out;
}

}  // namespace

uint32_t BlendOver(uint32_t src, uint32_t dst) {
  const uint32_t a = src >> 24;
  if (a == 255) return src & 0xFFFFFF;
  if (a == 0) return dst & 0xFFFFFF;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t s = (src >> shift) & 255, d = (dst >> shift) & 255;
    // Adding 127 rounds to nearest: s 101, d 0 and a 128 give 13055 / 255 = 51, where plain
    // truncation would give 50.
    out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

// Only records the values; drawing is bounded by the target and the clip.
void SoftwareQuadRenderer::SetupDevice(int width, int height, float nearZ, float farZ) {
  viewportWidth = width;
  viewportHeight = height;
  minZ = nearZ;
  maxZ = farZ;
}

bool SoftwareQuadRenderer::BeginScene(Surface& target) {
  TakeReleasedTextureIds();  // this device keeps no copies
  target_ = &target;
  clipX0_ = clipY0_ = 0;
  clipX1_ = target.Width();
  clipY1_ = target.Height();
  ++scenes;
  lastScene.clear();
  blendedPixels.assign(target.Pixels().size(), 0);
  return true;
}

void SoftwareQuadRenderer::SetClip(int x0, int y0, int x1, int y1) {
  if (!target_) return;
  clipX0_ = std::clamp(x0, 0, target_->Width());
  // The lower bound is clipX0_, so a reversed range such as 50 to 20 becomes empty.
  clipX1_ = std::clamp(x1, clipX0_, target_->Width());
  clipY0_ = std::clamp(y0, 0, target_->Height());
  clipY1_ = std::clamp(y1, clipY0_, target_->Height());
}

// The batch only makes upright rectangles: the quad spans from its first
// vertex to its last, and texture coordinates run linearly across it.
void SoftwareQuadRenderer::DrawQuad(const QuadTexture& texture, const QuadVertex (&v)[4]) {
  DrawnQuad record{texture.Id(), filter_, {v[0], v[1], v[2], v[3]}};
  // Recorded before the checks below, so lastScene also lists quads that draw nothing.
  lastScene.push_back(record);
  if (!target_ || texture.Width() <= 0 || texture.Height() <= 0) return;
  Surface& dst = *target_;
  const double x0 = v[0].x, y0 = v[0].y, x1 = v[3].x, y1 = v[3].y;
  // Written as negations so that NaN corners are rejected too.
  if (!(x1 > x0) || !(y1 > y0)) return;
  // Pixels whose centres lie inside the quad.
  const int px0 = std::max(clipX0_, int(std::ceil(x0 - 0.5))), px1 = std::min(clipX1_, int(std::ceil(x1 - 0.5)));
  // The range is half open: y0 0.5 and y1 2.5 cover rows 0 and 1, and a quad starting at 2.5 takes
  // row 2, so touching quads neither overlap nor leave a gap.
  const int py0 = std::max(clipY0_, int(std::ceil(y0 - 0.5))), py1 = std::min(clipY1_, int(std::ceil(y1 - 0.5)));
  const double du = (double(v[3].tu) - v[0].tu) / (x1 - x0), dv = (double(v[3].tv) - v[0].tv) / (y1 - y0);
  const int tw = texture.Width(), th = texture.Height();
  // A point-sampled quad at whole pixels showing texels 1:1 from a whole
  // texel: the texel under each pixel centre steps by one, the same texels
  // as the general rule below picks.
  const double su = double(v[0].tu) * tw, sv = double(v[0].tv) * th;
  if (filter_ == TextureFilter::Point && x0 == std::floor(x0) && y0 == std::floor(y0) && su == std::floor(su) &&
      sv == std::floor(sv) && (double(v[3].tu) - v[0].tu) * tw == x1 - x0 &&
      (double(v[3].tv) - v[0].tv) * th == y1 - y0 && std::abs(su) < 1e6 && std::abs(sv) < 1e6) {
    // Offset from pixel to texel: with x0 100 and su 16 it is -84, so pixel 103 shows texel 19.
    const int ox = int(su) - int(x0), oy = int(sv) - int(y0);
    for (int py = py0; py < py1; ++py) {
      uint32_t* row = dst.Row(py);
      uint8_t* blended = blendedPixels.data() + size_t(py) * size_t(dst.Width());
      const uint32_t* texRow = texture.Texels().data() + size_t(Wrap(py + oy, th)) * size_t(tw);
      for (int px = px0; px < px1; ++px) {
        const uint32_t c = texRow[Wrap(px + ox, tw)];
        const uint32_t a = c >> 24;
        if (a == 255) {
          row[px] = c & 0xFFFFFF;
          continue;
        }
        row[px] = BlendOver(c, row[px]);
        // Fully transparent magenta stays unmarked, being the colour key; opaque texels have
        // already left through the continue above.
        if (a != 0 || (c & 0xFFFFFF) != 0xFF00FF) blended[px] = 1;
      }
    }
    return;
  }
  for (int py = py0; py < py1; ++py) {
    uint32_t* row = dst.Row(py);
    // Samples at the pixel's centre, hence the 0.5.
    const double tv = v[0].tv + (py + 0.5 - y0) * dv;
    for (int px = px0; px < px1; ++px) {
      const double tu = v[0].tu + (px + 0.5 - x0) * du;
      const uint32_t c = filter_ == TextureFilter::Point
                             ? Texel(texture, int(std::floor(tu * tw)), int(std::floor(tv * th)))
                             : SampleLinear(texture, tu * tw, tv * th);
      row[px] = BlendOver(c, row[px]);
      const uint32_t a = c >> 24;
      // Linear filtering marks every pixel it writes, even an opaque one, since its colour may be
      // a mixture of texels.
      if (filter_ == TextureFilter::Linear || (a != 255 && (a != 0 || (c & 0xFFFFFF) != 0xFF00FF)))
        blendedPixels[size_t(py) * size_t(dst.Width()) + size_t(px)] = 1;
    }
  }
}

}  // namespace zmx
