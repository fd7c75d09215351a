#pragma once
// A player bot for recorded sessions and the soak: it reads the playfield
// and drives a player's keys through the headless input, the way a person
// at the keyboard would. It has its own random source, so its choices never
// disturb the game's.
#include <array>
#include <cstdint>

#include "platform/headless/headless_platform.h"

namespace zmx::bot {

struct Style {
  bool layBombs = true;
  bool seekExit = true;   // walk into the open exit, and bomb towards a hidden one
  bool fleeFlames = true; // keep out of lying bombs' reach
  int bombPercent = 35;   // chance of a bomb at a good spot, per decision
  int wanderPercent = 15; // chance of a random step instead of the plan
  bool idle = false;      // stands still but for fleeing and walking into the open exit
};

class PlayerBot {
 public:
  PlayerBot(int player, uint32_t seed, Style style = {}) : player_(player), rand_(seed | 1u), style_(style) {}
  // One pass of the message loop: presses or releases the player's keys.
  void Drive(HeadlessInput& input, uint32_t now);
  // Lets every key go (on leaving play).
  void ReleaseAll(HeadlessInput& input);
  Style& GetStyle() { return style_; }

 private:
  uint32_t Next(uint32_t n);
  void Hold(HeadlessInput& input, int action);  // 1..4, 0 none
  void Decide(HeadlessInput& input, uint32_t now);

  int player_;
  uint32_t rand_;
  Style style_;
  int held_ = 0;            // direction action held, 0 none
  int targetCol_ = -1, targetRow_ = -1;
  uint32_t stepStarted_ = 0;
  uint32_t bombUntil_ = 0;  // the bomb key is held until then
  bool bombHeld_ = false;
  bool waitBomb_ = false;
};

// Cells a lying bomb or a flame reaches now; rebuilt for every pass.
using DangerMap = std::array<uint8_t, 19 * 15>;
DangerMap ComputeDanger();

}  // namespace zmx::bot
