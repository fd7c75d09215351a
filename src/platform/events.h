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
  // The mouse pointer moved to pixel (x, y) of the 640 x 480 picture
  // (0 <= x < 640, 0 <= y < 480); moves over the bars beside the picture
  // are not delivered.
  virtual void MouseMove(int x, int y) { (void)x, (void)y; }
  // A mouse button (1 left, 2 middle, 3 right) went down at pixel (x, y) of
  // the picture.
  virtual void MouseDown(int button, int x, int y) { (void)button, (void)x, (void)y; }
};

class IEventSource {
 public:
  virtual ~IEventSource() = default;
  // Delivers every pending window event to the sink and returns.
  virtual void Pump(IEventSink& sink) = 0;
};

}  // namespace zmx
