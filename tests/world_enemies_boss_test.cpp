#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/enemy.h"
#include "world_enemies_support.h"

namespace zmx {
namespace {

class BossTest : public ::testing::Test, public test::EnemyField {
 protected:
  TEnemy* SpawnBoss(int kind, int c, int r, int m = 1) {
    TEnemy* e = Spawn(kind, c, r);
    e->BossNo = m;
    return e;
  }
  void Freeze() { EnemyFreezeUntil = int32_t(GameClock) + 1000000; }
  // One burning move on (c, r), then the fire is out.
  void Flame(int c, int r) {
    Burn(c, r);
    Step();
    Douse(c, r);
  }
  // Moves until boss m is vulnerable again.
  void WaitOutTimer(int m) {
    while (BossTimer[size_t(m)] > int64_t(GameClock)) Step();
  }
  std::vector<TEnemy*> Alive(int kind) {
    std::vector<TEnemy*> out;
    for (int s = 1; s <= EnemySlotCount; ++s)
      if (Enemies[size_t(s)] && Enemies[size_t(s)]->EnemyKind == kind) out.push_back(Enemies[size_t(s)]);
    return out;
  }
  int Brood() {
    int n = 0;
    for (int k = 5204; k <= 5207; ++k) n += int(Alive(k).size());
    return n;
  }
};

TEST_F(BossTest, ConsecutiveFlamesCountAsOneHit) {
  struct Case {
    int kind;
    std::string nextPicture;
    double nextSpeed;
  };
  const Case cases[] = {
      {5301, "boss3_2_down", 0.02}, {5305, "5306", 0.03}, {5201, "5202", 0.045}, {5202, "5203", 0.03},
      {5401, "5402", 0.02},
  };
  Freeze();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    BossTimer.fill(0);
    TEnemy* e = SpawnBoss(c.kind, 5, 5);
    e->ShieldOn = false;
    e->ShieldToggleAt = int32_t(GameClock) + 1000000;  // shield kept down
    Burn(5, 5);
    Step();
    const int64_t hitAt = GameClock;
    Step();  // the next flame finds it invulnerable
    Douse(5, 5);
    EXPECT_EQ(e->EnemyKind, c.kind + 1);
    EXPECT_EQ(BossTimer[1], hitAt + 2500);
    EXPECT_EQ(PictureName(e), c.nextPicture);
    EXPECT_DOUBLE_EQ(e->Speed, c.nextSpeed);
    EXPECT_EQ(e->DeathTime, 0);
    e->DeathTime = -1;
    Enemies[size_t(e->Slot)] = nullptr;
    Step();
  }
}

TEST_F(BossTest, FourPhaseBossDiesOnTheFifthHitWithItsPoints) {
  Freeze();
  TEnemy* e = SpawnBoss(5301, 5, 5);
  for (int hit = 1; hit <= 3; ++hit) {
    Flame(5, 5);
    EXPECT_EQ(e->EnemyKind, 5301 + hit);
    WaitOutTimer(1);
  }
  Flame(5, 5);
  EXPECT_NE(e->DeathTime, 0);
  EXPECT_EQ(PictureName(e), "boss3_4_down");
  EXPECT_EQ(e->FrameCount, 6);
  Step(95);
  EXPECT_EQ(Score, 10000);
  EXPECT_EQ(EnemySlotUsed[1], 0);
}

TEST_F(BossTest, BlinksWhileInvulnerable) {
  Freeze();
  TEnemy* e = SpawnBoss(5302, 5, 5);
  Flame(5, 5);
  bool seenHidden = false, seenShown = false;
  while (BossTimer[1] > int64_t(GameClock)) {
    const int64_t t = (BossTimer[1] - int64_t(GameClock) - 16) * 20 / 2500;
    Step();
    if (BossTimer[1] > int64_t(GameClock)) {
      EXPECT_EQ(e->Visible, t % 2 == 1);
    }
    (e->Visible ? seenShown : seenHidden) = true;
  }
  Step();
  EXPECT_TRUE(e->Visible);
  EXPECT_TRUE(seenHidden && seenShown);
}

TEST_F(BossTest, FourPhaseBossShowsItsDirection) {
  OpenRow(5, 1, 17);
  TEnemy* e = SpawnBoss(5303, 5, 5);
  SeedNextDraw(5, 0);
  Step();
  EXPECT_EQ(PictureName(e), "boss3_3_right");
  EXPECT_EQ(e->ShownDir, 4);
}

class WormTest : public BossTest {
 protected:
  WormTest() {
    OpenRow(7, 1, 17);
    Open(12, 7, CellBomb);
    PlayerAlive[1] = 1;
    PlayerCol[1] = 17;
    PlayerRow[1] = 7;
    head = SpawnBoss(5101, 9, 7);
    head->ShownDir = 3;
  }
  // Walks the head right until it stands on column c.
  void WalkTo(int c) {
    for (int i = 0; i < 2000 && head->Col != c; ++i) Step();
    ASSERT_DOUBLE_EQ(head->Col, c);
  }
  std::vector<TEnemy*> Segments() {
    std::vector<TEnemy*> out(7, nullptr);
    for (TEnemy* s : Alive(5102)) out[size_t(s->SegmentNo)] = s;
    return out;
  }
  TEnemy* head;
};

TEST_F(WormTest, BodyIsSpawnedOnLeavingTheStartCellAndFollowsThePath) {
  Step(20);
  EXPECT_TRUE(Alive(5102).empty());
  EXPECT_EQ(PictureName(head), "boss1_right");
  WalkTo(16);  // over the bomb at (12, 7)
  EXPECT_TRUE(head->BodySpawned);
  EXPECT_EQ(BossSegments[1], 6);
  const auto segs = Segments();
  for (int j = 1; j <= 6; ++j) {
    ASSERT_NE(segs[size_t(j)], nullptr) << j;
    EXPECT_DOUBLE_EQ(segs[size_t(j)]->Col, 16.0 - j);
    EXPECT_DOUBLE_EQ(segs[size_t(j)]->Row, 7.0);
  }
  EXPECT_EQ(PictureName(segs[6]), "boss1_hvost_right");
  EXPECT_EQ(segs[6]->FrameCount, 4);
  EXPECT_EQ(PictureName(segs[3]), "boss1_seg_right");
  // Half-way to the next cell every segment is half-way too.
  for (int i = 0; i < 25; ++i) Step();
  EXPECT_NEAR(WormOffset[1], 0.5, 1e-9);
  EXPECT_NEAR(Segments()[2]->Col, 14.5, 1e-9);
  EXPECT_EQ(int(head->Z), 32 * 7 + 11000);
}

TEST_F(WormTest, AHitOnAnySegmentRemovesTheLast) {
  WalkTo(16);
  Freeze();
  auto segs = Segments();
  const int32_t tailSlot = segs[6]->Slot;
  const TEnemy* tail = segs[6];
  Flame(14, 7);  // segment 2 burns
  EXPECT_EQ(BossSegments[1], 5);
  // The last segment went at once (death time -1): its slot is empty and the
  // engine has freed it already.
  EXPECT_EQ(Enemies[size_t(tailSlot)], nullptr);
  bool tailStillThere = false;
  for (int i = 0; i < Engine().Count(); ++i) tailStillThere |= Engine().Items(i) == tail;
  EXPECT_FALSE(tailStillThere);
  EXPECT_EQ(segs[2]->DeathTime, 0);
  EXPECT_EQ(segs[5]->ShownDir, 0);
  Flame(14, 7);  // invulnerable now
  EXPECT_EQ(BossSegments[1], 5);
  Step();
  EXPECT_EQ(Alive(5102).size(), 5u);
  EXPECT_EQ(Score, 0);  // segments pay nothing
}

TEST_F(WormTest, HeadDiesLastWithItsOwnPicture) {
  WalkTo(16);
  EnemyFreezeUntil = int32_t(GameClock) + 1000000;
  for (int hit = 0; hit < 6; ++hit) {
    Flame(16, 7);
    EXPECT_EQ(head->DeathTime, 0);
    WaitOutTimer(1);
  }
  EXPECT_EQ(BossSegments[1], 0);
  EXPECT_TRUE(Alive(5102).empty());
  Flame(16, 7);
  EXPECT_NE(head->DeathTime, 0);
  EXPECT_EQ(PictureName(head), "boss1_dead");
  EXPECT_EQ(head->FrameCount, 5);
  EXPECT_FALSE(head->Looped);
  EXPECT_DOUBLE_EQ(head->FrameRate, 0.004);
  Step(95);
  EXPECT_EQ(Score, 10000);
}

class HatcheryTest : public BossTest {};

TEST_F(HatcheryTest, LaysNothingWhileOnAnEggAndEggsHatch) {
  Freeze();
  TEnemy* boss = SpawnBoss(5201, 5, 5);
  Step(25);  // 400 ms: not yet
  EXPECT_EQ(Brood(), 0);
  Step();
  ASSERT_EQ(Alive(5204).size(), 1u);
  TEnemy* egg = Alive(5204)[0];
  EXPECT_DOUBLE_EQ(egg->Col, 5.0);
  EXPECT_EQ(egg->BossNo, 1);
  Step(150);  // 2.4 s on its egg (and then its hatchling): nothing more laid
  EXPECT_EQ(Brood(), 1);
  EXPECT_EQ(BossMinions[1], 1);
  EXPECT_EQ(egg->EnemyKind, 5206);
  Flame(5, 5);  // the boss is hit, the egg is unhurt
  EXPECT_EQ(boss->EnemyKind, 5202);
  EXPECT_EQ(egg->DeathTime, 0);
  Step(200);
  EXPECT_EQ(Brood(), 1);
  EXPECT_EQ(BossMinions[1], 1);
  EXPECT_EQ(egg->EnemyKind, 5207);
  EXPECT_EQ(egg->Points, 450);
  EXPECT_EQ(egg->FrameCount, 2);
  EXPECT_TRUE(egg->Looped);
  EXPECT_EQ(PictureName(egg), "5207");
}

TEST_F(HatcheryTest, NeverMoreThanSevenBrood) {
  Freeze();
  TEnemy* boss = SpawnBoss(5201, 5, 5);
  int row = 1;
  int maxBrood = 0;
  for (int i = 0; i < 1500; ++i) {
    Step();
    // Each new egg is carried off the boss's cell so the boss may lay again.
    for (int k = 5204; k <= 5207; ++k)
      for (TEnemy* e : Alive(k))
        if (e->Col == boss->Col && e->Row == boss->Row) {
          e->Col = 1;
          e->Row = row++;
        }
    maxBrood = std::max(maxBrood, Brood());
    EXPECT_EQ(BossMinions[1], Brood());
  }
  EXPECT_EQ(maxBrood, 7);
  // A hatchling burnt makes room for one more egg.
  TEnemy* hatchling = Alive(5207).at(0);
  Flame(int(hatchling->Col), int(hatchling->Row));
  EXPECT_NE(hatchling->DeathTime, 0);
  EXPECT_EQ(BossMinions[1], 6);
  Step(30);
  EXPECT_EQ(BossMinions[1], 7);
}

TEST_F(BossTest, ShieldUpKeepsThePhaseAndFlashesThePole) {
  Freeze();
  TEnemy* e = SpawnBoss(5401, 5, 5);
  ASSERT_NE(e->Pole, nullptr);
  Step();
  const int32_t upAt = int32_t(GameClock);
  EXPECT_TRUE(e->ShieldOn);
  EXPECT_TRUE(e->Shielded);
  EXPECT_DOUBLE_EQ(e->Pole->X, e->X - 32);
  EXPECT_DOUBLE_EQ(e->Pole->Y, e->Y - 24);
  Flame(5, 5);
  EXPECT_EQ(e->EnemyKind, 5401);
  EXPECT_EQ(PictureName(e->Pole), "pole2");
  Step(15);  // 200 ms after the fire the warning ends
  EXPECT_EQ(PictureName(e->Pole), "pole1");
  EXPECT_EQ(e->PoleFlashUntil, 0);
  // Fire next to it (not on it) flashes the pole too.
  Flame(6, 5);
  EXPECT_EQ(PictureName(e->Pole), "pole2");
  // Shield down: up for 1 to 5 s, then down for 3 s.
  EXPECT_GE(e->ShieldToggleAt - upAt, 1000);
  EXPECT_LT(e->ShieldToggleAt - upAt, 5000);
  while (e->ShieldOn) Step();
  EXPECT_FALSE(e->Shielded);
  EXPECT_FALSE(e->Pole->Visible);
  EXPECT_EQ(e->ShieldToggleAt, int32_t(GameClock) + 3000);
  Flame(5, 5);
  EXPECT_EQ(e->EnemyKind, 5402);
}

TEST_F(BossTest, HatcheryIsShieldedInAllPhasesOnlyOnStage64) {
  for (int stage : {64, 63}) {
    SCOPED_TRACE(stage);
    StageNumber = stage;
    BossTimer.fill(0);
    Freeze();
    TEnemy* e = SpawnBoss(5201, 5, 5);
    BossMinions[1] = 7;  // no eggs in the way
    EXPECT_EQ(e->Pole != nullptr, stage == 64);
    for (int phase = 0; phase < 3; ++phase) {
      if (stage == 64) {
        e->ShieldOn = false;
        e->ShieldToggleAt = 0;  // goes up at the next move
        Step();
        ASSERT_TRUE(e->Shielded);
        const int kind = e->EnemyKind;
        Flame(5, 5);
        EXPECT_EQ(e->EnemyKind, kind);
        EXPECT_EQ(e->DeathTime, 0);
        e->ShieldOn = true;
        e->ShieldToggleAt = 0;  // goes down at the next move
      }
      Flame(5, 5);
      EXPECT_FALSE(e->Shielded);
      WaitOutTimer(1);
    }
    EXPECT_NE(e->DeathTime, 0);
    EXPECT_EQ(e->Pole, nullptr);
    e->DeathTime = -1;
    Step();
  }
}

}  // namespace
}  // namespace zmx
