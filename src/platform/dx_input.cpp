/*
 * Turns key slots and one joystick into combined states. Clearing also marks states as suppressed,
 * and Update lifts that mark once it reads them released.
 */
#include "platform/dx_input.h"

namespace zmx {

TDXInput::TDXInput() {
  // The key slots the menus and the play overlays use.
  Keys[0] = {75, 38, 104};
  Keys[1] = {74, 40, 98};
  Keys[2] = {72, 37, 100};
  Keys[3] = {76, 39, 102};
  Keys[4] = {90, 32, 0};
  Keys[5] = {88, 13, 0};
  Keys[12] = {113, 0, 0};
}

void TDXInput::Update(IInputDevices& devices) {
  // Without focus the states keep their last values; they are not released.
  if (!devices.HasFocus()) return;
  for (int s = 0; s < kInputStateCount; ++s) {
    bool down = false;
    for (int k : Keys[size_t(s)])
      if (k > 0 && devices.KeyDown(k)) down = true;
    keyboard_[size_t(s)] = down;
  }
  joystick_.reset();
  const zmx::JoystickState j = devices.Joystick();
  if (j.present) {
    // The comparison is strict, so a deflection of exactly 50 still counts as centred.
    joystick_[0] = j.y < -kDeadZone;
    joystick_[1] = j.y > kDeadZone;
    joystick_[2] = j.x < -kDeadZone;
    joystick_[3] = j.x > kDeadZone;
    for (int b = 0; b < 32; ++b) joystick_[size_t(4 + b)] = (j.buttons >> b) & 1u;
  }
  for (int s = 0; s < kInputStateCount; ++s) {
    const size_t i = size_t(s);
    if (!suppressed_[i]) continue;
    // Suppression belongs to the state, not the key: holding another key of the same state keeps
    // it off.
    if (keyboard_[i] || joystick_[i]) keyboard_[i] = joystick_[i] = false;
    else suppressed_[i] = false;
  }
  states_ = keyboard_ | joystick_;
}

void TDXInput::ClearStatesFrom(int first) {
  for (int s = first < 0 ? 0 : first; s < kInputStateCount; ++s) {
    states_[size_t(s)] = keyboard_[size_t(s)] = joystick_[size_t(s)] = false;
    suppressed_[size_t(s)] = true;
  }
}

void TDXInput::ForceState(int s, bool on) {
  if (s < 0 || s >= kInputStateCount) return;
  states_[size_t(s)] = on;
  keyboard_[size_t(s)] = on;
  // Otherwise the next Update would blank the state if its key were held.
  suppressed_[size_t(s)] = false;
}

}  // namespace zmx
