/*
 * Keeps one brain per computer seat in a single static record and turns its choice into six forced
 * key states on each pass. DriveComputerPlayers fills one view for all seats, then makes, replaces
 * or drops brains as the seats and their levels require. SeedComputerPlayers clears the record, so
 * brains are made afresh on the next pass.
 */
#include "ai/computer_players.h"

#include <array>
#include <memory>

#include "ai/brain.h"
#include "ai/field_view.h"
#include "ai/seats.h"
#include "app/game_state.h"
#include "platform/input_state_set.h"

namespace zmx {

namespace {

struct Players {
  uint64_t seed = 0;
  uint64_t generation = 0;  // brains made so far, so each gets a seed of its own
  double stageStart = -1;
  std::array<std::unique_ptr<ai::Brain>, 5> brains;
  ai::FieldView view;
};

Players& State() {
  static Players players;
  return players;
}

// The keyboard state of place p's action a (1 up .. 6 detonate).
int ControlState(int place, int action) { return 9 + 6 * (place - 1) + action; }

}  // namespace

void SeedComputerPlayers(uint32_t seed) {
  Players& s = State();
  s.seed = (uint64_t(seed) << 32) ^ 0x5A3C96E1u;
  s.generation = 0;
  s.stageStart = -1;
  for (auto& b : s.brains) b.reset();
}

void DriveComputerPlayers(const TSpriteEngine& engine, InputStateSet& input) {
  if (!AnyComputerSeat()) return;
  Players& s = State();
  const bool newStage = StageStartTime != s.stageStart;
  s.stageStart = StageStartTime;
  ai::ReadField(engine, s.view);
  for (int p = 1; p <= 4; ++p) {
    std::unique_ptr<ai::Brain>& brain = s.brains[size_t(p)];
    if (!SeatIsComputer(p)) {
      brain.reset();
      continue;
    }
    const auto level = ai::SkillLevel(SeatSkill(p));
    if (!brain || brain->Level() != level) {
      ++s.generation;
      brain = std::make_unique<ai::Brain>(p, level, s.seed + s.generation * 0x9E3779B97F4A7C15ull + uint64_t(p));
    }
    if (newStage) brain->Forget();
    ai::Controls c;
    // Under an overlay the brain does not run, but the default controls still overwrite those of
    // the last pass.
    if (PlayOverlay == PlayOverlays::None) c = brain->Pass(s.view);
    const bool held[6] = {c.up, c.down, c.left, c.right, c.bomb, c.detonate};
    for (int a = 1; a <= 6; ++a) input.ForceState(ControlState(p, a), held[a - 1]);
  }
}

}  // namespace zmx
