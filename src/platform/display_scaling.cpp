/*
 * Lays the picture out in an output and maps output points back through that rectangle. Sizes that
 * are not positive give an empty rectangle, which the mapping rejects.
 */
#include "platform/display_scaling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zmx {

const char* ScaleModeWord(ScaleMode mode) { return mode == ScaleMode::Fit ? "fit" : "sharp"; }

bool ScaleModeFromWord(std::string_view word, ScaleMode& mode) {
  if (word == "sharp") mode = ScaleMode::Sharp;
  else if (word == "fit") mode = ScaleMode::Fit;
  else return false;
  return true;
}

PictureRect PictureRectIn(ScaleMode mode, int outW, int outH, int pictureW, int pictureH) {
  PictureRect r;
  if (outW <= 0 || outH <= 0 || pictureW <= 0 || pictureH <= 0) return r;
  double scale = std::min(double(outW) / pictureW, double(outH) / pictureH);
  // For 640 x 480 in 1920 x 1080 the scale is 2.25: Sharp takes 2, giving 1280 x 960 at (320, 60).
  // Scales below 1 are not floored, since that would leave nothing.
  if (mode == ScaleMode::Sharp && scale >= 1.0) scale = std::floor(scale);
  // The limiting side fills the output exactly; the other keeps the ratio.
  r.w = std::min(outW, int(std::lround(pictureW * scale)));
  r.h = std::min(outH, int(std::lround(pictureH * scale)));
  r.x = (outW - r.w) / 2;
  r.y = (outH - r.h) / 2;
  return r;
}

bool OutputToPicture(const PictureRect& rect, int pictureW, int pictureH, int outX, int outY, int& x, int& y) {
  if (rect.w <= 0 || rect.h <= 0) return false;
  const int dx = outX - rect.x, dy = outY - rect.y;
  if (dx < 0 || dy < 0 || dx >= rect.w || dy >= rect.h) return false;
  // The product is taken in 64 bits so it cannot overflow; dx < rect.w keeps x below pictureW.
  x = int(int64_t(dx) * pictureW / rect.w);
  y = int(int64_t(dy) * pictureH / rect.h);
  return true;
}

}  // namespace zmx
