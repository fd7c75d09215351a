/*
 * Drives the game's frame timer on a virtual clock and checks what one tick does to play time,
 * screen modes, pauses and drawing. Most cases first put a stage into its running phase through
 * the fixture, move the clock by hand, tick once and read the game's global state. Play time is
 * kept in integers: elapsed game milliseconds times move_cnt are measured against steps of 267
 * units, so the expected step counts are exact. The frame cap case runs the message loop instead,
 * which moves the clock itself by sleeping.
 */
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/screen_modes.h"
#include "app/settings.h"
#include "platform/vk.h"
#include "test_support.h"

namespace zmx {
namespace {

class FrameLoopTest : public test::StartedGameTest {
 protected:
  // Puts a running stage on screen without building one.
  void StartRunningStage() {
    // The mode change is only requested here; the tick carries it out. The phase and time base are
    // overwritten after that tick, because opening play sets its own. With StepBase and GameClock
    // equal and the accumulator at zero, a case counts its steps from nothing.
    GameKind = GameKinds::Story;
    PendingScreenMode = ScreenModes::Play;
    Tick();
    ASSERT_EQ(ScreenMode, ScreenModes::Play);
    StagePhase = StagePhases::Running;
    StepBase = clock().now;
    GameClock = StepBase;
    StepAccumulator = 0;
    PausedTotal = 0;
  }
  bool Tick() { return game->form->FrameTimerTick(); }
  HeadlessClock& clock() { return game->hp.clock; }
  // Each step adds 267 to the accumulator, so the quotient is the number of steps run since
  // StartRunningStage cleared it.
  int64_t Steps() const { return StepAccumulator / 267; }

};

TEST_F(FrameLoopTest, StepCountFollowsElapsedGameTime) {
  struct Case {
    uint32_t elapsed;
    int32_t moveCnt;
  };
  // At move_cnt 16 a step is due every 16.7 ms: 16 ms give 256 units and one step, 17 ms give 272
  // units and two. The last case keeps move_cnt at 1, where 1 ms still runs the first step.
  const Case cases[] = {{1, 16}, {16, 16}, {17, 16}, {100, 16}, {1000, 16}, {5000, 16}, {1000, 32}, {1, 1}};
  for (const Case& c : cases) {
    StartRunningStage();  // re-reads config.ini, as every entry into play does
    // Set after the stage is opened, so that reading the settings again cannot replace the case's
    // value.
    move_cnt = c.moveCnt;
    clock().now += c.elapsed;
    Tick();
    SCOPED_TRACE(testing::Message() << "elapsed " << c.elapsed << " move_cnt " << c.moveCnt);
    // After E ms exactly ceil(move_cnt * E / 267) steps have run.
    EXPECT_EQ(Steps(), (int64_t(c.moveCnt) * c.elapsed + 266) / 267);
  }
}

TEST_F(FrameLoopTest, SplittingTimeIntoTicksGivesTheSameSteps) {
  StartRunningStage();
  for (int i = 0; i < 1000; ++i) {
    clock().now += 1;
    Tick();
  }
  // About 59.9 steps per second of game time, whatever the tick rate.
  EXPECT_EQ(Steps(), (16 * int64_t(GameClock - StepBase) + 266) / 267);
  // 1000 ms at 16 units each are 16000 units, which round up to 60 steps.
  EXPECT_GE(Steps(), 59);
  EXPECT_LE(Steps(), 62);
}

TEST_F(FrameLoopTest, PauseStopsTheGameClockAndCausesNoBurst) {
  StartRunningStage();
  clock().now += 100;
  Tick();
  const uint32_t clockBefore = GameClock;
  const int64_t stepsBefore = Steps();

  Paused = true;
  // The pause is dated from the last tick's clock, so no time between that tick and the pause
  // slips into the game clock.
  PauseStart = TickClock;
  for (int i = 0; i < 50; ++i) {
    clock().now += 20;
    Tick();
  }
  EXPECT_EQ(GameClock, clockBefore);
  EXPECT_EQ(Steps(), stepsBefore);

  // The tick that finds the pause over counts the time up to it as paused;
  // from then on the game clock runs on from where it stood.
  Paused = false;
  // These 16 ms pass after Paused is cleared but before a tick has noticed, so they still count as
  // paused, together with the 1000 ms above.
  clock().now += 16;
  Tick();
  EXPECT_EQ(GameClock, clockBefore);
  clock().now += 16;
  Tick();
  EXPECT_EQ(GameClock, clockBefore + 16);
  EXPECT_EQ(Steps(), (16 * int64_t(GameClock - StepBase) + 266) / 267);
  // 100 ms of play made 6 steps and 116 ms make 7, so a larger jump would mean that paused time
  // had leaked into play.
  EXPECT_LE(Steps() - stepsBefore, 1);
}

TEST_F(FrameLoopTest, TickCounterWrapDoesNotStopPlay) {
  clock().now = 0xFFFFFF00u;
  StartRunningStage();
  // The clock goes from 0xFFFFFF00 to 0x100. Unsigned subtraction still gives 512 ms, which is 31
  // steps.
  clock().now += 0x200;  // wraps past zero
  Tick();
  EXPECT_EQ(Steps(), (16 * 0x200 + 266) / 267);
}

TEST_F(FrameLoopTest, FrameCapKeepsFramesApartButNotSteps) {
  wait_vblank = 0;
  no_sync = 0;
  fps_max = 60;
  frameInterval = 16;
  StartRunningStage();
  const uint64_t presentsBefore = game->hp.display.presents;
  const uint32_t start = clock().now;
  uint32_t lastFrame = 0;
  uint32_t minGap = UINT32_MAX;
  // Nothing in this body advances the clock; the loop ends because the message loop sleeps on the
  // virtual clock. The unsigned difference also holds across a wrap.
  while (clock().now - start < 1000) {
    const uint64_t before = game->hp.display.presents;
    ASSERT_TRUE(RunMessageLoopOnce(*game->form)) << "the form closed";
    if (game->hp.display.presents != before) {
      // Zero stands for no frame seen yet, so the first present only sets the starting point for
      // later gaps.
      if (lastFrame) minGap = std::min(minGap, clock().now - lastFrame);
      lastFrame = clock().now;
    }
  }
  const uint64_t frames = game->hp.display.presents - presentsBefore;
  EXPECT_GE(minGap, 16u);
  EXPECT_GE(frames, 55u);
  EXPECT_LE(frames, 63u);
  EXPECT_GE(Steps(), 58);
  EXPECT_LE(Steps(), 61);
  // The loop slept instead of spinning while no frame was due.
  EXPECT_GT(game->hp.clock.slept, 500u);
}

TEST_F(FrameLoopTest, StageStartsRunningAfterItsFirstShownFrame) {
  StartRunningStage();
  // Stale pause values are planted so that the checks below prove the tick cleared them and took
  // its own clock as the new time base.
  StagePhase = StagePhases::Built;
  Paused = true;
  PausedTotal = 77;
  clock().now += 40;
  ASSERT_TRUE(Tick());
  EXPECT_EQ(StagePhase, StagePhases::Running);
  EXPECT_EQ(StepBase, TickClock);
  EXPECT_EQ(GameClock, StepBase);
  EXPECT_FALSE(Paused);
  EXPECT_EQ(PausedTotal, 0);
  EXPECT_EQ(StepAccumulator, 0);
}

TEST_F(FrameLoopTest, PendingModeOpensAtTheStartOfTheNextTick) {
  uint16_t esc = vk::Escape;
  game->form->FormKeyDown(esc);  // Esc on the top menu page asks for the farewell
  EXPECT_EQ(PendingScreenMode, ScreenModes::Farewell);
  EXPECT_EQ(ScreenMode, ScreenModes::MainMenu);
  Tick();
  // The farewell screen was opened and its first frame closed the form.
  EXPECT_EQ(ScreenMode, ScreenModes::Farewell);
  EXPECT_EQ(PendingScreenMode, ScreenModes::None);
  EXPECT_TRUE(game->form->Closed());
}

TEST_F(FrameLoopTest, NothingIsDrawnWhileTheDisplayCannotDraw) {
  StartRunningStage();
  game->hp.display.canDraw = false;
  const uint64_t before = game->hp.display.presents;
  clock().now += 100;
  EXPECT_FALSE(Tick());
  EXPECT_EQ(game->hp.display.presents, before);
  EXPECT_GT(Steps(), 0);  // play still advanced
}

TEST_F(FrameLoopTest, OpeningAModeForgetsHeldButtonsButKeepsDirections) {
  game->form->Input.ForceState(0, true);
  game->form->Input.ForceState(4, true);
  game->form->Input.ForceState(20, true);
  OpenScreenMode(ScreenModes::MainMenu);
  EXPECT_TRUE(game->form->Input.State(0));
  EXPECT_FALSE(game->form->Input.State(4));
  EXPECT_FALSE(game->form->Input.State(20));
}

TEST_F(FrameLoopTest, NewGameStartsAtBegLevel) {
  struct Case {
    int kind, begLevel, stage, world;
  };
  // Stage 12 lies in world 2 for kind 1 and in world 6 for kind 2. A beg_level of 0 writes an
  // empty config.ini and starts at stage 1.
  for (const Case c : {Case{1, 12, 12, 2}, Case{2, 12, 12, 6}, Case{1, 0, 1, 1}, Case{2, 0, 1, 1}}) {
    OpenScreenMode(ScreenModes::MainMenu);
    GameKind = c.kind;
    // A stage number of zero makes opening play start a new game; the nonzero 7 further down is
    // kept.
    StageNumber = 0;
    WorldNumber = 0;
    folder.Write("config.ini", c.begLevel ? "beg_level=" + std::to_string(c.begLevel) + "\n" : "");
    beg_level = c.begLevel;
    OpenScreenMode(ScreenModes::Play);
    EXPECT_EQ(StageNumber, c.stage);
    EXPECT_EQ(WorldNumber, c.world);
    EXPECT_EQ(StagePhase, StagePhases::Building);
    EXPECT_EQ(CarriedFlameLength[1], 1);
  }
  // Opening play again keeps the stage: a restart of the same stage.
  StageNumber = 7;
  WorldNumber = 1;
  OpenScreenMode(ScreenModes::Play);
  EXPECT_EQ(StageNumber, 7);
}

TEST_F(FrameLoopTest, LeavingPlayClearsAnyPause) {
  StartRunningStage();
  Paused = PausedByKey = WasPaused = true;
  PausedTotal = 500;
  OpenScreenMode(ScreenModes::MainMenu);
  EXPECT_FALSE(Paused);
  EXPECT_FALSE(PausedByKey);
  EXPECT_FALSE(WasPaused);
  EXPECT_EQ(PausedTotal, 0);
}

TEST_F(FrameLoopTest, MenuInputPrefersFireThenDownOverUp) {
  struct Case {
    std::vector<int> states;
    int expected;
  };
  // States 0 to 3 give their index plus one, while 4 and 5 both give 5. Of the pairs 0 and 1, and
  // 2 and 3, the higher index wins, and state 1 also wins over 2.
  const Case cases[] = {{{}, 0}, {{2}, 3}, {{3}, 4}, {{2, 3}, 4}, {{0}, 1}, {{0, 1}, 2},
                        {{1, 2}, 2}, {{0, 4}, 5}, {{5}, 5}};
  for (const Case& c : cases) {
    game->hp.input.held.clear();
    for (int s : c.states) game->hp.input.held.insert(game->form->Input.Keys[size_t(s)][0]);
    Tick();
    EXPECT_EQ(MenuInput, c.expected);
  }
}

}  // namespace
}  // namespace zmx
