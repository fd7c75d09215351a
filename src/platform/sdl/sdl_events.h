#pragma once
#include "platform/events.h"

namespace zmx {

class SdlDisplay;
class SdlInput;

// The window's message loop: key presses (the system's auto-repeat is left
// out: the game repeats held keys itself where it wants them), focus
// changes, the close request and the mouse (moves and button presses, in
// the picture's pixels through the display's scaling) go to the sink;
// joysticks and game controllers plugged in or pulled out go to the input
// devices.
class SdlEvents final : public IEventSource {
 public:
  // Without a display the mouse is not heard.
  explicit SdlEvents(SdlInput& input, SdlDisplay* display = nullptr) : input_(input), display_(display) {}
  void Pump(IEventSink& sink) override;

 private:
  SdlInput& input_;
  SdlDisplay* display_;
  // The picture pixel the pointer was last reported at.
  int mouseX_ = -1, mouseY_ = -1;
};

}  // namespace zmx
