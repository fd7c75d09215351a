#pragma once
// The game's display: a 640 x 480 back buffer shown through the platform's
// display. Initialize raises the form's set-up events in a fixed order
// (OnInitializing, OnInitializeSurface, OnInitialize, OnRestoreSurface).
#include <functional>

#include "platform/display.h"
#include "platform/surface.h"

namespace zmx {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

class GameDisplay {
 public:
  explicit GameDisplay(IDisplay& display) : display_(display) {}

  // How the display is opened: full screen, waiting for the vertical blank,
  // 3D, how the picture is scaled.
  bool FullScreen = false;
  bool WaitVBlank = false;
  bool Use3D = false;
  ScaleMode Scale = ScaleMode::Sharp;

  // Raised by Initialize in this order, then OnFinalize(Surface) by Finalize.
  std::function<void()> OnInitializing, OnInitializeSurface, OnInitialize, OnRestoreSurface;
  std::function<void()> OnFinalizeSurface, OnFinalize;

  // False when the platform display could not be opened.
  bool Initialize();
  void Finalize();
  bool Initialized() const { return initialized_; }
  bool CanDraw() const { return initialized_ && display_.CanDraw(); }
  void Flip();
  // Goes to full screen or back to the window without opening the display
  // anew (the back buffer and the 3D device stay as they are).
  void SetFullScreen(bool on);

  Surface& BackBuffer() { return backBuffer_; }

 private:
  IDisplay& display_;
  bool initialized_ = false;
  Surface backBuffer_{kScreenWidth, kScreenHeight};
};

}  // namespace zmx
