/*
 * Drives enemies through burning, dying and removal on a small test field, and checks the side
 * effects: slots, points, little digits, frags and shadows. Tests write flames straight into the
 * grid or set DeathTime by hand, then advance the clock in 16 ms moves and read the sprites and
 * shared tables back. Two tables matter throughout: Enemies loses its entry when an enemy dies,
 * while EnemySlotUsed stays set until the sprite is removed. The last tests cover a full slot
 * table and the trio sent from an exit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "world/enemy.h"
#include "world_enemies_support.h"

namespace zmx {
namespace {

class EnemyDeathTest : public ::testing::Test, public test::EnemyField {
 protected:
  // Builds a new list of raw pointers on each call, so a list taken before a Step may name sprites
  // that Step has freed. Call it again after the digits are due to go.
  std::vector<TLittleDigits*> Digits() {
    std::vector<TLittleDigits*> out;
    for (int i = 0; i < Engine().Count(); ++i)
      if (auto* d = dynamic_cast<TLittleDigits*>(Engine().Items(i)); d && !d->IsDead()) out.push_back(d);
    return out;
  }
  // Compares addresses and reads s only after a match in the engine's list, so it may be called
  // with a pointer to a sprite already freed.
  bool Exists(const TMyImageSprite* s) {
    for (int i = 0; i < Engine().Count(); ++i)
      if (Engine().Items(i) == s && !s->IsDead()) return true;
    return false;
  }
};

TEST_F(EnemyDeathTest, BurningCellIsJudgedByRoundingHalfUp) {
  struct Case {
    double col;
    int burning;
    bool dies;
  };
  // 2.5 is the telling case: half up gives 3, while rounding halves to even would give 2. 3.5
  // gives 4 under both rules.
  const Case cases[] = {
      {3.5, 4, true}, {3.5, 3, false}, {2.5, 3, true}, {2.5, 2, false}, {3.49, 3, true}, {3.49, 4, false}, {4.0, 4, true}, {2.51, 3, true},
  };
  EnemyFreezeUntil = int32_t(GameClock) + 100000;  // no walking: the place stays as set
  OpenRow(3, 1, 17);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.col << " in fire at " << c.burning);
    FlameGrid.fill(0);
    TEnemy* e = Spawn(5001, 3, 3);
    e->Col = c.col;
    Burn(c.burning, 3);
    Step();
    EXPECT_EQ(e->DeathTime != 0, c.dies);
    EXPECT_EQ(Enemies[size_t(e->Slot)] == nullptr, c.dies);
    FlameGrid.fill(0);
    // Survivors still hold their slot, so each case is cleared by hand; -1 makes the next move
    // remove the enemy without the 1500 ms wait.
    e->DeathTime = -1;
    Enemies[size_t(e->Slot)] = nullptr;
    Step();
  }
}

TEST_F(EnemyDeathTest, DeathEmptiesTheSlotAtOnceAndRemovesAfter1500ms) {
  OpenRow(3, 1, 17);
  TEnemy* e = Spawn(5005, 3, 3);
  const int slot = e->Slot;
  Burn(3, 3);
  Step();
  const int64_t died = e->DeathTime;
  EXPECT_EQ(died, int64_t(GameClock));
  EXPECT_EQ(Enemies[size_t(slot)], nullptr);
  EXPECT_EQ(EnemySlotUsed[size_t(slot)], 1);
  EXPECT_EQ(e->FrameCount, 8);  // all frames of the picture
  EXPECT_FALSE(e->Looped);
  EXPECT_EQ(e->DirX, 0);
  // While it dies its slot cannot be handed out again.
  TEnemy* other = Spawn(5001, 5, 3);
  EXPECT_NE(other->Slot, slot);
  FlameGrid.fill(0);
  // Looks one move ahead: 93 moves make 1488 ms and the enemy must still exist, and the 94th, at
  // 1504 ms, falls outside the loop.
  while (int64_t(GameClock) + 16 - died <= 1500) {
    Step();
    ASSERT_TRUE(Exists(e));
  }
  Step();  // the first move more than 1500 ms after the death
  EXPECT_FALSE(Exists(e));
  EXPECT_EQ(EnemySlotUsed[size_t(slot)], 0);
  EXPECT_EQ(Score, 1000);
  TEnemy* next = Spawn(5001, 6, 3);
  EXPECT_EQ(next->Slot, slot);
}

TEST_F(EnemyDeathTest, PointsAreShownAsLittleDigits) {
  TEnemy* e = Spawn(5005, 3, 3);  // 1000 points
  e->DeathTime = -1;
  Enemies[size_t(e->Slot)] = nullptr;
  const double x = e->X, y = e->Y;
  Step();
  const auto digits = Digits();
  ASSERT_EQ(digits.size(), 4u);
  // Each digit is stored as its value plus one in FrameCount, so 1000 reads 2, 1, 1, 1.
  const int values[] = {2, 1, 1, 1};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(digits[i]->FrameCount, values[i]);
    EXPECT_DOUBLE_EQ(digits[i]->X, x + 4 + 8.0 * double(i));
    EXPECT_DOUBLE_EQ(digits[i]->Y, y + 14);
    EXPECT_EQ(int(digits[i]->Z), 100000);
  }
  Step();
  EXPECT_EQ(digits[0]->CurrentFrame(), 1);  // value 2 shows the digit 1
  EXPECT_EQ(digits[1]->CurrentFrame(), 0);
  // Gone in the first move after more than 2000 ms.
  const int64_t born = digits[0]->BornAt;
  while (int64_t(GameClock) + 16 - born <= 2000) Step();
  EXPECT_EQ(Digits().size(), 4u);
  Step();
  EXPECT_EQ(Digits().size(), 0u);
}

TEST_F(EnemyDeathTest, BattlePaysNoPointsButCountsTheFlameOwner) {
  GameKind = GameKinds::Battle;
  PlayerCount = 3;
  OpenRow(3, 1, 17);
  TEnemy* a = Spawn(5001, 3, 3);
  TEnemy* b = Spawn(5002, 6, 3);
  // The third argument is the flame's owner, so the two deaths must be credited to players 2 and 3
  // separately.
  Burn(3, 3, 2);
  Burn(6, 3, 3);
  Step();
  EXPECT_EQ(EnemyFrags[2], 1);
  EXPECT_EQ(EnemyFrags[3], 1);
  Step(3);  // still burning, already dying: no second count
  EXPECT_EQ(EnemyFrags[2], 1);
  a->DeathTime = b->DeathTime = -1;
  Step();
  EXPECT_EQ(Score, 0);
  EXPECT_TRUE(Digits().empty());
}

TEST_F(EnemyDeathTest, ShadowShrinksThenVanishesForGood) {
  TEnemy* e = Spawn(5001, 3, 3);  // 4 walking frames of 8
  TMyImageSprite* shadow = e->Shadow;
  Burn(3, 3);
  std::vector<std::string> seen;
  // 60 moves are 960 ms, short of the 1500 ms removal, so the enemy and its shadow can still be
  // read after the loop.
  for (int i = 0; i < 60; ++i) {
    Step();
    const std::string name = shadow->Visible ? PictureName(shadow) : "hidden";
    if (seen.empty() || seen.back() != name) seen.push_back(name);
  }
  // Death frames start at 5: stage 2, then 3, then the shadow goes.
  EXPECT_EQ(seen, (std::vector<std::string>{"shadow2", "shadow3", "hidden"}));
  EXPECT_DOUBLE_EQ(shadow->X, e->X);
  EXPECT_DOUBLE_EQ(shadow->Y, e->Y + 50);
}

TEST_F(EnemyDeathTest, FrozenEnemiesStillAnimateAndDie) {
  OpenRow(3, 1, 17);
  EnemyFreezeUntil = int32_t(GameClock) + 30000;
  TEnemy* e = Spawn(5003, 3, 3);
  Step(10);
  EXPECT_DOUBLE_EQ(e->Col, 3.0);
  // Ten moves are 160 ms, which at 0.003 frames per ms is about 0.48 of a frame.
  EXPECT_GT(e->FramePos, 0.4);
  // Still in its slot and alive: a player entering its cell is touched.
  EXPECT_EQ(Enemies[size_t(e->Slot)], e);
  EXPECT_EQ(e->DeathTime, 0);
  Burn(3, 3);
  Step();
  EXPECT_NE(e->DeathTime, 0);
  // When the freeze ends the others walk on.
  FlameGrid.fill(0);
  TEnemy* f = Spawn(5001, 6, 3);
  EnemyFreezeUntil = int32_t(GameClock);
  Step();
  EXPECT_GT(f->Col, 6.0);
}

TEST_F(EnemyDeathTest, KilledOutrightIsRemovedLaterWithItsPoints) {
  TEnemy* e = Spawn(5004, 3, 3);  // 800 points
  const int32_t frames = e->FrameCount;
  // What the stage step does on a kill-all request.
  e->DeathTime = GameClock;
  Enemies[size_t(e->Slot)] = nullptr;
  Step();
  EXPECT_EQ(e->FrameCount, frames);  // no death frames
  // With the move above this makes 96 moves, 1536 ms after the death, just past the 1500 ms limit.
  Step(95);
  EXPECT_FALSE(Exists(e));
  EXPECT_EQ(Score, 800);
}

TEST_F(EnemyDeathTest, CreatorsRefuseWhenAllSlotsAreTaken) {
  for (int i = 1; i <= 100; ++i) ASSERT_NE(Spawn(5001, 1, 1), nullptr);
  // An unchanged sprite count shows that the refused call left no half-made enemy or shadow in the
  // engine.
  const int before = Engine().Count();
  EXPECT_EQ(Spawn(5001, 1, 1), nullptr);
  EXPECT_EQ(Engine().Count(), before);
  EXPECT_EQ(EnemySlotCount, 100);
}

TEST_F(EnemyDeathTest, ExitSendsThreeOfOneOrdinaryKind) {
  Open(4, 4);
  SendExitEnemies(4, 4);
  ASSERT_EQ(EnemySlotCount, 3);
  const int kind = Enemies[1]->EnemyKind;
  EXPECT_GE(kind, 5001);
  EXPECT_LE(kind, 5008);
  for (int s = 1; s <= 3; ++s) {
    EXPECT_EQ(Enemies[size_t(s)]->EnemyKind, kind);
    EXPECT_DOUBLE_EQ(Enemies[size_t(s)]->Col, 4.0);
    EXPECT_EQ(EnemySlotUsed[size_t(s)], 1);
  }
}

}  // namespace
}  // namespace zmx
