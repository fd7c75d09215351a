#pragma once
#include <cstdint>
#include <string>

namespace zmx {

struct JoystickState {
  bool present = false;
  int x = 0, y = 0, z = 0;  // -1000 .. 1000
  uint32_t buttons = 0;     // bit n: button n + 1
};

// Polled input: which virtual keys are down now, the asynchronous Alt
// state, and the game controllers or joysticks of the four places (players
// 1 to 4); Joystick() is place 0's.
class IInputDevices {
 public:
  virtual ~IInputDevices() = default;
  virtual bool KeyDown(int vk) const = 0;
  virtual bool AltDown() const = 0;
  virtual JoystickState Joystick() = 0;
  virtual bool HasFocus() const = 0;
  // The device playing in `place` (0 to 3); not present when none does.
  virtual JoystickState Pad(int place) { return place == 0 ? Joystick() : JoystickState{}; }
  // A name for people of the device in `place`; empty when none plays there.
  virtual std::string PadName(int /*place*/) const { return {}; }
  // The devices of the two places swap (one of them may be empty).
  virtual void SwapPads(int /*a*/, int /*b*/) {}
  // Shakes the device in `place` for `ms` milliseconds, `strength` 0 to
  // 65535, where it can.
  virtual void Rumble(int /*place*/, uint16_t /*strength*/, uint32_t /*ms*/) {}
  // The text on the system clipboard, for pasting; empty when there is none
  // or it cannot be read. Recordings do not keep it: while one is made or
  // played this stays empty.
  virtual std::string ClipboardText() const { return {}; }
};

}  // namespace zmx
