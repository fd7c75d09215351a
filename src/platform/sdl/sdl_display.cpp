#include "platform/sdl/sdl_display.h"

#include <SDL.h>

#include <algorithm>

#include "platform/dx_draw.h"

namespace zmx {

SdlDisplay::~SdlDisplay() { Close(); }

void SdlDisplay::DestroyRenderer() {
  lastFrame_.clear();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
}

bool SdlDisplay::Open(const DisplayOptions& options) {
  if (!videoStarted_) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoStarted_ = true;
  }
  if (!window_) {
    // Start at the largest whole-number scale that leaves room on the desktop.
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
      scale = std::max(1, std::min((usable.w - 40) / kScreenWidth, (usable.h - 80) / kScreenHeight));
    window_ = SDL_CreateWindow("Zumbrix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kScreenWidth * scale, kScreenHeight * scale,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return false;
    SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);
  }
  DestroyRenderer();
  SDL_SetWindowFullscreen(window_, options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(options.fullscreen ? SDL_DISABLE : SDL_ENABLE);
  waitVBlank_ = options.waitVBlank;
  Uint32 flags = SDL_RENDERER_ACCELERATED;
  if (waitVBlank_) flags |= SDL_RENDERER_PRESENTVSYNC;
  renderer_ = SDL_CreateRenderer(window_, -1, flags);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return false;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                               kScreenWidth, kScreenHeight);
  if (!texture_) return false;
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  return true;
}

void SdlDisplay::Close() {
  DestroyRenderer();
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted_ = false;
}

bool SdlDisplay::CanDraw() const {
  return window_ && renderer_ && texture_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED);
}

void SdlDisplay::Present(const Surface& backBuffer) {
  if (!CanDraw() || backBuffer.Width() != kScreenWidth || backBuffer.Height() != kScreenHeight) return;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const std::vector<uint32_t>& pixels = backBuffer.Pixels();
  const uint32_t now = SDL_GetTicks();
  const bool same = w == lastW_ && h == lastH_ && pixels == lastFrame_ && now - lastSent_ < 250;
  if (!same) {
    SDL_UpdateTexture(texture_, nullptr, pixels.data(), kScreenWidth * 4);
    double scale = std::min(double(w) / kScreenWidth, double(h) / kScreenHeight);
    if (scale >= 1.0) scale = double(int(scale));
    SDL_Rect dst;
    dst.w = int(kScreenWidth * scale);
    dst.h = int(kScreenHeight * scale);
    dst.x = (w - dst.w) / 2;
    dst.y = (h - dst.h) / 2;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
    lastFrame_ = pixels;
    lastW_ = w;
    lastH_ = h;
    lastSent_ = now;
  }

  if (waitVBlank_ || same) {
    // Where the display does not wait for the vertical blank (a virtual X
    // server, some compositors) the present returns at once; pace the loop
    // at the refresh rate then.
    int hz = 60;
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) hz = mode.refresh_rate;
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t period = freq / uint64_t(hz);
    uint64_t now = SDL_GetPerformanceCounter();
    if (lastPresent_ != 0 && now - lastPresent_ < period) {
      const uint64_t waitMs = (period - (now - lastPresent_)) * 1000 / freq;
      if (waitMs > 0) SDL_Delay(uint32_t(waitMs));
      now = SDL_GetPerformanceCounter();
    }
    lastPresent_ = now;
  }
}

}  // namespace zmx
