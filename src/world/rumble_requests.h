#pragma once
// Shakes asked for by the players' sprites, carried out by the frame loop
// on the controller of the player's place (when rumble is on).
#include <array>
#include <cstddef>
#include <cstdint>

namespace zmx {

enum class RumbleKind : uint8_t { None, FlameOnCell, Death };
inline constexpr uint32_t kRumbleFlameMs = 120, kRumbleDeathMs = 600;
inline constexpr uint16_t kRumbleFlameStrength = 0x6000, kRumbleDeathStrength = 0xFFFF;

// Index 1 to 4 by player; 0 unused. The strongest request of a step wins.
extern std::array<RumbleKind, 5> RumbleRequests;

// Asks for a shake of player p (1 to 4).
void RequestRumble(int32_t p, RumbleKind kind);

}  // namespace zmx
