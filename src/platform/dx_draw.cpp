/*
 * Wraps opening and closing the display in optional handlers. Initialize finalizes first, so a
 * repeated call lets handlers release their surfaces before the display is reopened.
 */
#include "platform/dx_draw.h"

namespace zmx {

namespace {
void Raise(const std::function<void()>& f) {
  if (f) f();
}
}  // namespace

bool TDXDraw::Initialize() {
  Finalize();
  Raise(OnInitializing);
  DisplayOptions o;
  o.fullscreen = FullScreen;
  o.waitVBlank = WaitVBlank;
  o.mode3d = Use3D;
  // After a failure initialized_ stays false, so Flip and Finalize do nothing.
  if (!display_.Open(o)) return false;
  initialized_ = true;
  backBuffer_.Resize(kScreenWidth, kScreenHeight);
  Raise(OnInitializeSurface);
  Raise(OnInitialize);
  Raise(OnRestoreSurface);
  return true;
}

void TDXDraw::Finalize() {
  if (!initialized_) return;
  Raise(OnFinalizeSurface);
  Raise(OnFinalize);
  initialized_ = false;
}

void TDXDraw::Flip() {
  if (initialized_) display_.Present(backBuffer_);
}

}  // namespace zmx
