#include <gtest/gtest.h>

#include "app/game_state.h"
#include "assets/object_codes.h"
#include "app/random.h"
#include "app/settings.h"
#include "flow/screens.h"
#include "flow/stage_flow.h"
#include "platform/vk.h"
#include "test_support.h"
#include "world/enemy.h"
#include "world/player.h"
#include "world/player_state.h"
#include "world/playfield.h"
#include "world/stage_build.h"
#include "world/walls.h"

namespace zmx {
namespace {

class StageFlowTest : public test::StartedGameTest {
 protected:
  void SetUp() override {
    StartedGameTest::SetUp();
    if (HasFatalFailure()) return;
    Randomize(7);
  }
  // Opens play and builds the first stage of a game of `kind`.
  void StartGame(int kind, int players, int stage = 0) {
    GameKind = kind;
    PlayerCount = players;
    StageNumber = stage;
    WorldNumber = stage ? (kind == 1 ? (stage - 1) / 8 + 1 : (stage - 1) / 2 + 1) : 0;
    Lives = 3 * players;
    PendingScreenMode = ScreenModes::Play;
    game->hp.clock.now += 20;  // a frame is due
    game->form->FrameTimerTick();
    // The tick builds the stage and shows its first frame; it then runs.
    ASSERT_EQ(ScreenMode, ScreenModes::Play);
    ASSERT_EQ(StagePhase, StagePhases::Running);
  }
  int LivingEnemies(int kind) const {
    int n = 0;
    for (int i = 1; i <= EnemySlotCount; ++i)
      if (Enemies[size_t(i)] && Enemies[size_t(i)]->DeathTime == 0 && Enemies[size_t(i)]->EnemyKind == kind) ++n;
    return n;
  }
};

TEST_F(StageFlowTest, StageClockCountsDownAndNeverBelowZero) {
  StartGame(GameKinds::Story, 1);
  const double start = StageStartTime;
  struct Case {
    uint32_t elapsed;
    int32_t shown, bonus;
  };
  // Halves round to the even neighbour.
  for (const Case c : {Case{0, 300, 300}, Case{150400, 150, 150}, Case{500, 300, 300}, Case{1500, 298, 298},
                       Case{300000, 0, 0}, Case{320000, 0, -20}}) {
    GameClock = uint32_t(start) + c.elapsed;
    EXPECT_EQ(StageClockSeconds(), c.shown) << c.elapsed;
    EXPECT_EQ(StageTimeBonus(), c.bonus) << c.elapsed;
  }
}

TEST_F(StageFlowTest, TimeUpSendsFifteenEnemiesOnceInAStory) {
  StartGame(GameKinds::Story, 1);
  GameClock = uint32_t(StageStartTime) + 300000;
  StageStep();
  EXPECT_EQ(TimeLeft, 0);
  EXPECT_EQ(LivingEnemies(5019), 15);
  EXPECT_EQ(StagePhase, StagePhases::Running);  // the stage goes on
  StageStep();
  EXPECT_EQ(LivingEnemies(5019), 15);
}

TEST_F(StageFlowTest, TimeUpInABattleMovesToTheNextArena) {
  for (auto [arena, next, world] : {std::tuple{3, 4, 2}, {16, 1, 1}}) {
    beg_level = 0;
    StartGame(GameKinds::Battle, 2, arena);
    ASSERT_EQ(StageNumber, arena);
    const PlayerTable won = RoundsWon;
    GameClock = uint32_t(StageStartTime) + 300000;
    StageStep();
    EXPECT_EQ(StageNumber, next);
    EXPECT_EQ(WorldNumber, world);
    EXPECT_EQ(StagePhase, StagePhases::Building);
    EXPECT_EQ(RoundsWon, won);
    EXPECT_EQ(game->form->SpriteEngine.Count(), 0);
  }
}

// Every arena starts with one bomb, the shortest flame, timed bombs and no
// timed extra, whether the last round ended by the clock or by a death.
TEST_F(StageFlowTest, EveryArenaStartsWithTheFirstPowersHoweverTheLastRoundEnded) {
  enum class Ending { Clock, Death };
  for (const Ending ending : {Ending::Clock, Ending::Death}) {
    SCOPED_TRACE(ending == Ending::Clock ? "clock" : "death");
    beg_level = 0;
    RoundsWon = PlayerTable{};
    StartGame(GameKinds::Battle, 2, 3);
    // Player 1 has gathered powers and holds a fire coat when the round ends.
    FlameLength[1] = 5;
    MaxBombs[1] = 3;
    BombType[1] = 2;
    PlayerSpeed[1] = 1.5;
    Fireproof[1] = 1;
    WallWalk[1] = BombWalk[1] = 1;
    TimedExtra[1] = ExtraCode::FireCoat;
    TimedExtraEnd[1] = int32_t(GameClock + 20000);
    const int32_t arena = StageNumber;
    if (ending == Ending::Clock) {
      GameClock = uint32_t(StageStartTime) + 300000;
      StageStep();
    } else {
      PlayerSprites[2]->LeaveMatch();
    }
    const uint32_t ended = game->hp.clock.now;
    for (int i = 0; i < 2000 && !(StagePhase == StagePhases::Running && StageStartTime > ended); ++i) {
      game->hp.clock.now += 16;
      game->form->FrameTimerTick();
    }
    ASSERT_EQ(StagePhase, StagePhases::Running);
    ASSERT_GT(StageStartTime, double(ended)) << "no new round";
    EXPECT_EQ(StageNumber, ending == Ending::Clock ? arena + 1 : arena);
    for (size_t p = 1; p <= 2; ++p) {
      SCOPED_TRACE(p);
      EXPECT_EQ(FlameLength[p], 1);
      EXPECT_EQ(MaxBombs[p], 1);
      EXPECT_EQ(BombType[p], 1);
      EXPECT_EQ(PlayerSpeed[p], 1.0);
      EXPECT_EQ(Fireproof[p], 0);
      EXPECT_EQ(WallWalk[p], 0);
      EXPECT_EQ(BombWalk[p], 0);
      EXPECT_EQ(TimedExtra[p], 0);
      EXPECT_EQ(TimedExtraEnd[p], 0);
    }
  }
}

TEST_F(StageFlowTest, StageIsClearedOnlyWhenEveryPlayerStoodInTheExit) {
  StartGame(GameKinds::Story, 2);
  Score = 1000;
  GameClock = uint32_t(StageStartTime) + 150000;  // 2:30 left
  ExitSteps[1] = 200;
  ExitSteps[2] = 199;
  StageStep();
  EXPECT_EQ(StageNumber, 1);
  ExitSteps[2] = 200;
  FlameLength[1] = 4;
  MaxBombs[2] = 3;
  StageStep();
  EXPECT_EQ(StageNumber, 2);
  EXPECT_EQ(Score, 1150);
  EXPECT_EQ(CarriedFlameLength[1], 4);
  EXPECT_EQ(CarriedMaxBombs[2], 3);
  EXPECT_EQ(StagePhase, StagePhases::Building);
}

TEST_F(StageFlowTest, CheatCodeMovesOnWithoutABonus) {
  StartGame(GameKinds::Story, 1);
  Score = 10;
  for (char c : std::string("BRISKOLT")) {
    uint16_t k = uint16_t(c);
    game->form->FormKeyDown(k);
  }
  game->form->FrameTimerTick();
  game->hp.clock.now += 20;
  game->form->FrameTimerTick();
  EXPECT_EQ(StageNumber, 2);
  EXPECT_EQ(Score, 10);
}

// Speed, slowness, fireproofing and the walking extras last for the rest of
// the stage they were taken on; the next story stage starts without them,
// while carried bombs, flame length and the bomb kind stay.
TEST_F(StageFlowTest, TimedEffectsEndWhenTheNextStoryStageIsBuilt) {
  StartGame(GameKinds::Story, 2);
  struct Taken {
    size_t player;
    double speed;
    int32_t fireproof, bombWalk, wallWalk;
  };
  for (const Taken t : {Taken{1, 0.5, 1, 0, 1}, Taken{2, 1.5, 0, 1, 0}}) {
    PlayerSpeed[t.player] = t.speed;
    Fireproof[t.player] = t.fireproof;
    BombWalk[t.player] = t.bombWalk;
    WallWalk[t.player] = t.wallWalk;
  }
  BombType[1] = 2;
  MaxBombs[2] = 5;
  NextStageRequest = true;
  for (int i = 0; i < 400 && StageNumber == 1; ++i) {
    game->hp.clock.now += 16;
    game->form->FrameTimerTick();
  }
  ASSERT_EQ(StageNumber, 2);
  for (int i = 0; i < 50 && StagePhase != StagePhases::Running; ++i) {
    game->hp.clock.now += 16;
    game->form->FrameTimerTick();
  }
  ASSERT_EQ(StagePhase, StagePhases::Running);
  for (size_t p = 1; p <= 2; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(PlayerSpeed[p], 1.0);
    EXPECT_EQ(Fireproof[p], 0);
    EXPECT_EQ(BombWalk[p], 0);
    EXPECT_EQ(WallWalk[p], 0);
  }
  EXPECT_EQ(BombType[1], 2);
  EXPECT_EQ(MaxBombs[2], 5);
}

TEST_F(StageFlowTest, QuitConfirmationNeedsAFreshPress) {
  StartGame(GameKinds::Story, 1);
  game->hp.input.held.insert(vk::Space);  // fire held when Esc opens it
  game->form->FrameTimerTick();
  uint16_t esc = vk::Escape;
  game->form->FormKeyDown(esc);
  ASSERT_EQ(PlayOverlay, PlayOverlays::QuitConfirm);
  for (int i = 0; i < 5; ++i) game->form->FrameTimerTick();
  EXPECT_EQ(PlayOverlay, PlayOverlays::QuitConfirm);  // still open: the held fire is ignored
  game->hp.input.held.clear();
  game->form->FrameTimerTick();
  game->hp.input.held.insert(vk::Down);
  game->form->FrameTimerTick();
  EXPECT_EQ(MenuPointerPos, 2.0);
  game->hp.input.held.clear();
  game->form->FrameTimerTick();
  game->hp.input.held.insert(vk::Space);
  game->form->FrameTimerTick();
  EXPECT_EQ(PlayOverlay, PlayOverlays::None);  // item 2: play resumes
  EXPECT_FALSE(Paused);
  EXPECT_EQ(ScreenMode, ScreenModes::Play);
}

TEST_F(StageFlowTest, BossStageExitOpensOverTwoHundredStepsAndClosesForNewEnemies) {
  StartGame(GameKinds::Story, 1, 8);
  ASSERT_EQ(StageNumber, 8);
  // The empty stage hides no exit and has no enemy: the first step placed
  // the boss exit in the middle.
  EXPECT_EQ(ExitCol, 9);
  EXPECT_EQ(ExitRow, 7);
  EXPECT_TRUE(HintPointersShown);
  ASSERT_NE(ExitWall, nullptr);
  // With every enemy dead the exit started opening at once.
  const size_t cell = size_t(ExitRow * kGridCols + ExitCol);
  EXPECT_EQ(ExitState, ExitStates::Open);
  ASSERT_GE(ExitOpenSteps, 1);
  for (int guard = 0; guard < 400 && ExitOpenSteps < 199; ++guard) StageStep();
  ASSERT_EQ(ExitOpenSteps, 199);
  EXPECT_NE(ExitWall->FirstFrame, 12);  // not open before the 200th step
  StageStep();
  EXPECT_EQ(ExitOpenSteps, 200);
  EXPECT_EQ(BlockGrid[cell], 0);
  EXPECT_EQ(ExitWall->FirstFrame, 12);

  // Time runs out: the enemies it sends close the exit again.
  GameClock = uint32_t(StageStartTime) + 300000;
  StageStep();
  EXPECT_EQ(LivingEnemies(5019), 15);
  EXPECT_EQ(ExitState, ExitStates::Closed);
  EXPECT_EQ(ExitOpenSteps, 0);
  EXPECT_FALSE(HintPointersShown);
}

}  // namespace
}  // namespace zmx
