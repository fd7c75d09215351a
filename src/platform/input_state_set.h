#pragma once
// The input device set: 36 input states (0 up, 1 down, 2 left, 3 right,
// 4..35 buttons 1..32), each with three key slots, combined from the
// keyboard and the controllers, and the players' controller actions. States
// change only when Update reads the devices.
//
// The controllers of all four places steer the menus: any stick or d-pad
// sets states 0 to 3, any first button (A) state 4. Player p's six actions
// (up, down, left, right, bomb, detonate) come from the controller in place
// p - 1 through PadBindings.
#include <array>
#include <bitset>
#include <cstdint>

#include "platform/controller_list.h"
#include "platform/keyboard.h"

namespace zmx {

inline constexpr int kInputStateCount = 36;
inline constexpr int kPadActions = 6;

// What a controller binding names: 0 nothing, 1 to 32 button 1 to 32 (bit
// n - 1 of JoystickState::buttons; for game controllers A, B, X, Y, Back,
// Guide, Start, left stick, right stick, left and right shoulder, in that
// order), 33 to 36 the stick or d-pad pushed up, down, left, right.
inline constexpr int kPadButtonCount = 32;
inline constexpr int kPadUp = 33, kPadDown = 34, kPadLeft = 35, kPadRight = 36;
inline constexpr int kPadBindingMax = kPadRight;
using PadActionBindings = std::array<int, kPadActions>;
inline constexpr PadActionBindings kDefaultPadBindings = {kPadUp, kPadDown, kPadLeft, kPadRight, 1, 2};

// Whether `binding` is held in `j` (a direction beyond the dead zone).
bool PadBindingHeld(const JoystickState& j, int binding);

class InputStateSet {
 public:
  InputStateSet();

  // Key slots of the keyboard's states; 0 = no key.
  std::array<std::array<int, 3>, kInputStateCount> Keys{};

  // Reads the keyboard and the joystick (only while the window has the
  // focus) into the combined, keyboard and joystick states.
  void Update(IInputDevices& devices);
  bool State(int s) const { return s >= 0 && s < kInputStateCount && states_[size_t(s)]; }
  bool KeyboardState(int s) const { return s >= 0 && s < kInputStateCount && keyboard_[size_t(s)]; }
  bool JoystickState(int s) const { return s >= 0 && s < kInputStateCount && joystick_[size_t(s)]; }

  // Controller bindings of the players' actions, one row per place.
  std::array<PadActionBindings, kPadPlaces> PadBindings;
  // Player (place + 1)'s action 1 to 6 is held on their controller.
  bool PadAction(int place, int action) const;
  // What the device in `place` read at the last Update.
  const zmx::JoystickState& Pad(int place) const;
  // Forgets held states from `first` on (used when a screen mode opens). A
  // state forgotten while its key or button is held stays off until it has
  // been read released once, so a press acts in one screen only.
  void ClearStatesFrom(int first);
  // Every state that `key` feeds reads as off from now on until it has been
  // read released once (a key taken for something else, such as Enter of
  // Alt+Enter).
  void HoldOffKey(int key);
  // Sets a state directly (tests and replays).
  void ForceState(int s, bool on);

  static constexpr int kDeadZone = 50;  // of a range of 1000

 private:
  std::bitset<kInputStateCount> states_, keyboard_, joystick_, suppressed_;
  std::array<zmx::JoystickState, kPadPlaces> pads_{};
  std::array<std::bitset<kPadActions>, kPadPlaces> padActions_{};
  std::array<bool, kPadPlaces> padSuppressed_{};
};

}  // namespace zmx
