#pragma once
// Drives a live game the way a person would: passes of the message loop,
// key taps, typed letters, menu picks, and bots at the players' keys while
// a stage is in play.
#include <functional>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "bot.h"
#include "platform/vk.h"
#include "replay_run.h"

namespace zmx::replay {

class Driver {
 public:
  explicit Driver(LiveGame& game) : g(game) {}

  void Step() {
    const bool inPlay = ScreenMode == ScreenModes::Play && StagePhase == StagePhases::Running &&
                        PlayOverlay == PlayOverlays::None && !Paused;
    for (bot::PlayerBot& b : bots) {
      if (inPlay && botsOn) b.Drive(g.Input(), g.Now());
      else b.ReleaseAll(g.Input());
    }
    if (beforePass) beforePass();
    if (!g.Pass()) closed = true;
    if (afterPass) afterPass();
  }
  void Run(uint32_t ms) {
    const uint32_t end = g.Now() + ms;
    while (!closed && int32_t(g.Now() - end) < 0) Step();
  }
  bool RunUntil(const std::function<bool()>& done, uint32_t maxMs) {
    const uint32_t end = g.Now() + maxMs;
    while (!closed && !done()) {
      if (int32_t(g.Now() - end) >= 0) return false;
      Step();
    }
    return done();
  }
  void Tap(int key, uint32_t holdMs = 60) {
    g.Input().Press(key);
    Run(holdMs);
    g.Input().Release(key);
    Run(60);
  }
  // Types letters with the bots' hands off the keys (their key presses
  // would break a cheat code).
  void Type(const std::string& letters) {
    const bool on = botsOn;
    botsOn = false;
    Run(20);
    for (char c : letters) Tap(c, 30);
    botsOn = on;
  }
  // Picks item `n` (from 1) of the menu page shown.
  void Pick(int n) {
    for (int i = 0; i < 6; ++i) Tap(vk::Up);
    for (int i = 1; i < n; ++i) Tap(vk::Down);
    Tap(vk::Return);
    Run(300);
  }
  bool InPlay() const { return ScreenMode == ScreenModes::Play && StagePhase == StagePhases::Running; }
  bool WaitForPlay() { return RunUntil([this] { return InPlay(); }, 15000); }
  void AddBots(int players, uint32_t seed, bot::Style style = {}) {
    for (bot::PlayerBot& b : bots) b.ReleaseAll(g.Input());
    bots.clear();
    for (int p = 1; p <= players; ++p) bots.emplace_back(p, seed + uint32_t(p) * 7919u, style);
    botsOn = true;
  }
  // Types the cheat that moves on to the next stage and waits for it.
  bool SkipStage() {
    const int32_t from = StageNumber;
    Type("BRISKOLT");
    return RunUntil([&] { return StageNumber != from && InPlay(); }, 15000);
  }

  LiveGame& g;
  // Called before and after every pass (the soak's checks).
  std::function<void()> beforePass, afterPass;
  std::vector<bot::PlayerBot> bots;
  bool botsOn = false;
  bool closed = false;
};

}  // namespace zmx::replay
