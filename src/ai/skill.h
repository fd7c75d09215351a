#pragma once
// The three skills of a computer player, as numbers a person feels: how
// soon it reacts, how far ahead it reads danger, whether it sets off its
// remote bombs on purpose and lays traps.
#include <cstdint>

namespace zmx::ai {

enum class SkillLevel { Easy = 1, Normal = 2, Hard = 3 };

struct Skill {
  int32_t thinkMs;         // between two decisions; it walks on meanwhile
  int32_t noticeMs;        // another player's new bomb is seen this long after it was laid
  int32_t horizonMs;       // bursts of others' bombs further ahead than this are not read
  bool readsChains;        // knows that a flame sets off the bombs it reaches
  bool detonatesOnPurpose; // sets off its remote bombs when a rival is in reach
  bool laysTraps;          // bombs where a rival would find no way out
  int32_t marginMs;        // keeps this far from flames in time
  int bombPercent;         // chance to lay a bomb at a spot worth it, per decision
  int wanderPercent;       // chance that a decision wanders instead of following the plan
  int32_t remoteWaitMs;    // sets off a remote bomb at the latest this long after laying it
};

inline constexpr Skill SkillOf(SkillLevel level) {
  switch (level) {
    case SkillLevel::Easy: return {300, 500, 1200, false, false, false, 50, 45, 20, 2200};
    case SkillLevel::Normal: return {120, 160, 2400, true, true, false, 50, 80, 6, 2000};
    case SkillLevel::Hard: return {50, 34, 1 << 28, true, true, true, 70, 100, 0, 1600};
  }
  return {300, 500, 1200, false, false, false, 50, 45, 20, 2200};
}

}  // namespace zmx::ai
