/*
 * Merges shake requests into one pending kind per player.
 */
#include "world/rumble_requests.h"

namespace zmx {

std::array<RumbleKind, 5> RumbleRequests{};

void RequestRumble(int32_t p, RumbleKind kind) {
  if (p < 1 || p > 4) return;
  RumbleKind& r = RumbleRequests[size_t(p)];
  // Relies on RumbleKind listing weaker kinds first.
  if (uint8_t(kind) > uint8_t(r)) r = kind;
}

}  // namespace zmx
