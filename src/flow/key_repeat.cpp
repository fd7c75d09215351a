#include "flow/key_repeat.h"

#include "app/game_state.h"
#include "app/main_form.h"
#include "platform/vk.h"

namespace zmx {

bool HeldRepeat::Acts(int held, uint32_t now) {
  if (held != held_) {
    held_ = held;
    next_ = now + kRepeatDelayMs;
    return held != 0;
  }
  if (held == 0 || int32_t(now - next_) < 0) return false;
  next_ += kRepeatIntervalMs;
  // After a stall the repeats go on at their pace instead of catching up.
  if (int32_t(now - next_) >= 0) next_ = now + kRepeatIntervalMs;
  return true;
}

namespace {

struct KeyRepeatState {
  uint32_t screen = 0;  // the screen mode the state belongs to
  HeldRepeat repeat;
  int lastHeld = 0;
  bool awaiting = false;  // the control set-up waited for a key at the last tick
  // A key pressed while the control set-up waited for a key was bound: it
  // repeats nothing until it is let go.
  int spent = 0;
};

KeyRepeatState& State() {
  static KeyRepeatState state;
  return state;
}

}  // namespace

void RepeatHeldKeys(TMainForm& form) {
  KeyRepeatState& s = State();
  static constexpr uint16_t kMoves[] = {vk::Up, vk::Down, vk::Left, vk::Right, vk::Back};
  const bool network = ScreenMode == ScreenModes::Network;
  int held = 0;
  if (form.P.input.HasFocus())
    for (const uint16_t k : kMoves)
      if ((!network || k == vk::Back) && form.P.input.KeyDown(k)) {
        held = k;
        break;
      }
  if (uint32_t(ScreenMode) != s.screen) {
    s = KeyRepeatState{};
    s.screen = uint32_t(ScreenMode);
  }
  if (held != s.lastHeld && s.awaiting) s.spent = held;
  s.lastHeld = held;
  s.awaiting = ScreenMode == ScreenModes::ControlSetup && AwaitingKey;
  if (held != s.spent) s.spent = 0;
  if (held == s.spent) held = 0;
  if (!s.repeat.Repeats(held, TickClock)) return;
  uint16_t key = uint16_t(held);
  form.FormKeyDown(key);
}

}  // namespace zmx
