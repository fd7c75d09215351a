#pragma once
// The input device set: 36 input states (0 up, 1 down, 2 left, 3 right,
// 4..35 buttons 1..32), each with three key slots, combined from the
// keyboard and the first joystick. States change only when Update reads
// the devices.
#include <array>
#include <bitset>
#include <cstdint>

#include "platform/keyboard.h"

namespace zmx {

inline constexpr int kInputStateCount = 36;

class TDXInput {
 public:
  TDXInput();

  // Key slots of the keyboard's states; 0 = no key.
  std::array<std::array<int, 3>, kInputStateCount> Keys{};

  // Reads the keyboard and the joystick (only while the window has the
  // focus) into the combined, keyboard and joystick states.
  void Update(IInputDevices& devices);
  bool State(int s) const { return s >= 0 && s < kInputStateCount && states_[size_t(s)]; }
  bool KeyboardState(int s) const { return s >= 0 && s < kInputStateCount && keyboard_[size_t(s)]; }
  bool JoystickState(int s) const { return s >= 0 && s < kInputStateCount && joystick_[size_t(s)]; }
  // Forgets held states from `first` on (used when a screen mode opens). A
  // state forgotten while its key or button is held stays off until it has
  // been read released once, so a press acts in one screen only.
  void ClearStatesFrom(int first);
  // Sets a state directly (tests and replays).
  void ForceState(int s, bool on);

  static constexpr int kDeadZone = 50;  // of a range of 1000

 private:
  std::bitset<kInputStateCount> states_, keyboard_, joystick_, suppressed_;
};

}  // namespace zmx
