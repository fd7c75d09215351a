// The OpenGL quad device against the software one. Needs a display with
// OpenGL: an X server (Xvfb with Mesa's llvmpipe in CI) or SDL's offscreen
// driver with EGL. Without one the tests are skipped.
//
// Tolerance: quads drawn 1:1 with point sampling and texels of alpha 0 or
// 255 must match exactly: both devices sample the texel under each pixel
// centre and the blend then picks one side. Texels of partial alpha may
// differ by 1 per channel (8-bit rounding of the blend), and linearly
// filtered quads by up to 3 (the GPU weighs the four texels with reduced
// precision).
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "gl3d_scene_archive.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_display.h"
#include "platform/soft_quad_renderer.h"

namespace zmx {
namespace {

// Opens the display for the 3D presentation; null (with the reason in
// `why`) when no OpenGL display can be made here.
std::unique_ptr<SdlDisplay> OpenGlDisplay(std::string& why) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto display = std::make_unique<SdlDisplay>();
  DisplayOptions o;
  o.mode3d = true;
  ::testing::internal::CaptureStderr();
  const bool opened = display->Open(o);
  const std::string err = ::testing::internal::GetCapturedStderr();
  if (!opened) {
    why = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  if (!display->UsingOpenGl()) {
    why = "no OpenGL: " + err;
    return nullptr;
  }
  return display;
}

Surface Backdrop() {
  Surface s(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) s.Set(x, y, Rgb(x & 255, y & 255, (x ^ y) & 255));
  return s;
}

Surface TextureImage(int size, int seed, bool partialAlpha) {
  Surface s(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint32_t a = 255;
      if ((x + y + seed) % 7 == 0) a = 0;
      else if (partialAlpha) a = uint32_t((x * 37 + y * 11 + seed) & 255);
      const uint32_t rgb = (x + y) % 5 == 0 ? 0xFF00FF : Rgb(x * 255 / size, (seed * 40) & 255, y * 255 / size);
      s.Set(x, y, (a << 24) | rgb);
    }
  return s;
}

struct SceneQuad {
  const QuadTexture* texture;
  TextureFilter filter;
  float x0, y0, x1, y1, u1, v1;
};

// The clip, when given, is x0, y0, x1, y1.
void Draw(IQuadRenderer& device, Surface& target, const std::vector<SceneQuad>& quads,
          const std::array<int, 4>* clip = nullptr, bool covered = false) {
  ASSERT_TRUE(device.BeginScene(target));
  if (clip) device.SetClip((*clip)[0], (*clip)[1], (*clip)[2], (*clip)[3]);
  if (covered) device.SetTargetCovered();
  for (const SceneQuad& q : quads) {
    device.SetMagFilter(q.filter);
    QuadVertex v[4];
    const float xs[4] = {q.x0, q.x1, q.x0, q.x1}, ys[4] = {q.y0, q.y0, q.y1, q.y1};
    const float us[4] = {0, q.u1, 0, q.u1}, vs[4] = {0, 0, q.v1, q.v1};
    for (int k = 0; k < 4; ++k) {
      v[k].x = xs[k];
      v[k].y = ys[k];
      v[k].tu = us[k];
      v[k].tv = vs[k];
    }
    device.DrawQuad(*q.texture, v);
  }
  device.EndScene(target);
}

TEST(Gl3dOpenGl, QuadsMatchTheSoftwareDevice) {
  std::string why;
  auto display = OpenGlDisplay(why);
  if (!display) GTEST_SKIP() << why;
  IQuadRenderer* gl = display->QuadRenderer();
  ASSERT_TRUE(gl);
  SoftwareQuadRenderer soft;

  const QuadTexture floor(TextureImage(64, 1, false), false);
  const QuadTexture tile(TextureImage(32, 2, false), true);
  const QuadTexture small(TextureImage(8, 3, false), true);
  const QuadTexture soft16(TextureImage(16, 4, true), false);
  const QuadTexture grid(TextureImage(64, 5, false), true);
  Surface solidImage(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) solidImage.Set(x, y, 0xFF000000u | Rgb(x * 16, 90, y * 16));
  const QuadTexture solid(solidImage, false);
  ASSERT_TRUE(solid.Opaque());
  const auto P = TextureFilter::Point, L = TextureFilter::Linear;
  // A 32 x 9 frame cut into one-pixel tiles on one atlas rectangle, as
  // texture sheets cut a frame whose height no larger tile divides. The
  // device joins consecutive tiles into one quad over the frame's place.
  const Surface frameImage = TextureImage(32, 6, false);
  const std::shared_ptr<const AtlasRegion> framePlace = ReserveAtlasRegion(32, 9);
  std::vector<std::unique_ptr<QuadTexture>> pixelTiles;
  for (int j = 0; j < 9; ++j)
    for (int i = 0; i < 32; ++i) {
      Surface texel(1, 1, frameImage.At(i, j));
      pixelTiles.push_back(std::make_unique<QuadTexture>(texel, true, 0xFF00FF, framePlace, i, j));
    }
  // The tiles at (x, y), as AddPictureQuads queues them: all, or the first
  // `count` (a last row cut short).
  auto frameQuads = [&](float x, float y, size_t count) {
    std::vector<SceneQuad> quads;
    for (size_t k = 0; k < count && k < pixelTiles.size(); ++k) {
      const float left = x + float(k % 32), top = y + float(k / 32);
      quads.push_back({pixelTiles[k].get(), P, left, top, left + 1, top + 1, 1, 1});
    }
    return quads;
  };
  std::vector<SceneQuad> shadows = frameQuads(100, 100, 288);
  for (const auto& more : {frameQuads(110, 104, 288), frameQuads(-7, 475, 288), frameQuads(300, 200, 75)})
    shadows.insert(shadows.end(), more.begin(), more.end());
  // Neighbours on the page must not bleed into a repeated texture.
  shadows.push_back({&floor, P, 200, 300, 328, 364, 2, 1});

  struct Scene {
    const char* what;
    std::vector<SceneQuad> quads;
    int tolerance;
    std::array<int, 4> clip = {0, 0, 640, 480};
    bool covered = false;  // the device is told that nothing of the target shows
  };
  const Scene scenes[] = {
      {"point-sampled, keyed and opaque",
       {{&floor, P, 16, 20, 656, 532, 10, 8},
        {&tile, P, 100, 50, 132, 82, 1, 1},
        {&tile, P, 116, 66, 148, 98, 1, 1},
        {&tile, P, -10, -5, 22, 27, 1, 1},
        {&small, P, 630, 470, 638, 478, 1, 1},
        {&tile, P, 620, 460, 652, 492, 1, 1}},
       0},
      {"partial alpha", {{&soft16, P, 300, 200, 316, 216, 1, 1}, {&soft16, P, 308, 208, 324, 224, 1, 1}}, 1},
      {"filtered screen quad", {{&tile, P, 40, 40, 72, 72, 1, 1}, {&grid, L, 0, 0, 640, 480, 1, 1}}, 3},
      {"frames of one-pixel tiles, overlapping, cut short, off the edge", shadows, 0},
      // The device draws keyed and opaque quads apart from those that blend;
      // the picture must keep the order in which they came.
      {"blending and keyed quads taking turns",
       {{&floor, P, 0, 0, 320, 240, 5, 3.75f},
        {&soft16, P, 100, 100, 116, 116, 1, 1},
        {&tile, P, 104, 104, 136, 136, 1, 1},
        {&soft16, P, 120, 120, 136, 136, 1, 1},
        {&grid, L, 90, 90, 150, 150, 1, 1},
        {&tile, P, 140, 95, 172, 127, 1, 1},
        {&soft16, P, 150, 100, 166, 116, 1, 1},
        {&floor, P, 160, 110, 224, 174, 1, 1}},
       3},
      // Only the clip's rectangle is sent to the device and read back: the
      // pixels around it, on its rows and columns too, stay as they were.
      {"clipped to a rectangle off the left edge",
       {{&floor, P, 0, 0, 640, 480, 10, 7.5f},
        {&tile, P, 90, 40, 122, 72, 1, 1},
        {&soft16, P, 250, 150, 266, 166, 1, 1},
        {&grid, L, 280, 190, 344, 254, 1, 1}},
       3,
       {37, 53, 301, 219}},
      // A small clip without blended quads: drawn first to last without
      // depth, so the later of two overlapping keyed quads must stay on top.
      {"small clip, keyed and opaque quads overlapping",
       {{&floor, P, 0, 0, 640, 480, 10, 7.5f},
        {&tile, P, 100, 50, 132, 82, 1, 1},
        {&tile, P, 110, 60, 142, 92, 1, 1},
        {&small, P, 120, 70, 128, 78, 1, 1},
        {&tile, P, 90, 150, 122, 182, 1, 1},
        {&grid, P, 200, 100, 264, 164, 1, 1}},
       0,
       {95, 45, 250, 190}},
      // The scene before left other pixels in the device's own buffer: a
      // scene that covers the target must not let them through.
      {"an opaque floor over the whole screen, the device told so",
       {{&solid, P, 0, 0, 640, 480, 40, 30},
        {&tile, P, 300, 220, 332, 252, 1, 1},
        {&soft16, P, 310, 230, 326, 246, 1, 1}},
       1,
       {0, 0, 640, 480},
       true},
  };
  for (const Scene& s : scenes) {
    SCOPED_TRACE(s.what);
    Surface a = Backdrop(), b = Backdrop();
    if (s.covered) {
      // The device's own buffer is left holding another picture.
      Surface other(640, 480, 0x123456);
      Draw(*gl, other, {});
    }
    Draw(soft, a, s.quads, &s.clip, s.covered);
    Draw(*gl, b, s.quads, &s.clip, s.covered);
    EXPECT_NE(test::DifferingPixels(a, Backdrop()), 0);  // the scene drew something
    EXPECT_EQ(test::DifferingPixels(a, b, s.tolerance), 0);
    std::printf("%s on %s: %d pixels not identical\n", s.what, display->DeviceDescription().c_str(),
                test::DifferingPixels(a, b, 0));
  }
}

TEST(Gl3dOpenGl, GameFramesMatchTheFlatPresentation) {
  std::string why;
  auto display = OpenGlDisplay(why);
  if (!display) GTEST_SKIP() << why;
  display->Close();

  HeadlessPlatform flatPlatform;
  const test::SceneFrames flat = test::DrawSceneFrames(flatPlatform.platform, flatPlatform.clock, false);

  // The same game on the OpenGL display, everything else headless.
  HeadlessPlatform hp;
  Platform glPlatform{hp.clock, *display, hp.input, hp.input, hp.messageBox, hp.instanceMarker, hp.program, hp.sound};
  ::testing::internal::CaptureStderr();
  const test::SceneFrames quads = test::DrawSceneFrames(glPlatform, hp.clock, true);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("without OpenGL"), std::string::npos) << err;
  EXPECT_GT(quads.stageQuads, 43);
  // Opaque and keyed pictures only: the frames are the same to the pixel,
  // bar the grid around the overlays.
  EXPECT_EQ(test::DifferingPixels(flat.menu, quads.menu), 0);
  EXPECT_EQ(test::DifferingPixels(flat.help, quads.help), 0);
  EXPECT_EQ(test::DifferingPixels(flat.stage, quads.stage), 0);
  test::ExpectOverlaysMatch(flat, quads);
}

}  // namespace
}  // namespace zmx
