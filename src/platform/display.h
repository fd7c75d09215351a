#pragma once
#include "platform/display_scaling.h"
#include "platform/quad_renderer.h"
#include "platform/surface.h"

namespace zmx {

struct DisplayOptions {
  bool fullscreen = false;
  bool waitVBlank = false;
  bool mode3d = false;
  ScaleMode scale = ScaleMode::Sharp;
};

// Shows the 640 x 480 back buffer in a window or full screen.
class IDisplay {
 public:
  virtual ~IDisplay() = default;
  // Opens (or re-opens) the window for the options. False when it cannot.
  virtual bool Open(const DisplayOptions& options) = 0;
  virtual void Close() = 0;
  // Goes to full screen (at the desktop's own resolution) or back to the
  // window, keeping everything else as it was opened.
  virtual void SetFullScreen(bool on) = 0;
  // False while the display cannot be drawn on (minimised, lost).
  virtual bool CanDraw() const = 0;
  // Presents the back buffer. With waitVBlank the call is paced at the
  // display's refresh rate.
  virtual void Present(const Surface& backBuffer) = 0;
  // Presents `backBuffer`, which holds the frame presented last, unchanged:
  // the caller vouches for that, so a display may skip comparing or sending
  // it again. Paced as Present is.
  virtual void PresentAgain(const Surface& backBuffer) { Present(backBuffer); }
  // The textured-quad device of the 3D presentation; null while the display
  // is not open for it (opened without mode3d, or it has none).
  virtual IQuadRenderer* QuadRenderer() { return nullptr; }
};

}  // namespace zmx
