#pragma once
// Held keys that act again: once when pressed, then after kRepeatDelayMs
// every kRepeatIntervalMs for as long as they stay held. The game makes the
// repeats itself from the held state on its own tick clock, so they come
// alike on every machine and in a recorded session played back.
#include <cstdint>

namespace zmx {

class TMainForm;

inline constexpr uint32_t kRepeatDelayMs = 400;
inline constexpr uint32_t kRepeatIntervalMs = 100;

class HeldRepeat {
 public:
  // `held` is the input held at tick-clock time `now` (0: none). True when it
  // acts now: the moment it is first seen held, and each repeat after.
  bool Acts(int held, uint32_t now);
  // True at the repeats only (where the press itself acted elsewhere).
  bool Repeats(int held, uint32_t now) {
    const bool fresh = held != held_;
    return Acts(held, now) && !fresh;
  }

 private:
  int held_ = 0;
  uint32_t next_ = 0;
};

// The screens that act on key presses (control set-up, password screen,
// the network screen's address) get the arrows and Backspace pressed again
// while they are held. Once a tick.
void RepeatHeldKeys(TMainForm& form);

}  // namespace zmx
