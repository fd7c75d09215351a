#include "platform/sdl/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/game_display.h"
#include "platform/sdl/sdl_gl_device.h"

// Last: Xlib's macros (None, Bool, Status) must not reach the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace zmx {

namespace {
// A frame the same as the one shown is still sent again after this long, so
// that a window uncovered meanwhile is repainted.
constexpr uint32_t kResendMs = 250;
}  // namespace

SdlDisplay::SdlDisplay() {
  if (const char* path = std::getenv("ZMX_FRAME_COUNT")) frameCountPath_ = path;
}
SdlDisplay::~SdlDisplay() { Close(); }

void SdlDisplay::DestroyRenderer() {
  lastFrame_.clear();
  realSize_ = RealSize{};
  gl_.reset();
  if (glWindow_) SDL_DestroyWindow(glWindow_);
  glWindow_ = nullptr;
  softQuads_.reset();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
}

bool SdlDisplay::CreateWindow(bool openGl) {
  // Start at the largest whole-number scale that leaves room on the desktop.
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    scale = std::max(1, std::min((usable.w - 40) / kScreenWidth, (usable.h - 80) / kScreenHeight));
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (openGl) flags |= SDL_WINDOW_OPENGL;
  window_ = SDL_CreateWindow("Zumbrix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                             kScreenHeight * scale, flags);
  if (!window_) return false;
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);
  return true;
}

bool SdlDisplay::Open(const DisplayOptions& options) {
  if (!videoStarted_) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoStarted_ = true;
  }
  DestroyRenderer();
  if (!window_ && !CreateWindow(false)) return false;
  SetFullScreen(options.fullscreen);
  waitVBlank_ = options.waitVBlank;
  scale_ = options.scale;
  mode3d_ = options.mode3d;

  Uint32 flags = SDL_RENDERER_ACCELERATED;
  if (waitVBlank_) flags |= SDL_RENDERER_PRESENTVSYNC;
  renderer_ = SDL_CreateRenderer(window_, -1, flags);
  if (renderer_ && RendererRasterisesInSoftware()) {
    // An OpenGL rasteriser on the processor (a machine or virtual display
    // without a graphics driver) spends several times the work of a plain
    // copy on every presented frame; SDL's own software renderer writing
    // straight into the window's pixels is then far cheaper.
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return false;
  SDL_RendererInfo info;
  softwareRenderer_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                               kScreenWidth, kScreenHeight);
  if (!texture_) return false;
  // Fit scales by any factor: filtered, so that no row or column of pixels
  // is doubled where its neighbours are not.
  SDL_SetTextureScaleMode(texture_, scale_ == ScaleMode::Fit ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  // The 3D presentation composes its frames off screen and reads them back
  // (texts are drawn over them afterwards), so its OpenGL context lives on
  // a hidden window of its own; the finished frame is shown like a flat
  // one, with the same renderer and the same pacing.
  if (mode3d_) {
    glWindow_ = SDL_CreateWindow("Zumbrix 3D", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kScreenWidth,
                                 kScreenHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    gl_ = std::make_unique<GlQuadDevice>();
    if (!glWindow_ || !gl_->Create(glWindow_, kScreenWidth, kScreenHeight)) {
      std::fprintf(stderr, "zmx: 3D presentation without OpenGL (%s); drawing the quads in software\n",
                   glWindow_ ? gl_->Error().c_str() : SDL_GetError());
      gl_.reset();
      if (glWindow_) SDL_DestroyWindow(glWindow_);
      glWindow_ = nullptr;
      softQuads_ = std::make_unique<SoftwareQuadRenderer>();
    }
  }

  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  return true;
}

void SdlDisplay::SetFullScreen(bool on) {
  fullscreen_ = on;
  if (!window_) return;
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // The window's size changes: the next frame is sent whole.
  lastFrame_.clear();
  realSize_ = RealSize{};
  ShowPointer(!on);
}

void SdlDisplay::ShowPointer(bool on) {
  if (on == pointerShown_) return;
  pointerShown_ = on;
  SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE);
}

void SdlDisplay::MouseMoved() {
  pointerMovedAt_ = SDL_GetTicks();
  ShowPointer(true);
}

void SdlDisplay::KeyPressed() {
  if (fullscreen_) ShowPointer(false);
}

void SdlDisplay::Close() {
  DestroyRenderer();
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted_ = false;
}

bool SdlDisplay::CanDraw() const {
  if (!window_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) return false;
  return renderer_ && texture_;
}

std::string SdlDisplay::DeviceDescription() const { return gl_ ? gl_->Description() : "software"; }

IQuadRenderer* SdlDisplay::QuadRenderer() {
  if (gl_) return gl_.get();
  return softQuads_.get();
}

namespace {
// Names of OpenGL renderers that draw on the processor (Mesa's).
bool IsSoftwareGlRenderer(const char* name) {
  if (!name) return false;
  const std::string n = name;
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (n.find(soft) != std::string::npos) return true;
  return false;
}
}  // namespace

// True when the renderer just made draws through OpenGL rasterised on the
// processor. The renderer's context is current right after its creation.
bool SdlDisplay::RendererRasterisesInSoftware() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return false;
  if (std::string(info.name).rfind("opengl", 0) != 0) return false;
  if (!SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  return IsSoftwareGlRenderer(reinterpret_cast<const char*>(getString(kGlRenderer)));
}

namespace {
// The 640 x 480 picture in a drawable of w x h, as the scale mode lays it out.
SDL_Rect FrameRect(ScaleMode mode, int w, int h) {
  const PictureRect r = PictureRectIn(mode, w, h, kScreenWidth, kScreenHeight);
  return SDL_Rect{r.x, r.y, r.w, r.h};
}
// In full screen the pointer hides once the mouse has rested this long.
constexpr uint32_t kPointerRestMs = 2000;
}  // namespace

// The size of the window as the X server has it. SDL records the size it
// asked for: a full-screen window on a server without a window manager
// keeps its old size while SDL takes it for the desktop's, and a picture
// laid out for SDL's size would show only its top-left part. False where
// the window is not an X11 one.
bool SdlDisplay::RealWindowSize(int& w, int& h) const {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return false;
  w = attributes.width;
  h = attributes.height;
  return w > 0 && h > 0;
}

bool SdlDisplay::CachedRealWindowSize(int sdlW, int sdlH, uint32_t now, int& w, int& h) {
  RealSize& r = realSize_;
  if (!r.asked || r.sdlW != sdlW || r.sdlH != sdlH || now - r.at >= kResendMs) {
    r.asked = true;
    r.known = RealWindowSize(r.w, r.h);
    r.sdlW = sdlW;
    r.sdlH = sdlH;
    r.at = now;
  }
  w = r.w;
  h = r.h;
  return r.known;
}

void SdlDisplay::OutputSize(uint32_t now, int& w, int& h) {
  w = h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // On X11 the window's real size bounds what is shown (pixels equal points
  // there): lay the picture out within it, counted from the top-left corner
  // that the window shows.
  if (int realW = 0, realH = 0; CachedRealWindowSize(w, h, now, realW, realH)) {
    w = std::min(w, realW);
    h = std::min(h, realH);
  }
}

bool SdlDisplay::WindowToPicture(int x, int y, int& px, int& py) {
  if (!CanDraw()) return false;
  int w = 0, h = 0, windowW = 0, windowH = 0;
  OutputSize(SDL_GetTicks(), w, h);
  SDL_GetWindowSize(window_, &windowW, &windowH);
  if (windowW <= 0 || windowH <= 0) return false;
  // Window points to output pixels (more than one a point on a display of
  // high density).
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const int outX = int(int64_t(x) * outW / windowW), outY = int(int64_t(y) * outH / windowH);
  return OutputToPicture(PictureRectIn(scale_, w, h, kScreenWidth, kScreenHeight), kScreenWidth, kScreenHeight, outX,
                         outY, px, py);
}

void SdlDisplay::Present(const Surface& backBuffer) {
  if (!CanDraw() || backBuffer.Width() != kScreenWidth || backBuffer.Height() != kScreenHeight) return;
  const uint32_t now = SDL_GetTicks();
  if (fullscreen_ && pointerShown_ && now - pointerMovedAt_ >= kPointerRestMs) ShowPointer(false);
  int w = 0, h = 0;
  OutputSize(now, w, h);
  const std::vector<uint32_t>& pixels = backBuffer.Pixels();
  const size_t W = kScreenWidth;
  // The band of rows that differ from the frame last sent; all of them when
  // the output size changed or a while has passed (an uncovered window is
  // repainted so).
  const bool refresh = w != lastW_ || h != lastH_ || lastFrame_.size() != pixels.size() || now - lastSent_ >= kResendMs;
  int y0 = 0, y1 = kScreenHeight;
  if (!refresh) {
    auto sameRow = [&](int y) { return std::memcmp(&pixels[y * W], &lastFrame_[y * W], W * 4) == 0; };
    while (y0 < y1 && sameRow(y0)) ++y0;
    while (y1 > y0 && sameRow(y1 - 1)) --y1;
  }
  const bool same = y0 == y1;
  if (!same) {
    const SDL_Rect dst = FrameRect(scale_, w, h);
    const SDL_Rect band{0, y0, kScreenWidth, y1 - y0};
    SDL_UpdateTexture(texture_, &band, &pixels[size_t(y0) * W], kScreenWidth * 4);
    if (!refresh && softwareRenderer_ && dst.w % kScreenWidth == 0 && dst.h % kScreenHeight == 0) {
      // SDL's software renderer draws into the window's own pixels, which
      // keep the frame before: only the changed rows are drawn again.
      const int scale = dst.h / kScreenHeight;
      const SDL_Rect to{dst.x, dst.y + y0 * scale, dst.w, (y1 - y0) * scale};
      SDL_RenderCopy(renderer_, texture_, &band, &to);
    } else {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
      SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
    if (refresh) lastFrame_ = pixels;
    else std::memcpy(&lastFrame_[size_t(y0) * W], &pixels[size_t(y0) * W], size_t(y1 - y0) * W * 4);
    lastW_ = w;
    lastH_ = h;
    lastSent_ = now;
    ++framesSent_;
  }
  ++framesPresented_;
  WriteFrameCount(now);
  if (waitVBlank_ || same) PaceVBlank();
}

void SdlDisplay::PresentAgain(const Surface& backBuffer) {
  if (!CanDraw()) return;
  const uint32_t now = SDL_GetTicks();
  if (lastFrame_.size() != backBuffer.Pixels().size() || now - lastSent_ >= kResendMs) {
    Present(backBuffer);
    return;
  }
  ++framesPresented_;
  WriteFrameCount(now);
  PaceVBlank();
}

// With ZMX_FRAME_COUNT=FILE the frames presented and those sent to the
// window (a frame identical to the last one is not sent again) so far are
// written into FILE about once a second, for measuring the frame rate from
// outside.
void SdlDisplay::WriteFrameCount(uint32_t now) {
  if (frameCountPath_.empty() || now - lastCountWrite_ < 1000) return;
  lastCountWrite_ = now;
  const std::string part = frameCountPath_ + ".part";
  if (FILE* f = std::fopen(part.c_str(), "w")) {
    std::fprintf(f, "presented=%llu sent=%llu ms=%u\n", static_cast<unsigned long long>(framesPresented_),
                 static_cast<unsigned long long>(framesSent_), now);
    std::fclose(f);
    std::rename(part.c_str(), frameCountPath_.c_str());
  }
}

// Where the display does not wait for the vertical blank (a virtual X
// server, some compositors) the present returns at once; pace the loop at
// the refresh rate then.
void SdlDisplay::PaceVBlank() {
  int hz = 60;
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) hz = mode.refresh_rate;
  const uint64_t freq = SDL_GetPerformanceFrequency();
  const uint64_t period = freq / uint64_t(hz);
  const uint64_t wait = pacer_.WaitAfterPresent(SDL_GetPerformanceCounter(), period);
  // To the nearest millisecond: a wait cut short or drawn out is made up by
  // the next one.
  if (const uint64_t waitMs = (wait * 1000 + freq / 2) / freq; waitMs > 0) SDL_Delay(uint32_t(waitMs));
}

}  // namespace zmx
