/*
 * Lays bombs on a built playfield, steps the game clock and compares the grids, flame pictures and
 * counters with the expected blast. Several tests skip the fuse by writing 1 into FlameGrid under
 * a bomb: it then explodes in its next move, and its own centre flame raises the count to 2.
 * Sprites move in order of creation within a pass, so the order of the Bomb calls decides whether
 * a chain finishes in one Step. A plain Step is one move of 16 ms, and Step(n) makes n of them.
 */
#include <gtest/gtest.h>

#include <string>

#include "world_players_support.h"

namespace zmx {
namespace {

class BombTest : public test::PlayfieldTest {
 protected:
  // Runs once per test, not once per case, so a test that rebuilds the field in a loop has to put
  // player 1 back itself.
  void SetUp() override {
    Build();
    Put(1, 1, 13);  // out of reach of the blasts below
  }
};

TEST_F(BombTest, TimedBombExplodesInTheFirstMovePast2000Ms) {
  Put(1, 1, 13);
  TBomb* bomb = Bomb(1, 3, 3);
  const int32_t laid = bomb->LaidAt;
  Step(1, 2000);  // exactly 2000 ms: not yet
  EXPECT_EQ(At(BlockGrid, 3, 3), CellBomb);
  EXPECT_EQ(BombsOut[1], 1);
  EXPECT_EQ(Live<TBomb>().size(), 1u);
  LastWaveError.clear();
  // The fuse test is strict: at an age of 2000 ms the bomb stays, and this 1 ms move brings it to
  // 2001.
  Step(1, 1);
  EXPECT_EQ(int32_t(GameClock) - laid, 2001);
  EXPECT_EQ(At(BlockGrid, 3, 3), CellEmpty);
  EXPECT_EQ(BombsOut[1], 0);
  EXPECT_TRUE(Live<TBomb>().empty());
  EXPECT_TRUE(Asked("explosion"));
  EXPECT_EQ(FlameOn(3, 3), "explos_0");
  EXPECT_EQ(At(FlameGrid, 3, 3), 1);
  EXPECT_EQ(At(FlameOwnerGrid, 3, 3), 1);
  // The shadow went with the bomb.
  for (TMyImageSprite* s : Live<TMyImageSprite>()) EXPECT_FALSE(s->Picture && s->Picture->Name == "shadow1");
}

TEST_F(BombTest, BombInABurningCellExplodesInItsFirstMove) {
  At(FlameGrid, 3, 3) = 1;
  Bomb(1, 3, 3);
  Step();
  EXPECT_EQ(At(BlockGrid, 3, 3), CellEmpty);
  EXPECT_EQ(At(FlameGrid, 3, 3), 2);
}

TEST_F(BombTest, CrossGrowsToBlastLengthAndStopsAtPillarsAndBorder) {
  struct Case {
    int col, row, length;
    // Cells that must burn, each with the picture expected there; cells in `none` must show no
    // flame.
    std::vector<std::pair<std::pair<int, int>, const char*>> flames;
    std::vector<std::pair<int, int>> none;
  };
  // The tip picture appears only where an arm reaches its full length. From (1, 1) with length 3,
  // columns 2 and 3 show "explos_rp" and column 4 "explos_r". From (5, 13) with length 19 the
  // border cuts the upward arm after 12 cells, so (5, 1) still shows "explos_up".
  const Case cases[] = {
      // Tip pictures only at length 1.
      {3, 3, 1, {{{3, 3}, "explos_0"}, {{4, 3}, "explos_r"}, {{2, 3}, "explos_l"}, {{3, 2}, "explos_u"}, {{3, 4}, "explos_d"}}, {{5, 3}, {3, 5}}},
      // Corner: the border stops left and up; "p" before the tip.
      {1, 1, 3, {{{2, 1}, "explos_rp"}, {{3, 1}, "explos_rp"}, {{4, 1}, "explos_r"}, {{1, 2}, "explos_dp"}, {{1, 4}, "explos_d"}}, {{0, 1}, {1, 0}, {5, 1}}},
      // Between two pillars: only up and down.
      {3, 2, 2, {{{3, 1}, "explos_up"}, {{3, 3}, "explos_dp"}, {{3, 4}, "explos_d"}}, {{2, 2}, {4, 2}, {1, 2}, {5, 2}}},
      // A long arm near the bottom edge stops at the border row.
      {5, 13, 19, {{{5, 12}, "explos_up"}, {{5, 1}, "explos_up"}, {{17, 13}, "explos_rp"}}, {{5, 14}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.col << "," << c.row << " length " << c.length);
    Engine().RemoveAllSprites();
    Build();
    Put(1, 1, 13);
    At(FlameGrid, c.col, c.row) = 1;  // set off at once
    Bomb(1, c.col, c.row, c.length);
    Step();
    for (auto& [cell, picture] : c.flames) {
      EXPECT_EQ(FlameOn(cell.first, cell.second), picture) << cell.first << "," << cell.second;
      const bool centre = cell.first == c.col && cell.second == c.row;
      EXPECT_EQ(At(FlameGrid, cell.first, cell.second), centre ? 2 : 1) << cell.first << "," << cell.second;
    }
    for (auto [col, row] : c.none) EXPECT_EQ(FlameOn(col, row), "") << col << "," << row;
    // Checked apart from the list because only the first case names its centre among the flames.
    EXPECT_EQ(At(FlameGrid, c.col, c.row), 2);
  }
}

TEST_F(BombTest, ChainedBombGoesOffInTheSamePassOnlyWhenCreatedLater) {
  for (bool secondLaidLater : {true, false}) {
    SCOPED_TRACE(secondLaidLater ? "later" : "earlier");
    Engine().RemoveAllSprites();
    Build();
    Put(1, 1, 13);
    TBomb* first = nullptr;
    if (secondLaidLater) {
      first = Bomb(1, 3, 3, 2);
      Bomb(2, 5, 3, 2);
    } else {
      Bomb(2, 5, 3, 2);
      first = Bomb(1, 3, 3, 2);
    }
    // Backdating by 3000 ms exceeds the 2000 ms fuse, so this bomb explodes in the next move while
    // the other's fuse is still fresh.
    first->LaidAt -= 3000;  // its fuse has run out
    Step();
    EXPECT_EQ(At(BlockGrid, 3, 3), CellEmpty);
    EXPECT_EQ(At(BlockGrid, 5, 3), secondLaidLater ? CellEmpty : CellBomb);
    EXPECT_EQ(FlameOn(5, 3), "explos_r") << "the first bomb's flame covers the second";
    // A second bomb created earlier has already moved when the flame reaches it, so it needs
    // another pass to notice the fire.
    if (!secondLaidLater) Step();
    EXPECT_EQ(At(BlockGrid, 5, 3), CellEmpty);
    EXPECT_EQ(FlameOn(7, 3), "explos_r") << "its own blast length";
    EXPECT_EQ(At(FlameOwnerGrid, 7, 3), 2);
    EXPECT_EQ(BombsOut[2], 0);
  }
}

TEST_F(BombTest, ArmStopsAtABrickOrPiercesIt) {
  for (bool piercing : {false, true}) {
    SCOPED_TRACE(piercing ? "piercing" : "plain");
    Engine().RemoveAllSprites();
    Build();
    Put(1, 1, 13);
    PiercingFlames[1] = piercing;
    TWall* near = Brick(5, 3);
    TWall* far = Brick(7, 3);
    At(FlameGrid, 3, 3) = 1;
    // Length 6 from column 3 ends at column 9. Bricks use up a cell of that length too, so the
    // piercing arm burns 4, 6 and 8 and has its tip on 9.
    Bomb(1, 3, 3, 6);
    Step();
    EXPECT_EQ(FlameOn(4, 3), "explos_rp");
    EXPECT_EQ(FlameOn(5, 3), "") << "no flame on a brick";
    EXPECT_EQ(near->BreakStart, int32_t(GameClock));
    EXPECT_EQ(near->FrameCount, 4);
    EXPECT_EQ(FlameOn(6, 3), piercing ? "explos_rp" : "");
    EXPECT_EQ(FlameOn(7, 3), "");
    EXPECT_EQ(far->BreakStart != 0, piercing);
    EXPECT_EQ(FlameOn(8, 3), piercing ? "explos_rp" : "");
    EXPECT_EQ(FlameOn(9, 3), piercing ? "explos_r" : "");
  }
}

TEST_F(BombTest, ArmRunsOverAnotherBombAndSetsItOff) {
  Put(1, 1, 13);
  At(FlameGrid, 3, 3) = 1;
  Bomb(1, 3, 3, 3);
  // Created after the first bomb, so it finds the arm's flame in the same pass and one Step sets
  // off both.
  Bomb(1, 4, 3, 1);
  Step();
  EXPECT_EQ(FlameOn(5, 3), "explos_rp") << "the arm goes on past the other bomb";
  EXPECT_EQ(At(FlameGrid, 4, 3), 2) << "flame over the bomb, then its own centre";
  EXPECT_EQ(At(BlockGrid, 4, 3), CellEmpty);
  EXPECT_EQ(BombsOut[1], 0);
}

TEST_F(BombTest, RemoteBombSetOffByFireClearsItsOwnersRequest) {
  Put(1, 1, 13);
  TBomb* a = Bomb(1, 3, 3, 1, 2);
  TBomb* b = Bomb(1, 9, 3, 1, 2);
  ASSERT_EQ(a->Serial, 1);
  ASSERT_EQ(b->Serial, 2);
  // The player asked for b; a is caught by fire before b moves.
  DetonateRequest[1] = b->Serial;
  RemoteBombSlots[1][2] = 0;
  At(FlameGrid, 3, 3) = 1;
  Step();
  EXPECT_EQ(At(BlockGrid, 3, 3), CellEmpty);
  EXPECT_EQ(DetonateRequest[1], 0);
  EXPECT_EQ(RemoteBombSlots[1][1], 0);
  // 300 moves of 16 ms are 4800 ms, well past a timed bomb's fuse, yet b must stay because its
  // request was cleared.
  Step(300);
  EXPECT_EQ(At(BlockGrid, 9, 3), CellBomb) << "b waits for fire now";
  At(FlameGrid, 9, 3) = 1;
  Step();
  EXPECT_EQ(At(BlockGrid, 9, 3), CellEmpty);
  EXPECT_EQ(BombsOut[1], 0);
}

TEST_F(BombTest, FlamesBurn300MsAndShadowsComeBackWithTheFirstToGoOut) {
  // The pillar at (4, 4) casts its shadow on (4, 5).
  TWall* shadow = ShadowSprites[size_t(CellIndex(4, 5))];
  ASSERT_NE(shadow, nullptr);
  Put(1, 1, 13);
  At(FlameGrid, 3, 5) = 1;
  Bomb(1, 3, 5, 1);
  Step();
  // Takes back the count set by hand, which belongs to no flame sprite and would not burn out with
  // one.
  At(FlameGrid, 3, 5) -= 1;
  EXPECT_FALSE(shadow->Visible);
  EXPECT_EQ(At(FlameGrid, 4, 5), 1);
  Step(6);  // 96 ms later a second blast covers the cell
  At(FlameGrid, 5, 5) = 1;
  Bomb(2, 5, 5, 1);
  Step();
  At(FlameGrid, 5, 5) -= 1;
  EXPECT_EQ(At(FlameGrid, 4, 5), 2);
  EXPECT_EQ(At(FlameOwnerGrid, 4, 5), 2);
  // The second blast came at 112 ms, so its flame is only 192 ms old here and keeps the count at
  // 1.
  Step(12);  // 304 ms after the first
  EXPECT_EQ(At(FlameGrid, 4, 5), 1);
  EXPECT_TRUE(shadow->Visible) << "shown again though a flame still burns";
  EXPECT_EQ(FlameOn(4, 5), "explos_l") << "the second blast's flame burns on";
  // Seven more moves add 112 ms, which brings the second blast's flames to 304 ms and past their
  // life.
  Step(7);
  EXPECT_EQ(At(FlameGrid, 4, 5), 0);
  EXPECT_TRUE(Live<TExplosion>().empty());
}

}  // namespace
}  // namespace zmx
