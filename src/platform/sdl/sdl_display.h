#pragma once
#include <cstdint>
#include <vector>

#include "platform/display.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace zmx {

// One resizable window titled "Zumbrix"; the 640 x 480 picture is scaled
// into it keeping its aspect ratio, by whole numbers when the window allows.
class SdlDisplay final : public IDisplay {
 public:
  ~SdlDisplay() override;
  bool Open(const DisplayOptions& options) override;
  void Close() override;
  bool CanDraw() const override;
  void Present(const Surface& backBuffer) override;
  SDL_Window* Window() const { return window_; }

 private:
  void DestroyRenderer();
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool videoStarted_ = false;
  bool waitVBlank_ = false;
  uint64_t lastPresent_ = 0;  // performance counter
  // The frame last shown, its output size and when it was sent: a frame
  // identical to it is not sent again (the loop is still paced), except
  // now and then so that an uncovered window is repainted.
  std::vector<uint32_t> lastFrame_;
  int lastW_ = 0, lastH_ = 0;
  uint32_t lastSent_ = 0;
};

}  // namespace zmx
