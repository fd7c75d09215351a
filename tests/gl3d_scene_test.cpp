// Whole frames of the game drawn in both presentations: where nothing is
// blended (opaque or keyed pictures only) the 3D frames equal the flat ones.
#include <gtest/gtest.h>

#include "gl3d_scene_archive.h"
#include "platform/headless/headless_platform.h"

namespace zmx {
namespace {

TEST(Gl3dScenes, MenuHelpStageAndOverlaysLookTheSameInBothPresentations) {
  // Each run on its own platform, so that both see the same clock.
  HeadlessPlatform flatPlatform, quadPlatform;
  const test::SceneFrames flat = test::DrawSceneFrames(flatPlatform.platform, flatPlatform.clock, false);
  const test::SceneFrames quads = test::DrawSceneFrames(quadPlatform.platform, quadPlatform.clock, true);
  EXPECT_EQ(flat.menuQuads, 0);
  EXPECT_GT(quads.menuQuads, 300);  // the menu backdrop alone is 300 tiles
  EXPECT_GT(quads.helpQuads, 100);  // the page's backdrop, its glyphs and its top and bottom
  EXPECT_GT(quads.stageQuads, 43) << "the backdrop is 43 quads; the player comes on top";
  ASSERT_EQ(flat.menu.Width(), 640);
  EXPECT_EQ(test::DifferingPixels(flat.menu, quads.menu), 0);
  EXPECT_EQ(test::DifferingPixels(flat.help, quads.help), 0);
  EXPECT_EQ(test::DifferingPixels(flat.stage, quads.stage), 0);
  // The frames show the pictures, not an empty screen.
  EXPECT_NE(flat.stage.At(100, 100), 0u);
  EXPECT_NE(flat.menu.At(100, 100), flat.stage.At(100, 100));
  EXPECT_NE(flat.help.At(100, 100), flat.stage.At(100, 100));
  // The player shows: the floor repeats every 64 pixels, the player does not.
  const int px = flat.playerX + 20, py = flat.playerY + 20;
  EXPECT_NE(flat.stage.At(px, py), flat.stage.At(px + 64, py)) << px << "," << py;
  test::ExpectOverlaysMatch(flat, quads);
}

}  // namespace
}  // namespace zmx
