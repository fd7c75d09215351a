/*
 * Turns raw keys and controller readings into input states and player actions. Update reads the
 * devices into separate keyboard and controller sets, masks what is suppressed, and joins the
 * rest. ClearStatesFrom and HoldOffKey set the suppression that a later Update lifts once it reads
 * a release.
 */
#include "platform/input_state_set.h"

namespace zmx {

bool PadBindingHeld(const JoystickState& j, int binding) {
  if (!j.present) return false;
  // Button 1 is bit 0 and button 32 is bit 31.
  if (binding >= 1 && binding <= kPadButtonCount) return (j.buttons >> (binding - 1)) & 1u;
  switch (binding) {
    // Up is negative y. The comparison is strict: -50 is not held, -51 is.
    case kPadUp: return j.y < -InputStateSet::kDeadZone;
    case kPadDown: return j.y > InputStateSet::kDeadZone;
    case kPadLeft: return j.x < -InputStateSet::kDeadZone;
    case kPadRight: return j.x > InputStateSet::kDeadZone;
    default: return false;
  }
}

InputStateSet::InputStateSet() {
  PadBindings.fill(kDefaultPadBindings);
  // The key slots the menus and the play overlays use.
  Keys[0] = {75, 38, 104};
  Keys[1] = {74, 40, 98};
  Keys[2] = {72, 37, 100};
  Keys[3] = {76, 39, 102};
  Keys[4] = {90, 32, 0};
  Keys[5] = {88, 13, 0};
  Keys[12] = {113, 0, 0};
}

void InputStateSet::Update(IInputDevices& devices) {
  // Without the focus everything keeps its last value, suppression included.
  if (!devices.HasFocus()) return;
  for (int s = 0; s < kInputStateCount; ++s) {
    bool down = false;
    for (int k : Keys[size_t(s)])
      if (k > 0 && devices.KeyDown(k)) down = true;
    keyboard_[size_t(s)] = down;
  }
  // Cleared first because the loop joins the four places with "or"; a released stick would
  // otherwise stay on.
  joystick_.reset();
  for (int place = 0; place < kPadPlaces; ++place) {
    const size_t i = size_t(place);
    const zmx::JoystickState j = devices.Pad(place);
    pads_[i] = j;
    joystick_[0] = joystick_[0] || PadBindingHeld(j, kPadUp);
    joystick_[1] = joystick_[1] || PadBindingHeld(j, kPadDown);
    joystick_[2] = joystick_[2] || PadBindingHeld(j, kPadLeft);
    joystick_[3] = joystick_[3] || PadBindingHeld(j, kPadRight);
    joystick_[4] = joystick_[4] || PadBindingHeld(j, 1);
    padActions_[i].reset();
    for (int a = 0; a < kPadActions; ++a) padActions_[i][size_t(a)] = PadBindingHeld(j, PadBindings[i][size_t(a)]);
    // The whole place is held off until none of its actions is held, so one held button also masks
    // the others.
    if (padSuppressed_[i]) {
      if (padActions_[i].any()) padActions_[i].reset();
      else padSuppressed_[i] = false;
    }
  }
  // Held after a clear: reads off and stays suppressed. Released: the suppression ends. Pressed
  // again: reads on. Keyboard and controller must both be released.
  for (int s = 0; s < kInputStateCount; ++s) {
    const size_t i = size_t(s);
    if (!suppressed_[i]) continue;
    if (keyboard_[i] || joystick_[i]) keyboard_[i] = joystick_[i] = false;
    else suppressed_[i] = false;
  }
  states_ = keyboard_ | joystick_;
}

// A negative `first` counts as 0. The players' actions are cleared in all places, whatever `first`
// is.
void InputStateSet::ClearStatesFrom(int first) {
  for (int s = first < 0 ? 0 : first; s < kInputStateCount; ++s) {
    states_[size_t(s)] = keyboard_[size_t(s)] = joystick_[size_t(s)] = false;
    suppressed_[size_t(s)] = true;
  }
  for (size_t place = 0; place < size_t(kPadPlaces); ++place) {
    padActions_[place].reset();
    padSuppressed_[place] = true;
  }
}

void InputStateSet::HoldOffKey(int key) {
  // 0 marks an empty key slot, so letting it through would hold off states that have nothing to do
  // with the key.
  if (key <= 0) return;
  for (int s = 0; s < kInputStateCount; ++s) {
    bool fed = false;
    for (int k : Keys[size_t(s)]) fed = fed || k == key;
    if (!fed) continue;
    states_[size_t(s)] = keyboard_[size_t(s)] = false;
    // Suppression covers the whole state: another key or a controller feeding it is masked too at
    // the next Update.
    suppressed_[size_t(s)] = true;
  }
}

bool InputStateSet::PadAction(int place, int action) const {
  if (place < 0 || place >= kPadPlaces || action < 1 || action > kPadActions) return false;
  return padActions_[size_t(place)][size_t(action - 1)];
}

const zmx::JoystickState& InputStateSet::Pad(int place) const {
  // Static, so the returned reference stays valid for a place out of range.
  static const zmx::JoystickState kNone{};
  return place >= 0 && place < kPadPlaces ? pads_[size_t(place)] : kNone;
}

// Lasts until the next Update with the focus, which works the state out from the devices again.
void InputStateSet::ForceState(int s, bool on) {
  if (s < 0 || s >= kInputStateCount) return;
  states_[size_t(s)] = on;
  keyboard_[size_t(s)] = on;
  suppressed_[size_t(s)] = false;
}

}  // namespace zmx
