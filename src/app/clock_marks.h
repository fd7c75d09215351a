#pragma once
// Comparisons of moments on the 32-bit millisecond counters (TickClock,
// GameClock). The counters wrap after about 49.7 days, and a moment may be
// kept in a signed 32- or 64-bit field, so every comparison takes the
// difference modulo 2^32 as a signed 32-bit number. That is right at any
// counter value, whenever the two moments lie less than 2^31 ms (24.8 days)
// apart.
#include <cstdint>

namespace zmx {

// Milliseconds from `moment` to `now` (negative while it lies ahead).
inline int32_t MsSince(uint32_t now, int64_t moment) { return int32_t(now - uint32_t(uint64_t(moment))); }

// A mark to wait for, where 0 stands for "none set": a mark of 0 counts as
// passed at any counter value (a real mark that happens to fall on 0 is
// then passed a little early, once in 49.7 days).
inline bool MarkPassed(uint32_t now, int64_t mark) { return mark == 0 || MsSince(now, mark) > 0; }
inline bool MarkReached(uint32_t now, int64_t mark) { return mark == 0 || MsSince(now, mark) >= 0; }
// The mark for the moment t: 1 ms later when t falls on 0, so that a set
// mark never reads as "none set" (which would make it due at once, again and
// again, while the counter stands on 0).
inline uint32_t MarkAt(uint32_t t) { return t != 0 ? t : 1; }

}  // namespace zmx
