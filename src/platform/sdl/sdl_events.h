#pragma once
#include "platform/events.h"

namespace zmx {

class SdlInput;

// The window's message loop: key presses (with the system's auto-repeat),
// focus changes and the close request go to the sink; joysticks and game
// controllers plugged in or pulled out go to the input devices.
class SdlEvents final : public IEventSource {
 public:
  explicit SdlEvents(SdlInput& input) : input_(input) {}
  void Pump(IEventSink& sink) override;

 private:
  SdlInput& input_;
};

}  // namespace zmx
