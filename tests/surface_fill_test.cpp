// Filled rectangles and text partly or wholly off the surface are clipped
// and never written outside it.
#include <gtest/gtest.h>

#include "platform/surface.h"
#include "platform/text.h"

namespace zmx {
namespace {

TEST(SurfaceFill, RectanglesOffTheSurfaceAreClipped) {
  Surface s(8, 6);
  auto pixel = [&](int x, int y) { return s.Pixels()[size_t(y * 8 + x)]; };
  const Rect outside[] = {{-20, 0, 5, 3}, {0, -20, 3, 5}, {20, 0, 3, 3}, {0, 20, 3, 3}, {-5, -5, 4, 4}};
  for (const Rect& r : outside) s.FillRect(r, 7);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(x, y), 0u) << x << "," << y;
  s.FillRect({-3, -3, 5, 5}, 9);  // the corner 2 x 2 inside
  EXPECT_EQ(pixel(1, 1), 9u);
  EXPECT_EQ(pixel(2, 2), 0u);
  // A line of text that starts left of the surface.
  TextOut(s, -400, 0, "A LINE MUCH WIDER THAN THE SURFACE", Rgb(255, 255, 255), 12);
}

}  // namespace
}  // namespace zmx
