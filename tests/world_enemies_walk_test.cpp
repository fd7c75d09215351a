#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "world_enemies_support.h"

namespace zmx {
namespace {

class EnemyWalkTest : public ::testing::Test, public test::EnemyField {};

TEST_F(EnemyWalkTest, ConstructorTakesTheKindTable) {
  struct Case {
    int kind;
    double speed;
    int frames;
    double rate;
    int points;
    int shadowZ;
  };
  const Case cases[] = {
      {5001, 0.04, 4, 0.003, 100, -1},    {5003, 0.045, 8, 0.003, 400, -1}, {5007, 0.045, 2, 0.003, 1000, 1000},
      {5011, 0.015, 4, 0.003, 250, -1},   {5012, 0.04, 4, 0.009, 150, -1},  {5019, 0.06, 8, 0.009, 700, 1000},
      {5201, 0.02, 4, 0.009, 15000, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TEnemy* e = Spawn(c.kind, 1, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_DOUBLE_EQ(e->Speed, c.speed);
    EXPECT_EQ(e->FrameCount, c.frames);
    EXPECT_DOUBLE_EQ(e->FrameRate, c.rate);
    EXPECT_EQ(e->Points, c.points);
    EXPECT_EQ(int(e->Shadow->Z), c.shadowZ);
    EXPECT_EQ(e->DirX, 1);
    EXPECT_EQ(e->DirY, 0);
    EXPECT_DOUBLE_EQ(e->X, 48.0);
    EXPECT_DOUBLE_EQ(e->Y, 36.0);
    EXPECT_EQ(int(e->Z), 10032);
  }
}

TEST_F(EnemyWalkTest, StraightWalkerStopsOneMoveAtAWallThenTurns) {
  OpenRow(3, 1, 3);
  TEnemy* e = Spawn(5001, 3, 3);  // walking right into the block at (4, 3)
  Step();
  EXPECT_DOUBLE_EQ(e->Col, 3.0);  // no step in the blocked move
  EXPECT_EQ(e->DirX, -1);         // the only way open
  EXPECT_EQ(e->DirY, 0);
  Step();
  EXPECT_NEAR(e->Col, 2.96, 1e-9);
  EXPECT_DOUBLE_EQ(e->X, 48.0 + 32.0 * (e->Col - 1.0));
}

TEST_F(EnemyWalkTest, StraightWalkerBoxedInTurnsBackAndForth) {
  Open(5, 5);
  TEnemy* e = Spawn(5008, 5, 5);
  for (int i = 0; i < 6; ++i) {
    const int before = e->DirX;
    Step();
    EXPECT_DOUBLE_EQ(e->Col, 5.0);
    EXPECT_DOUBLE_EQ(e->Row, 5.0);
    EXPECT_EQ(e->DirX, -before);
  }
}

TEST_F(EnemyWalkTest, CellAheadIsTheCellHalfACellBeyondTheCentre) {
  // Walking right at 0.04 per move: the block at (4, 3) is met when the
  // point half a cell ahead reaches column 4, i.e. from Col 3.0 on.
  OpenRow(3, 1, 3);
  TEnemy* e = Spawn(5001, 2, 3);
  int moves = 0;
  while (e->DirX == 1 && moves < 100) {
    Step();
    ++moves;
  }
  EXPECT_DOUBLE_EQ(e->Col, 3.0);
  // About 25 steps of 0.04 bring it to Col 3 (the sum of the steps may land
  // a hair short of 3), then one blocked move snaps it onto the centre.
  EXPECT_GE(moves, 25);
  EXPECT_LE(moves, 27);
}

TEST_F(EnemyWalkTest, WandererNudgesAtACentre) {
  struct Case {
    int dirX, dirY, k;
    int wantX, wantY;
    bool blockBelow;
  };
  const Case cases[] = {
      {1, 0, 1, 1, 0, false},  {1, 0, 2, 0, 0, false},  {1, 0, 3, 0, 1, false}, {1, 0, 4, 0, -1, false},
      {0, 0, 2, -1, 0, false}, {0, 1, 4, 0, 0, false},  {-1, 0, 0, -1, 0, false},
      {1, 0, 3, 1, 0, true},  // the cell below is blocked: the old way is kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dirX << "," << c.dirY << " k=" << c.k);
    BlockGrid.fill(2);
    OpenRect(4, 4, 6, 6);
    if (c.blockBelow) Open(5, 6, 2);
    TEnemy* e = Spawn(5003, 5, 5);
    e->DirX = c.dirX;
    e->DirY = c.dirY;
    SeedNextDraw(5, c.k);
    Step();
    EXPECT_EQ(e->DirX, c.wantX);
    EXPECT_EQ(e->DirY, c.wantY);
    EXPECT_NEAR(e->Col, 5.0 + c.wantX * e->Speed, 1e-9);
    EXPECT_NEAR(e->Row, 5.0 + c.wantY * e->Speed, 1e-9);
    e->StartDying();
    e->DeathTime = -1;
    Step();
  }
}

TEST_F(EnemyWalkTest, WandererNudgedAgainstItsWayStandsAtTheCentre) {
  OpenRow(5, 1, 17);
  TEnemy* e = Spawn(5002, 5, 5);  // 1 in 20
  SeedNextDraw(20, 2);
  Step();
  EXPECT_EQ(e->DirX, 0);
  EXPECT_EQ(e->DirY, 0);
  // It stands until a later draw nudges it sideways along the row.
  int still = 0;
  while (e->DirX == 0 && still < 1000) {
    EXPECT_DOUBLE_EQ(e->Col, 5.0);
    Step();
    ++still;
  }
  EXPECT_GT(still, 1);
  EXPECT_NE(e->DirX, 0);
}

TEST_F(EnemyWalkTest, FlyerCrossesBricksButNotBlocks) {
  OpenRow(5, 1, 8);
  Open(4, 5, CellSoftBlock);
  Open(5, 5, CellSoftBlock);
  TEnemy* flyer = Spawn(5006, 3, 5);
  TEnemy* walker = Spawn(5001, 2, 5);
  flyer->DirX = walker->DirX = 1;
  double maxFlyer = 0, maxWalker = 0;
  for (int i = 0; i < 400; ++i) {
    Step();
    maxFlyer = std::max(maxFlyer, flyer->Col);
    maxWalker = std::max(maxWalker, walker->Col);
  }
  EXPECT_GT(maxFlyer, 5.0);
  EXPECT_LE(maxFlyer, 8.0);
  EXPECT_LE(maxWalker, 3.0);
}

TEST_F(EnemyWalkTest, DiagonalFlyerPassesPillarsOnlyWhileMoving) {
  // From (1, 1) flying down-right: the pillar at (2, 2) is passed.
  OpenRect(1, 1, 3, 3);
  Open(2, 2, CellPillar);
  TEnemy* e = Spawn(5007, 1, 1);
  e->DirX = 1;
  e->DirY = 1;
  SeedNextDraw(10, 0);  // no turn at the first centre
  Step();
  EXPECT_GT(e->Col, 1.0);
  EXPECT_GT(e->Row, 1.0);
  // A turn toward a pillar from a centre is refused: standing at (1, 1),
  // the draw 5 would point it at the pillar at (2, 2).
  BlockGrid.fill(2);
  OpenRect(1, 1, 3, 3);
  Open(2, 2, CellPillar);
  TEnemy* f = Spawn(5007, 1, 1);
  f->DirX = 0;
  f->DirY = 0;
  SeedNextDraw(10, 5);  // would turn to (1, 1), onto the pillar
  Step();
  EXPECT_EQ(f->DirX, 0);
  EXPECT_EQ(f->DirY, 0);
}

class EnemyChaseTest : public ::testing::Test, public test::EnemyField {};

TEST_F(EnemyChaseTest, HorizontalApproachComesFirst) {
  struct Case {
    bool blockRight;
    bool blockDown;
    double playerCol, playerRow;
    int wantX, wantY, wantMode;
  };
  const Case cases[] = {
      {false, false, 7, 7, 1, 0, 1},
      {true, false, 7, 7, 0, 1, 1},
      {false, false, 5, 7, 0, 1, 1},
      {false, false, 5, 2.6, 0, -1, 1},  // rounds the player's row to 3
      {true, true, 7, 7, 0, 0, 2},       // both ways shut: it starts wandering
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.playerCol << "," << c.playerRow);
    BlockGrid.fill(2);
    OpenRect(1, 1, 9, 9);
    if (c.blockRight) Open(6, 5, 2);
    if (c.blockDown) Open(5, 6, 2);
    PlayerAlive[1] = 1;
    PlayerCol[1] = c.playerCol;
    PlayerRow[1] = c.playerRow;
    TEnemy* e = Spawn(5005, 5, 5);
    SeedNextDraw(10, 0);  // a wandering draw that changes nothing
    Step();
    EXPECT_EQ(e->DirX, c.wantX);
    EXPECT_EQ(e->DirY, c.wantY);
    EXPECT_EQ(e->ChaseMode, c.wantMode);
    e->DeathTime = -1;
    Enemies[size_t(e->Slot)] = nullptr;
    Step();
  }
}

TEST_F(EnemyChaseTest, NearestLivingPlayerIsChased) {
  OpenRect(1, 1, 17, 13);
  PlayerCount = 3;
  PlayerAlive = {0, 1, 0, 1, 0};
  PlayerCol[1] = 1; PlayerRow[1] = 5;   // 4 away, alive
  PlayerCol[2] = 6; PlayerRow[2] = 5;   // nearer but dead
  PlayerCol[3] = 9; PlayerRow[3] = 5;   // 4 away too: the first found wins
  TEnemy* e = Spawn(5017, 5, 5);
  Step();
  EXPECT_EQ(e->DirX, -1);
}

TEST_F(EnemyChaseTest, WithoutALivingPlayerItWandersUntilADrawOfFive) {
  Open(5, 5);  // boxed in: every nudge is refused, so it stays at the centre
  PlayerAlive[1] = 0;
  TEnemy* e = Spawn(5005, 5, 5);
  Randomize(7);
  int fives = 0;
  for (int i = 0; i < 200; ++i) {
    const int k = PeekDraw(10);
    Step();
    EXPECT_EQ(e->ChaseMode, k == 5 ? 1 : 2) << "move " << i << " draw " << k;
    EXPECT_EQ(e->DirX, 0);
    EXPECT_EQ(e->DirY, 0);
    fives += k == 5;
  }
  EXPECT_GT(fives, 0);
}

TEST_F(EnemyChaseTest, ChaserSnapsOntoTheCentreItReaches) {
  OpenRow(5, 1, 17);
  PlayerAlive[1] = 1;
  PlayerCol[1] = 12;
  PlayerRow[1] = 5;
  TEnemy* e = Spawn(5005, 5, 5);
  bool sawWhole = false;
  for (int i = 0; i < 30; ++i) {
    Step();
    if (e->Col == 6.0) sawWhole = true;
  }
  EXPECT_TRUE(sawWhole);
  EXPECT_GT(e->Col, 6.0);
  EXPECT_EQ(e->DirX, 1);
}

}  // namespace
}  // namespace zmx
