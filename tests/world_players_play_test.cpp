#include <gtest/gtest.h>

#include <string>

#include "app/game_state.h"
#include "app/main_form.h"
#include "world/player.h"
#include "world/player_state.h"
#include "world/playfield.h"
#include "world/walls.h"
#include "test_support.h"

namespace zmx {
namespace {

// A real stage played through the frame loop on the headless platform:
// the player's keys are held as a person would hold them.
class WorldPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stage 1 holds only the two bricks that close player 1's corner, at
    // (3, 1) and (1, 3): one hides the exit, the other an extra.
    std::string levels = "#1\r\nFirst\r\n-\r\n-\r\n2\r\n1,2\r\n6001,2\r\n";
    for (int s = 2; s <= 64; ++s) levels += "#" + std::to_string(s) + "\r\n-\r\n-\r\n-\r\n0\r\n";
    for (int a = 1; a <= 16; ++a) levels += "!" + std::to_string(a) + "\r\n0\r\n";
    folder.Write("resource.dat", test::BuildArchive("pack_static,static.txt,{offset:0},{size:0}\r\n"
                                                    "levels,levels.ini,{offset:1},{size:1}\r\n",
                                                    {"levels\r\n", levels}));
    folder.Write("config.ini", "wait_vblank=0\nfullscreen=0\n");
    game = std::make_unique<test::HeadlessGame>(folder.Path());
    game->form->FormCreate();
    ASSERT_TRUE(StartupDone);
  }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      game->hp.clock.now += 16;
      game->form->FrameTimerTick();
    }
  }
  void StartStory(int lives) {
    GameKind = GameKinds::Story;
    PlayerCount = 1;
    StageNumber = 0;
    Lives = lives;
    PendingScreenMode = ScreenModes::Play;
    for (int i = 0; i < 200 && StagePhase != StagePhases::Running; ++i) Tick();
    ASSERT_EQ(StagePhase, StagePhases::Running);
    // Keys forgotten when play opened count again once read released.
    Tick();
  }
  void Hold(int action, bool on) {
    const int key = game->form->Input.Keys[size_t(9 + action)][0];
    ASSERT_NE(key, 0);
    if (on) game->hp.input.held.insert(key);
    else game->hp.input.held.erase(key);
  }
  // Holds a direction until player 1 stands on (col, row).
  void WalkTo(int action, int col, int row) {
    Hold(action, true);
    for (int i = 0; i < 400 && !(PlayerCol[1] == col && PlayerRow[1] == row); ++i) Tick();
    Hold(action, false);
    ASSERT_EQ(PlayerCol[1], col);
    ASSERT_EQ(PlayerRow[1], row);
  }
  void LayBomb() {
    const int before = BombsOut[1];
    Hold(5, true);
    for (int i = 0; i < 10 && BombsOut[1] == before; ++i) Tick();
    Hold(5, false);
    ASSERT_EQ(BombsOut[1], before + 1);
  }
  void WaitUntilClear(int col, int row) {
    for (int i = 0; i < 400 && BlockGrid[size_t(CellIndex(col, row))] != 0; ++i) Tick();
    ASSERT_EQ(BlockGrid[size_t(CellIndex(col, row))], 0);
  }

  test::TempFolder folder;
  std::unique_ptr<test::HeadlessGame> game;
};

TEST_F(WorldPlayTest, BombBricksTakeAnExtraDieAndLoseALife) {
  StartStory(2);
  ASSERT_EQ(BlockGrid[size_t(CellIndex(3, 1))], CellSoftBlock);
  ASSERT_EQ(BlockGrid[size_t(CellIndex(1, 3))], CellSoftBlock);
  const bool extraRight = ExtraGrid[size_t(CellIndex(3, 1))] == 6001;
  ASSERT_NE(extraRight, ExtraGrid[size_t(CellIndex(1, 3))] == 6001);
  ASSERT_EQ(ExitCol, extraRight ? 1 : 3) << "the exit lies under the other brick";

  // A bomb at (2, 1) breaks the brick at (3, 1); (1, 2) is out of its reach.
  enum { kUp = 1, kDown, kLeft, kRight };
  WalkTo(kRight, 2, 1);
  LayBomb();
  WalkTo(kLeft, 1, 1);
  WalkTo(kDown, 1, 2);
  WaitUntilClear(3, 1);
  EXPECT_EQ(BombsOut[1], 0);
  EXPECT_EQ(PlayerAlive[1], 1);
  // A bomb at (1, 2) breaks the brick at (1, 3); (2, 1) is safe.
  LayBomb();
  WalkTo(kUp, 1, 1);
  WalkTo(kRight, 2, 1);
  WaitUntilClear(1, 3);
  EXPECT_EQ(PlayerAlive[1], 1);
  EXPECT_NE(ExitState, ExitStates::Hidden) << "the exit's brick has crumbled (with no enemy, the exit opens)";
  EXPECT_TRUE(ExitWall->Visible);

  // Take the extra.
  const int scoreBefore = Score;
  if (extraRight) {
    WalkTo(kRight, 3, 1);
  } else {
    WalkTo(kLeft, 1, 1);
    WalkTo(kDown, 1, 3);
  }
  Tick(2);
  EXPECT_EQ(MaxBombs[1], 2);
  EXPECT_EQ(Score, scoreBefore + 200);

  // Stand on one's own bomb until it goes off.
  LayBomb();
  for (int i = 0; i < 300 && PlayerAlive[1]; ++i) Tick();
  ASSERT_EQ(PlayerAlive[1], 0);
  // Three seconds later the life is lost and the stage starts again.
  for (int i = 0; i < 400 && Lives == 2; ++i) Tick();
  EXPECT_EQ(Lives, 1);
  for (int i = 0; i < 200 && !(StagePhase == StagePhases::Running && PlayerAlive[1]); ++i) Tick();
  EXPECT_EQ(StagePhase, StagePhases::Running);
  EXPECT_EQ(PlayerAlive[1], 1);
  EXPECT_EQ(PlayerCol[1], 1);
  EXPECT_EQ(MaxBombs[1], 1) << "the carried bomb count, not the one collected";
  EXPECT_EQ(BlockGrid[size_t(CellIndex(3, 1))], CellSoftBlock) << "the stage was built afresh";
}

}  // namespace
}  // namespace zmx
