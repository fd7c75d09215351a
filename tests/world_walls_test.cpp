/*
 * Plays the game forward in steps and checks what fire does to bricks, exits, extras and hint
 * pointers, and how a player's ground shadow behaves. The tests build a field, place things by
 * column and row, then call Step, which advances the clock by 16 ms unless told otherwise. Waits
 * are therefore step counts: 22 steps make 352 ms, just past the 350 ms a brick takes to crumble.
 * Fire comes from BurstingBomb or is faked by writing BreakStart or a FlameGrid cell. Sprites move
 * in turn within a step, so some effects are checked one step after their cause.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "world_players_support.h"

namespace zmx {
namespace {

class WorldWallsTest : public test::PlayfieldTest {
 protected:
  // A bomb whose fuse has already run out, so it goes off in its first move.
  TBomb* BurstingBomb(int c, int r, int length = 1) {
    TBomb* b = Bomb(2, c, r, length);
    b->LaidAt -= 3000;
    return b;
  }
  // Slots count from 1, so the scan includes EnemySlotCount itself. Empty slots are skipped, so an
  // empty result means that the exit has called nobody.
  std::vector<TEnemy*> Called() {
    std::vector<TEnemy*> out;
    for (int s = 1; s <= EnemySlotCount; ++s)
      if (Enemies[size_t(s)]) out.push_back(Enemies[size_t(s)]);
    return out;
  }
};

TEST_F(WorldWallsTest, BrickHitTwiceCrumblesOnceAfter350Ms) {
  Build();
  Put(1, 1, 13);
  TWall* brick = Brick(5, 3);
  TWall* shadow = ShadowSprites[size_t(CellIndex(5, 4))];
  ASSERT_NE(shadow, nullptr);
  // Length 2 from column 3 reaches column 5, so the blast just touches the brick. The later bomb
  // at column 7 reaches it the same way from the right.
  BurstingBomb(3, 3, 2);
  Step();
  const int32_t hit = brick->BreakStart;
  ASSERT_EQ(hit, int32_t(GameClock));
  Step(6);
  BurstingBomb(7, 3, 2);  // a second blast reaches it 112 ms later
  Step();
  EXPECT_EQ(brick->BreakStart, hit) << "the second hit changes nothing";
  Step(14);  // 336 ms after the hit
  EXPECT_EQ(At(BlockGrid, 5, 3), CellSoftBlock);
  EXPECT_EQ(FlameOn(5, 3), "");
  // Step 22 since the hit, at 352 ms. Had the second blast restarted the count, the brick would
  // stand for another 112 ms.
  Step(1);
  EXPECT_EQ(At(BlockGrid, 5, 3), CellEmpty);
  EXPECT_EQ(BlockSprites[size_t(CellIndex(5, 3))], nullptr);
  EXPECT_EQ(ShadowSprites[size_t(CellIndex(5, 4))], nullptr) << "its shadow goes with it";
  // The brick may be destroyed by now, so its pointer is only compared, not followed.
  for (TWall* w : Live<TWall>()) EXPECT_NE(w, brick);
}

TEST_F(WorldWallsTest, BrickOverTheExitLeavesItsShadowAndUncoversTheExit) {
  WorldNumber = 2;
  Build();
  Put(1, 1, 13);
  TWall* brick = Brick(5, 3);
  TWall* exit = Exit(5, 3);
  TWall* shadow = ShadowSprites[size_t(CellIndex(5, 4))];
  ASSERT_EQ(shadow->Picture->Name, "wall_shadow_2");
  // Starts the crumbling without a bomb, so no flame reaches the exit underneath.
  brick->BreakStart = int32_t(GameClock);
  Step(22);
  EXPECT_EQ(At(BlockGrid, 5, 3), CellEmpty);
  EXPECT_EQ(ExitState, ExitStates::Closed);
  EXPECT_EQ(ShadowSprites[size_t(CellIndex(5, 4))], shadow);
  // The shadow in the cell below stays the same object, and only its picture changes, which is
  // checked one step after the brick's cell empties.
  Step();
  EXPECT_TRUE(exit->Visible);
  EXPECT_EQ(shadow->Picture->Name, "wall_shadow_1");
}

TEST_F(WorldWallsTest, AnEarlierLinesExitStaysHiddenAndInert) {
  Build();
  Put(1, 1, 13);
  TWall* earlier = Exit(5, 3);  // hidden by a solid-block line, then built over
  TWall* exit = Exit(9, 3);     // the brick line's: the stage's exit
  ASSERT_EQ(ExitWall, exit);
  Step(1, 6000);  // both armed
  BurstingBomb(4, 3);
  Step(30);
  EXPECT_FALSE(earlier->Visible) << "its cell is empty, but it is not the stage's exit";
  EXPECT_TRUE(Called().empty()) << "fire on it calls no enemies";
  EXPECT_TRUE(exit->Visible);
}

TEST_F(WorldWallsTest, ExitAnswersFireWithThreeEnemiesOnlyOnceArmed) {
  Build();
  Put(1, 1, 13);
  TWall* exit = Exit(5, 3);
  // No brick covered this exit, so the test sets the state that breaking one would have left.
  ExitState = ExitStates::Closed;
  BurstingBomb(4, 3);
  Step(25);  // 400 ms: the flame on the exit came and went
  EXPECT_TRUE(exit->Visible);
  EXPECT_TRUE(Called().empty()) << "not armed in its first 5 seconds";

  Step(1, 5000);
  // A slot freed earlier is taken first.
  EnemySlotCount = 2;
  // Slot 1 is free and slot 2 taken, so the three enemies must get slot 1 and then 3 and 4, beyond
  // the old count.
  EnemySlotUsed[2] = 1;
  BurstingBomb(6, 3);
  Step();
  EXPECT_TRUE(exit->ExitHeated || At(FlameGrid, 5, 3) > 0);
  Step(18);  // 288 ms: the flame still burns
  EXPECT_TRUE(Called().empty());
  int steps = 0;
  while (Called().empty() && steps < 10) {
    Step();
    ++steps;
  }
  EXPECT_EQ(steps, 2) << "out at 304 ms, and the exit (moved before the flame) sees it in the next pass";
  const auto enemies = Called();  // created in this pass: not moved yet
  ASSERT_EQ(enemies.size(), 3u);
  std::set<int32_t> kinds, slots;
  for (TEnemy* e : enemies) {
    kinds.insert(e->EnemyKind);
    slots.insert(e->Slot);
    EXPECT_EQ(e->Col, 5);
    EXPECT_EQ(e->Row, 3);
    EXPECT_EQ(e->X, CellLeft(5));
    EXPECT_EQ(e->Y, CellTop(3) - 16);
    // For row 3 this is 96 + 10000 = 10096.
    EXPECT_EQ(int32_t(e->Z), Round(32.0 * 3) + 10000);
    EXPECT_EQ(EnemySlotUsed[size_t(e->Slot)], 1);
  }
  EXPECT_EQ(kinds.size(), 1u) << "one kind for all three";
  EXPECT_GE(*kinds.begin(), 5001);
  EXPECT_LE(*kinds.begin(), 5008);
  EXPECT_EQ(slots, (std::set<int32_t>{1, 3, 4}));
  EXPECT_FALSE(exit->ExitHeated);
  Step(30);
  EXPECT_EQ(Called().size(), 3u) << "one burst, one call";
}

TEST_F(WorldWallsTest, HiddenExtraShowsWhenItsBrickIsGoneAndPaysWhenTaken) {
  Build();
  Put(1, 1, 13);
  TWall* brick = Brick(5, 3);
  TExtra* extra = Extra(6017, 5, 3, 15000);
  Step();
  EXPECT_FALSE(extra->Visible);
  brick->BreakStart = int32_t(GameClock);
  Step(22);
  EXPECT_TRUE(extra->Visible);
  Score = 0;
  Put(1, 5, 3);
  Step();
  EXPECT_EQ(Score, 15000);
}

TEST_F(WorldWallsTest, BurningExtraPaysNothing) {
  Build();
  Put(1, 1, 13);
  TExtra* extra = Extra(6017, 5, 3, 15000);
  Step();
  ASSERT_TRUE(extra->Visible);
  BurstingBomb(4, 3);
  Score = 0;
  Step();
  Step();
  EXPECT_TRUE(extra->Burning);
  EXPECT_EQ(extra->Points, 0);
  // The cell is cleared and the points are gone as soon as the extra burns, though its sprite
  // lives on until the fire ends.
  EXPECT_EQ(At(ExtraGrid, 5, 3), 0);
  Step();
  EXPECT_EQ(extra->CurrentFrame(), 2) << "shows its burnt frame from its next move";
  ASSERT_NE(extra->Fire, nullptr);
  EXPECT_EQ(extra->Fire->Picture->Name, "flame");
  EXPECT_EQ(int32_t(extra->Fire->Z), 20000);
  Step(31);
  EXPECT_TRUE(Live<TExtra>().empty());
  for (TWall* w : Live<TWall>()) EXPECT_NE(w->Picture->Name, "flame");
  EXPECT_EQ(Score, 0);
}

TEST_F(WorldWallsTest, ExtraUncoveredUnderAFlameBurnsAtOnce) {
  Build();
  Put(1, 1, 13);
  TWall* brick = Brick(5, 3);
  TExtra* extra = Extra(6001, 5, 3, 200);
  brick->BreakStart = int32_t(GameClock);
  // The cell is marked by hand, so it still counts as burning when the brick goes at 352 ms.
  At(FlameGrid, 5, 3) = 1;
  Step(21);  // 336 ms: still covered
  EXPECT_FALSE(extra->Visible);
  Step();
  EXPECT_TRUE(extra->Visible);
  EXPECT_TRUE(extra->Burning);
}

TEST_F(WorldWallsTest, HintPointerGoesWithItsBrick) {
  Build();
  Put(1, 1, 13);
  TWall* brick = Brick(5, 3);
  Extra(6001, 5, 3, 200);
  Brick(7, 3);
  Extra(6002, 7, 3, 200);
  PlaceHintPointers();
  ASSERT_EQ(HintPointerCount, 2);
  brick->BreakStart = int32_t(GameClock);
  Step(22);
  // Pointers are numbered from 1: the first belongs to the broken brick at column 5, the second to
  // the brick still standing at column 7.
  EXPECT_EQ(HintPointers[1], nullptr);
  EXPECT_NE(HintPointers[2], nullptr);
  RemoveHintPointers();
}

TEST_F(WorldWallsTest, GroundShadowFollowsItsPlayerUntilTheDeathPicture) {
  Build();
  TWall* shadow = nullptr;
  for (TWall* w : Live<TWall>())
    if (w->FollowPlayer == 1) shadow = w;
  ASSERT_NE(shadow, nullptr);
  Put(1, 3, 3);
  Hold(1, test::kRight);
  Step();
  // Col is read after the move, so the shadow must have followed within the same step. Row 3 puts
  // Y at 52 + 64 + 23 = 139.
  EXPECT_DOUBLE_EQ(shadow->X, 48 + 32 * (Player(1).Col - 1) + 2);
  EXPECT_DOUBLE_EQ(shadow->Y, 52 + 32 * (3 - 1) + 23);
  EXPECT_EQ(int32_t(shadow->Z), 2000);
  EXPECT_TRUE(shadow->Visible);
  At(FlameGrid, 4, 3) = 1;
  ReleaseAll();
  Player(1).Col = 4;
  Step();
  ASSERT_NE(Player(1).DeathTime, 0);
  // With the step above this makes 37 moves, one short of the change; the next two go past it.
  Step(36);  // the death picture reaches its fourth frame at 38 moves
  EXPECT_TRUE(shadow->Visible);
  Step(2);
  EXPECT_FALSE(shadow->Visible);
}

}  // namespace
}  // namespace zmx
