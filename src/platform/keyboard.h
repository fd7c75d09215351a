#pragma once
#include <cstdint>

namespace zmx {

struct JoystickState {
  bool present = false;
  int x = 0, y = 0, z = 0;  // -1000 .. 1000
  uint32_t buttons = 0;     // bit n: button n + 1
};

// Polled input: which virtual keys are down now, the asynchronous Alt
// state, and the first game controller or joystick.
class IInputDevices {
 public:
  virtual ~IInputDevices() = default;
  virtual bool KeyDown(int vk) const = 0;
  virtual bool AltDown() const = 0;
  virtual JoystickState Joystick() = 0;
  virtual bool HasFocus() const = 0;
};

}  // namespace zmx
