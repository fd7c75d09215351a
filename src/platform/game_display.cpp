/*
 * Opens the platform display, raises the form's events around that, and passes finished frames on.
 */
#include "platform/game_display.h"

namespace zmx {

namespace {
void Raise(const std::function<void()>& f) {
  if (f) f();
}
}  // namespace

bool GameDisplay::Initialize() {
  // Lets a second Initialize release what the first set up; does nothing the first time.
  Finalize();
  Raise(OnInitializing);
  DisplayOptions o;
  o.fullscreen = FullScreen;
  o.waitVBlank = WaitVBlank;
  o.mode3d = Use3D;
  o.scale = Scale;
  if (!display_.Open(o)) return false;
  // Set before the events, so that handlers can already draw and flip.
  initialized_ = true;
  backBuffer_.Resize(kScreenWidth, kScreenHeight);
  Raise(OnInitializeSurface);
  Raise(OnInitialize);
  Raise(OnRestoreSurface);
  return true;
}

void GameDisplay::Finalize() {
  if (!initialized_) return;
  Raise(OnFinalizeSurface);
  Raise(OnFinalize);
  initialized_ = false;
}

void GameDisplay::SetFullScreen(bool on) {
  FullScreen = on;
  if (initialized_) display_.SetFullScreen(on);
}

void GameDisplay::Flip() {
  if (initialized_) display_.Present(backBuffer_);
}

}  // namespace zmx
