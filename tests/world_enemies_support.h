#pragma once
// A small playfield for the enemy and boss tests: every cell a level block
// except the cells a test opens, hand-made enemy pictures, and a step that
// runs one move pass of 16 ms.
#include <initializer_list>
#include <string>
#include <utility>

#include "app/game_state.h"
#include "app/random.h"
#include "platform/picture_collection.h"
#include "world/boss_state.h"
#include "world/enemy.h"
#include "world/player_state.h"
#include "world/playfield.h"
#include "world_test_support.h"

namespace zmx::test {

struct EnemyField : WorldFixture {
  EnemyField() {
    for (int k = 5001; k <= 5019; ++k) AddPicture(std::to_string(k), 32, 64, 8);
    for (const char* n : {"shadow1", "shadow2", "shadow3"}) AddPicture(n, 32, 9);
    AddPicture("little_digits", 8, 10, 10);
    AddPicture("pole1", 128, 128, 2);
    AddPicture("pole2", 128, 128, 3);
    for (const char* d : {"left", "right", "up", "down"}) {
      AddPicture(std::string("boss1_") + d, 32, 64, 1);
      AddPicture(std::string("boss1_seg_") + d, 32, 64, 2);
      AddPicture(std::string("boss1_hvost_") + d, 32, 64, 4);
      for (int ph = 1; ph <= 4; ++ph) AddPicture("boss3_" + std::to_string(ph) + "_" + d, 32, 64, 6);
    }
    AddPicture("boss1_dead", 32, 64, 5);
    for (int k : {5201, 5202, 5203, 5305, 5306, 5401, 5402, 5403, 5404}) AddPicture(std::to_string(k), 32, 64, 6);
    for (int k : {5204, 5205, 5206}) AddPicture(std::to_string(k), 32, 64, 3);
    AddPicture("5207", 32, 64, 4);

    GameKind = GameKinds::Story;
    PlayerCount = 1;
    StageNumber = 1;
    GameClock = 100000;
    EnemyFreezeUntil = 0;
    Score = 0;
    ClearPlayfield();
    BlockGrid.fill(2);
    Enemies.fill(nullptr);
    EnemySlotUsed.fill(0);
    EnemySlotCount = 0;
    PlayerAlive.fill(0);
    BossTimer.fill(0);
    BossMinions.fill(0);
    BossSegments.fill(0);
    WormOffset.fill(0.0);
    WormPath = {};
    Randomize(1);
  }

  static void Open(int c, int r, int code = CellEmpty) { BlockGrid[size_t(CellIndex(c, r))] = code; }
  static void OpenRow(int r, int c0, int c1) {
    for (int c = c0; c <= c1; ++c) Open(c, r);
  }
  static void OpenRect(int c0, int r0, int c1, int r1) {
    for (int r = r0; r <= r1; ++r) OpenRow(r, c0, c1);
  }
  static void Burn(int c, int r, int owner = 1) {
    FlameGrid[size_t(CellIndex(c, r))] = 1;
    FlameOwnerGrid[size_t(CellIndex(c, r))] = owner;
  }
  static void Douse(int c, int r) { FlameGrid[size_t(CellIndex(c, r))] = 0; }

  TEnemy* Spawn(int kind, int c, int r) { return CreateEnemy(std::to_string(kind), c, r); }

  // One move pass of 16 ms, then the killed sprites are freed.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      GameClock += 16;
      Engine().Move(16);
      Engine().FreeKilledSprites();
    }
  }

  // Seeds the random source so that the next Random(n) gives k.
  static void SeedNextDraw(int32_t n, int32_t k) {
    for (uint32_t seed = 1;; ++seed) {
      Randomize(seed);
      if (Random(n) == k) {
        Randomize(seed);
        return;
      }
    }
  }
  // The value the next Random(n) will give, leaving the source as it was.
  static int32_t PeekDraw(int32_t n) {
    const uint32_t saved = RandSeed;
    const int32_t k = Random(n);
    RandSeed = saved;
    return k;
  }

  static std::string PictureName(const TMyImageSprite* s) { return s->Picture ? s->Picture->Name : ""; }
  int CountSprites(const std::string& picture) {
    int n = 0;
    for (int i = 0; i < Engine().Count(); ++i)
      if (!Engine().Items(i)->IsDead() && PictureName(Engine().Items(i)) == picture) ++n;
    return n;
  }
};

}  // namespace zmx::test
