// Atlas pages shared by the textures of the 3D presentation.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/quad_renderer.h"
#include "platform/texture_atlas.h"

namespace zmx {
namespace {

bool Overlap(const AtlasRegion& a, const AtlasRegion& b) {
  return a.Page() == b.Page() && a.X() < b.X() + b.Width() && b.X() < a.X() + a.Width() &&
         a.Y() < b.Y() + b.Height() && b.Y() < a.Y() + a.Height();
}

// Rectangles of the sizes pictures come in (whole screens, frames, the
// shadows' thin frames, one-pixel tiles) lie inside their pages and apart.
TEST(TextureAtlas, RectanglesLieInsideTheirPagesAndApart) {
  const int sizes[][2] = {{640, 480}, {32, 32}, {32, 9}, {1, 1}, {64, 64}, {448, 96},
                          {32, 9},   {16, 16}, {640, 480}, {200, 300}, {0, -3}, {2048, 2048}};
  std::vector<std::shared_ptr<const AtlasRegion>> regions;
  for (int round = 0; round < 6; ++round)
    for (const auto& s : sizes) regions.push_back(ReserveAtlasRegion(s[0], s[1]));
  for (size_t i = 0; i < regions.size(); ++i) {
    const AtlasRegion& r = *regions[i];
    EXPECT_GE(r.Width(), 1);
    EXPECT_GE(r.Height(), 1);
    EXPECT_GE(r.X(), 0);
    EXPECT_GE(r.Y(), 0);
    EXPECT_LE(r.X() + r.Width(), r.PageWidth());
    EXPECT_LE(r.Y() + r.Height(), r.PageHeight());
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(r, *regions[j])) << i << " and " << j;
  }
}

TEST(TextureAtlas, ARectangleLargerThanAPageGetsAPageOfItsOwn) {
  const auto big = ReserveAtlasRegion(kAtlasPageSize + 100, 40);
  EXPECT_EQ(big->PageWidth(), kAtlasPageSize + 100);
  EXPECT_EQ(big->PageHeight(), 40);
  const auto small = ReserveAtlasRegion(8, 8);
  EXPECT_NE(small->Page(), big->Page());
}

// A page goes with its last rectangle, and only then; its id is handed to
// the devices once.
TEST(TextureAtlas, APageGoesWithItsLastRectangle) {
  TakeReleasedAtlasPages();
  auto whole = ReserveAtlasRegion(kAtlasPageSize, kAtlasPageSize);  // a page to itself
  const uint64_t page = whole->Page();
  const std::vector<uint64_t> none = TakeReleasedAtlasPages();
  EXPECT_EQ(std::count(none.begin(), none.end(), page), 0);
  whole.reset();
  const std::vector<uint64_t> gone = TakeReleasedAtlasPages();
  EXPECT_EQ(std::count(gone.begin(), gone.end(), page), 1);
  EXPECT_TRUE(TakeReleasedAtlasPages().empty());
}

// Textures of one frame share the frame's rectangle at their offsets; a
// place that cannot hold the texture is not used.
TEST(TextureAtlas, TexturesSitAtTheirOffsetsInsideTheFramesRectangle) {
  Surface tile(4, 4, 0xFF102030);
  const auto frame = ReserveAtlasRegion(8, 4);
  const QuadTexture left(tile, false, 0xFF00FF, frame, 0, 0), right(tile, false, 0xFF00FF, frame, 4, 0);
  EXPECT_EQ(left.AtlasPage(), right.AtlasPage());
  EXPECT_EQ(right.AtlasX(), left.AtlasX() + 4);
  EXPECT_EQ(right.AtlasY(), left.AtlasY());
  const QuadTexture outside(tile, false, 0xFF00FF, frame, 6, 0);
  EXPECT_NE(&outside.Region(), frame.get());
  EXPECT_EQ(outside.Region().Width(), 4);
  EXPECT_TRUE(left.Opaque());
  Surface keyed(2, 2, 0xFFFF00FF);
  EXPECT_FALSE(QuadTexture(keyed, true).Opaque());
}

}  // namespace
}  // namespace zmx
