// The SDL display on a bare X server (Xvfb without a window manager, started
// by ctest through xvfb-run): the picture must be shown whole however the
// server treats the full-screen request. Skipped without an X display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/sdl/sdl_display.h"
#include "platform/surface.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zmx {
namespace {

// A picture with a distinct colour in each corner block and grey elsewhere.
Surface CornerPicture() {
  Surface s(640, 480, Rgb(90, 90, 90));
  s.FillRect({0, 0, 16, 16}, Rgb(255, 0, 0));
  s.FillRect({624, 0, 16, 16}, Rgb(0, 255, 0));
  s.FillRect({0, 464, 16, 16}, Rgb(0, 0, 255));
  s.FillRect({624, 464, 16, 16}, Rgb(255, 255, 0));
  return s;
}

// What the X server shows of the window, as 0xRRGGBB pixels.
struct WindowShot {
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(w) + size_t(x)]; }
};

bool Shoot(SDL_Window* window, WindowShot& shot) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* d = info.info.x11.display;
  XSync(d, False);
  XWindowAttributes a;
  // XGetImage of a window that is not yet viewable is an X error, which
  // ends the process: wait for the server to map it.
  if (!XGetWindowAttributes(d, info.info.x11.window, &a) || a.map_state != IsViewable) return false;
  XImage* image = XGetImage(d, info.info.x11.window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!image) return false;
  shot.w = a.width;
  shot.h = a.height;
  shot.pixels.resize(size_t(a.width) * size_t(a.height));
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) shot.pixels[size_t(y) * size_t(a.width) + size_t(x)] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
  XDestroyImage(image);
  return true;
}

bool WholePictureShown(const WindowShot& shot) {
  const uint32_t colours[4] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 0)};
  for (uint32_t c : colours)
    if (std::find(shot.pixels.begin(), shot.pixels.end(), c) == shot.pixels.end()) return false;
  return true;
}

// Finds the picture's four corner blocks in the shot: each colour must be
// there, the red one left of and above the yellow one.
void ExpectWholePicture(const WindowShot& shot) {
  int found[4][2];
  const uint32_t colours[4] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 0)};
  for (int c = 0; c < 4; ++c) {
    found[c][0] = found[c][1] = -1;
    for (int y = 0; y < shot.h && found[c][0] < 0; ++y)
      for (int x = 0; x < shot.w; ++x)
        if (shot.At(x, y) == colours[c]) {
          found[c][0] = x;
          found[c][1] = y;
          break;
        }
    EXPECT_GE(found[c][0], 0) << "corner " << c << " is not shown in the " << shot.w << " x " << shot.h << " window";
  }
  if (found[0][0] >= 0 && found[3][0] >= 0) {
    EXPECT_LT(found[0][0], found[3][0]);
    EXPECT_LT(found[0][1], found[3][1]);
  }
}

TEST(X11Display, FullScreenShowsTheWholePicture) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  for (const bool fullscreen : {true, false}) {
    SCOPED_TRACE(fullscreen ? "full screen" : "window");
    SdlDisplay display;
    DisplayOptions o;
    o.fullscreen = fullscreen;
    o.waitVBlank = false;
    // The server may still be starting up, or busy with the last display's
    // goodbye: a few tries.
    bool opened = false;
    for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
      opened = display.Open(o);
      if (!opened) SDL_Delay(200);
    }
    ASSERT_TRUE(opened) << SDL_GetError();
    const Surface picture = CornerPicture();
    // Presents with events pumped between, as the game loop does, until the
    // server shows the picture (a busy machine takes a while to map the
    // window), for at most five seconds.
    WindowShot shot;
    bool shotTaken = false;
    for (int i = 0; i < 200; ++i) {
      SDL_PumpEvents();
      display.Present(picture);
      SDL_Delay(50);
      shotTaken = Shoot(display.Window(), shot);
      if (i >= 5 && shotTaken && WholePictureShown(shot)) break;
    }
    ASSERT_TRUE(shotTaken) << "the window never became viewable";
    ExpectWholePicture(shot);
  }
}

}  // namespace
}  // namespace zmx
