// The stage step: the referee of play.
#include "flow/stage_flow.h"

#include <cmath>

#include "app/clock_marks.h"
#include "app/game_state.h"
#include "app/main_form.h"
#include "flow/screens.h"
#include "world/enemy.h"
#include "world/player_state.h"
#include "world/playfield.h"
#include "world/stage_build.h"
#include "world/walls.h"

namespace zmx {

namespace {

// Milliseconds of game time since the build; unsigned difference, so a
// wrap of the tick counter changes nothing.
int64_t SinceBuild() { return int32_t(GameClock - uint32_t(int64_t(StageStartTime))); }

// An enemy lives while its slot is filled and its DeathTime is 0; an emptied slot counts as dead.
bool SomeEnemyLives() {
  for (int i = 1; i <= EnemySlotCount && i <= kEnemySlots; ++i)
    if (Enemies[size_t(i)] && Enemies[size_t(i)]->DeathTime == 0) return true;
  return false;
}

bool AnyRemoteBombLeft() {
  for (size_t p = 1; p <= 4; ++p)
    for (auto slot : RemoteBombSlots[p])
      if (slot) return true;
  return false;
}

// Only prepares the change: the phase is set to Building, and the next StageStep does the
// building. Flame length and bomb count are put aside first for the stage to come.
void NextStage() {
  NextStageRequest = false;
  ++StageNumber;
  for (int p = 1; p <= PlayerCount && p <= 4; ++p) {
    CarriedFlameLength[size_t(p)] = FlameLength[size_t(p)];
    CarriedMaxBombs[size_t(p)] = MaxBombs[size_t(p)];
  }
  StagePhase = StagePhases::Building;
  if (GameKind == GameKinds::Battle) {
    // The wrap to arena 1 has to come before the world is worked out from the number.
    if (StageNumber > kLastBattleArena) StageNumber = 1;
    WorldNumber = (StageNumber - 1) / kBattleArenasPerWorld + 1;
  } else {
    // Stages count from 1, hence the subtraction: the last stage of world 1 still gives 1, and the
    // one after it gives 2.
    WorldNumber = (StageNumber - 1) / kStoryStagesPerWorld + 1;
  }
  if (HintPointersShown) RemoveHintPointers();
  if (MainForm) MainForm->SpriteEngine.RemoveAllSprites();
}

}  // namespace

// With a limit of 180, 2500 ms gives 178, since -2.5 rounds to the even -2, and 200 seconds give
// -20.
int32_t StageTimeBonus() { return StageTimeLimit + int32_t(std::nearbyint(-double(SinceBuild()) / 1000.0)); }

int32_t StageClockSeconds() { return std::max<int32_t>(0, StageTimeBonus()); }

// Nothing is judged until StageBuild reports true, nor while a screen change is pending. The order
// below matters: killed enemies are gone before the exit is looked at, and the move to the next
// stage comes last.
void StageStep() {
  if (StagePhase == StagePhases::Building && !StageBuild()) return;
  if (PendingScreenMode != ScreenModes::None) return;

  // 1. Kill-all request
  if (KillAllRequest) {
    for (int i = 1; i <= EnemySlotCount && i <= kEnemySlots; ++i) {
      if (TEnemy* e = Enemies[size_t(i)]) {
        e->DeathTime = MarkAt(GameClock);  // 0 would read as alive
        // Emptying the slot makes SomeEnemyLives stop counting the enemy in this same step; the
        // object itself is only marked here.
        Enemies[size_t(i)] = nullptr;
      }
    }
    KillAllRequest = false;
  }
  // 2. Stage clock
  const int32_t t = StageClockSeconds();
  // 3. Time up
  bool arenaOver = false;
  // Rounding brings 0 up half a second early: a limit of 180 runs out at 179.5 seconds. The clock
  // then stays at 0, so TimeUpEnemiesSent is checked before sending more.
  if (t == 0 && PlayOverlay == PlayOverlays::None) {
    if (GameKind == GameKinds::Battle) {
      arenaOver = true;
      LastRoundResult = kRoundTimeUp;
    }
    else if (!TimeUpEnemiesSent) PlaceTimeUpEnemies();
  }
  // 4. Time left on the board
  TimeLeft = t;
  // 5. Remote-bomb hint
  if (RemoteHintUntil != 0 && !AnyRemoteBombLeft()) RemoteHintUntil = 0;
  // 6. Story stages
  bool cleared = false;
  if (GameKind != GameKinds::Battle && PlayOverlay == PlayOverlays::None) {
    const bool enemiesDead = !SomeEnemyLives();
    // Enemies can appear after the stage was empty, for instance when time runs out, and the
    // pointers must then go again.
    if (!enemiesDead && (HintPointersShown || HintPointerCount > 0)) RemoveHintPointers();
    if (enemiesDead && GameKind == GameKinds::Story && ExitCol == 0 && StageNumber % kStoryStagesPerWorld == 0)
      PlaceBossExit();
    if (enemiesDead && !HintPointersShown) {
      PlaceHintPointers();
      HintPointersShown = true;
    }
    if (ExitWall) {
      // ExitOpenSteps is 0 while the exit is shut and counts steps from 1 once it opens. At 200
      // the wall's cell becomes empty and the picture loops over frames 12 and 13.
      if (ExitOpenSteps != 0) {
        ++ExitOpenSteps;
        if (ExitOpenSteps == 200) {
          BlockGrid[size_t(ExitRow * kGridCols + ExitCol)] = CellEmpty;
          ExitWall->FramePos = 0;
          ExitWall->FirstFrame = 12;
          ExitWall->FrameCount = 2;
          ExitWall->FrameRate = 0.004;
          ExitWall->Looped = true;
        }
      } else if (enemiesDead && ExitState == ExitStates::Closed) {
        ExitWall->FirstFrame = 0;
        ExitWall->FrameCount = 13;
        ExitWall->FrameRate = 0.016;
        ExitWall->Looped = false;
        ExitOpenSteps = 1;
        ExitState = ExitStates::Open;
      }
      // A living enemy shuts the exit again. With the count back at 0 and the state Closed, the
      // opening starts over when the last enemy dies.
      if (ExitOpenSteps > 0 && !enemiesDead) {
        ExitState = ExitStates::Closed;
        ExitOpenSteps = 0;
        ExitWall->FramePos = 0;
        ExitWall->FirstFrame = 0;
        ExitWall->FrameCount = 1;
        ExitWall->Looped = false;
      }
    }
    // Every player must have reached 200 exit steps; starting from PlayerCount > 0 keeps a stage
    // without players from counting as cleared.
    cleared = PlayerCount > 0;
    for (int p = 1; p <= PlayerCount && p <= 4; ++p)
      if (ExitSteps[size_t(p)] < 200) cleared = false;
    // The bonus is not held at 0, so clearing a stage 20 seconds late takes 20 points off.
    if (cleared) Score += StageTimeBonus();
  }
  // 7. Next stage or arena
  if ((cleared || arenaOver || NextStageRequest) && PlayOverlay == PlayOverlays::None) NextStage();
}

}  // namespace zmx
