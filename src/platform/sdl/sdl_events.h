#pragma once
#include "platform/events.h"

namespace zmx {

// The window's message loop: key presses (with the system's auto-repeat),
// focus changes and the close request.
class SdlEvents final : public IEventSource {
 public:
  void Pump(IEventSink& sink) override;
};

}  // namespace zmx
