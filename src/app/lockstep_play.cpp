#include "app/lockstep_play.h"

#include "ai/computer_players.h"
#include "ai/seats.h"
#include "app/game_state.h"
#include "app/main_form.h"
#include "app/random.h"
#include "app/replay.h"
#include "app/screen_modes.h"
#include "app/settings.h"
#include "flow/screens.h"
#include "world/player.h"
#include "world/player_state.h"
#include "world/playfield.h"
#include "world/stage_build.h"

namespace zmx {

namespace {

// The input state of place p's action a (1 up .. 6 detonate).
int ControlState(int place, int action) { return 9 + 6 * (place - 1) + action; }

// Most steps one tick runs to catch up after a wait.
constexpr uint32_t kCatchUpSteps = 4;

// A match's game kind becomes GameKind as it is.
static_assert(net::kStoryMatch == GameKinds::Story && net::kBattleMatch == GameKinds::Battle);

}  // namespace

void LockstepPlay::SetUpGame(const net::MatchSettings& s) {
  settings_ = s;
  playing_ = true;
  stepClock_ = kStepClockStart;
  stepSixteenths_ = 0;
  GameKind = s.gameKind;
  PlayerCount = int32_t(s.seats.size());
  Randomize(s.seed);
  SeedComputerPlayers(s.seed);
  PowersInitialised = false;
  Score = 0;
  Lives = 3 * PlayerCount;
  PlayOverlay = PlayOverlays::None;
  RoundsWon.fill(0);
  Frags.fill(0);
  EnemyFrags.fill(0);
  CheatProgress[0] = CheatProgress[1] = 0;
  KillAllRequest = NextStageRequest = false;
  StageNumber = s.stage;
  WorldNumber = GameKind == GameKinds::Story ? (StageNumber - 1) / kStoryStagesPerWorld + 1
                                             : (StageNumber - 1) / kBattleArenasPerWorld + 1;
  for (int p = 1; p <= 4; ++p) CarriedFlameLength[size_t(p)] = CarriedMaxBombs[size_t(p)] = 1;
  TickClock = GameClock = stepClock_;
  if (MainForm) OpenScreenMode(ScreenModes::Play);
}

void LockstepPlay::ReapplySettings(TMainForm& form) const {
  const net::MatchSettings& s = settings_;
  num_of_wins = s.wins;
  difficulty = s.difficulty;
  for (size_t p = 1; p <= 4; ++p) {
    PlaceKinds[p] = PlaceKind::Keys;
    if (p <= s.seats.size() && s.seats[p - 1].machine == net::kComputerSeat) PlaceKinds[p] = PlaceKind(s.seats[p - 1].skill);
  }
  // Every place is steered by the steps alone.
  for (int p = 1; p <= 4; ++p)
    for (int a = 1; a <= 6; ++a) form.Input.Keys[size_t(ControlState(p, a))][0] = 0;
  form.Input.PadBindings.fill(PadActionBindings{});
}

void LockstepPlay::RunSteps(TMainForm& form, uint32_t nowMs) {
  if (!playing_ || finished_) return;
  if (!paceStarted_) {
    paceStarted_ = true;
    paceStart_ = nowMs;
    paceSteps_ = 0;
  }
  // One step is due every 267/16 ms of the tick clock; after a wait (a
  // new round, a late machine) at most a few are caught up, the rest let go.
  const uint64_t due = uint64_t(uint32_t(nowMs - paceStart_)) * 16 / net::kStepSixteenthsMs;
  if (due > paceSteps_ + kCatchUpSteps) paceSteps_ = uint32_t(due - kCatchUpSteps);
  for (uint32_t n = 0; n < kCatchUpSteps && paceSteps_ < due; ++n) {
    if (ScreenMode != ScreenModes::Play || StagePhase != StagePhases::Running ||
        PendingScreenMode != ScreenModes::None || finished_)
      break;
    const std::optional<net::StepInput> in = source_.NextStep(form);
    if (!in) break;
    ++paceSteps_;
    PlayStep(*in, form);
  }
  source_.StepsDone();
}

void LockstepPlay::PlayStep(const net::StepInput& in, TMainForm& form) {
  for (int p : in.placesLeaving) placesGone_.push_back(p);
  if (in.paused != Paused) {
    Paused = PausedByKey = in.paused;
    PauseStart = TickClock;
  }
  if (!in.paused) {
    stepSixteenths_ += net::kStepSixteenthsMs;
    stepClock_ += stepSixteenths_ / 16;
    stepSixteenths_ %= 16;
    TickClock = GameClock = stepClock_;
    // The players of machines that left are out of the round.
    for (int p : placesGone_)
      if (p <= PlayerCount && PlayerSprites[size_t(p)] && PlayerAlive[size_t(p)]) PlayerSprites[size_t(p)]->LeaveMatch();
    for (int p = 1; p <= PlayerCount && p <= 4; ++p) {
      if (SeatIsComputer(p)) continue;
      for (int a = 1; a <= 6; ++a) form.Input.ForceState(ControlState(p, a), (in.controls[size_t(p)] >> (a - 1)) & 1);
    }
    DriveComputerPlayers(form.SpriteEngine, form.Input);
    form.SpriteEngine.Move(16);
    form.SpriteEngine.FreeKilledSprites();
    if (StagePhase == StagePhases::Running) StageStep();
  }
  ++stepsPlayed_;
  if (disturbAfterStep && *disturbAfterStep == in.step) Random(2);
  if ((in.step + 1) % net::kChecksumEvery == 0) {
    const uint32_t sum = PlayStateChecksum();
    checksums_.push_back(sum);
    source_.Checkpoint(in.step + 1, sum);
  }
  // Results or game over: the match is decided.
  if (PlayOverlay == PlayOverlays::GameOver || PlayOverlay == PlayOverlays::BattleResultsUnranked ||
      PlayOverlay == PlayOverlays::BattleResults)
    finished_ = true;
}

}  // namespace zmx
