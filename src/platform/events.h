#pragma once
#include <cstdint>

namespace zmx {

// What the message loop delivers to the form. Key codes are Windows
// virtual-key codes (platform/vk.h).
class IEventSink {
 public:
  virtual ~IEventSink() = default;
  virtual void KeyDown(uint16_t& key) = 0;
  virtual void KeyUp(uint16_t& key) = 0;
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  virtual void CloseRequested() = 0;
};

class IEventSource {
 public:
  virtual ~IEventSource() = default;
  // Delivers every pending window event to the sink and returns.
  virtual void Pump(IEventSink& sink) = 0;
};

}  // namespace zmx
