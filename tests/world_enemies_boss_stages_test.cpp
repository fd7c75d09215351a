// Plays every boss stage of the game's level file headless until all its
// enemies are dead. Nothing is burnt by the test: it steers player 1 onto a
// free cell next to an enemy and presses the bomb key there, and the
// player's own bomb laying, the bomb's fuse, its blast and the flames do
// the rest. Once the last enemy is gone the exit opens at (9, 7); in the
// arenas whose corners bricks close, the exit lies under one of the bricks,
// and a pointer shows it while the brick stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "app/settings.h"
#include "assets/level_file.h"
#include "flow/screens.h"
#include "world/bomb.h"
#include "world/player.h"
#include "world/stage_build.h"
#include "world/walls.h"
#include "world_enemies_support.h"

namespace zmx {
namespace {

using test::LevelFileText;

constexpr int kBombKey = 9 + 5;  // player 1's bomb control

class BossArenaFixture : public test::EnemyField {
 public:
  BossArenaFixture() {
    for (int w = 1; w <= 8; ++w) {
      AddPicture("wall_shadow_" + std::to_string(w), 32, 32);
      for (int b = 1; b <= 5; ++b) AddPicture(std::to_string(b) + "_" + std::to_string(w), 32, 32);
    }
    AddPictures({"shadow_player", "pointer", "pointer_door", "stage_digits", "stage_passw_symbols", "big_digits",
                 "explos_0"});
    AddPicture("5555", 32, 32, 14);
    AddPicture("bomb", 32, 48, 4);
    for (const char* arm : {"explos_r", "explos_l", "explos_u", "explos_d"}) {
      AddPicture(arm, 32, 32, 6);
      AddPicture(std::string(arm) + "p", 32, 32, 6);
    }
    for (int p = 1; p <= 4; ++p)
      for (const char* s : {"_dead", "_left", "_right", "_up", "_down", "_out"})
        AddPicture("player" + std::to_string(p) + s, 64, 64, 4);
    for (int k = 6001; k <= 6018; ++k) AddPicture(std::to_string(k), 32, 32, 3);
  }

  // One logic step as the frame loop runs it: the move pass, the killed
  // sprites freed, then the stage step.
  void Tick() {
    GameClock += 16;
    TickClock += 16;
    Engine().Move(16);
    Engine().FreeKilledSprites();
    StageStep();
  }

  static bool SomeEnemyLives() {
    for (int s = 1; s <= EnemySlotCount; ++s)
      if (Enemies[size_t(s)] && Enemies[size_t(s)]->DeathTime == 0) return true;
    return false;
  }
  static bool IsBrood(int kind) { return kind >= 5204 && kind <= 5207; }
  static bool SomeBossLives() {
    for (int s = 1; s <= EnemySlotCount; ++s)
      if (const TEnemy* e = Enemies[size_t(s)]; e && e->BossNo > 0 && !IsBrood(e->EnemyKind)) return true;
    return false;
  }
  static TEnemy* WormHead(int m) {
    for (int s = 1; s <= EnemySlotCount; ++s)
      if (TEnemy* e = Enemies[size_t(s)]; e && e->EnemyKind == 5101 && e->BossNo == m) return e;
    return nullptr;
  }

  // The enemies worth a bomb now, each with the key under which its bomb is
  // remembered: the parts of a boss share one key, as a hit on any of them
  // counts for the whole boss. A worm is fought through its head, and only
  // once it has its body; a boss is aimed at only when its blinking ends
  // before the fuse does; eggs cannot burn, and hatchlings wait until no
  // boss is left to lay new eggs in their place.
  static std::vector<std::pair<int, TEnemy*>> Targets() {
    std::vector<std::pair<int, TEnemy*>> out;
    const bool bossLives = SomeBossLives();
    for (int s = 1; s <= EnemySlotCount; ++s) {
      TEnemy* e = Enemies[size_t(s)];
      if (!e || e->DeathTime != 0) continue;
      const int kind = e->EnemyKind;
      if (kind >= 5204 && kind <= 5206) continue;
      if (kind == 5207) {
        if (!bossLives) out.emplace_back(s, e);
        continue;
      }
      if (e->BossNo == 0) {
        out.emplace_back(s, e);
        continue;
      }
      if (kind == 5102) continue;
      if (kind == 5101 && !e->BodySpawned) continue;
      if (BossTimer[size_t(e->BossNo)] > int64_t(GameClock) + kBombFuseMs - 100) continue;
      out.emplace_back(1000 + e->BossNo, e);
    }
    return out;
  }

  // A free cell next to the enemy, the one behind it first (so that it
  // walks away along an arm of the blast), its own cell when none is free.
  static std::optional<std::pair<int, int>> BombCell(const TEnemy& e) {
    const int c = int(e.Col + 0.5), r = int(e.Row + 0.5);
    std::vector<std::pair<int, int>> cells;
    if (e.DirX != 0 || e.DirY != 0) cells.emplace_back(c - e.DirX, r - e.DirY);
    cells.insert(cells.end(), {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}, {c, r}});
    for (auto [i, j] : cells)
      if (i >= 1 && i <= 17 && j >= 1 && j <= 13 && BlockGrid[size_t(CellIndex(i, j))] == CellEmpty)
        return std::make_pair(i, j);
    return std::nullopt;
  }

  // Player 1 is put on (c, r) and holds its bomb key for one step.
  void LayBombAt(int c, int r) {
    TPlayerSprite& pl = *PlayerSprites[1];
    pl.Col = pl.PrevCol = c;
    pl.Row = pl.PrevRow = r;
    form->Input.ForceState(kBombKey, true);
    Tick();
    form->Input.ForceState(kBombKey, false);
  }
};

struct BossStage {
  int stage;
  int bossPoints;             // what its bosses pay together
  std::set<int> kindsPassed;  // every phase and part its bosses go through
  int worms;
  bool sheltered = false;  // bricks close the corners and hide the exit
};
void PrintTo(const BossStage& s, std::ostream* os) { *os << "stage " << s.stage; }

class BossStageTest : public ::testing::TestWithParam<BossStage>, public BossArenaFixture {};

TEST_P(BossStageTest, BombsLaidNextToTheBossesKillThemAndShowTheExit) {
  const BossStage& c = GetParam();
  SetLevelLines(LevelFileText());
  ASSERT_FALSE(LevelLines.empty());
  GameKind = GameKinds::Story;
  StageNumber = c.stage;
  WorldNumber = (c.stage - 1) / 8 + 1;
  PlayerCount = 1;
  PlayOverlay = PlayOverlays::None;
  difficulty = 1;
  Lives = 3;
  // Powers carried in from the earlier stages: six bombs of flame length 6.
  PowersInitialised = false;
  CarriedFlameLength[1] = 6;
  CarriedMaxBombs[1] = 6;
  Randomize(uint32_t(c.stage));
  TickClock = GameClock;  // the build restarts the game clock from the tick clock
  ASSERT_TRUE(StageBuild());
  StagePhase = StagePhases::Running;
  if (c.sheltered) {
    ASSERT_NE(ExitWall, nullptr);
    EXPECT_EQ(BlockGrid[size_t(CellIndex(ExitCol, ExitRow))], CellSoftBlock) << "the exit lies under a brick";
    EXPECT_FALSE(ExitWall->Visible);
  } else {
    EXPECT_EQ(ExitCol, 0) << "an open boss arena hides no exit";
  }
  ASSERT_NE(PlayerSprites[1], nullptr);

  // The player picks up a shield on its start cell, and the shield is made
  // to outlast the fight: it stands in every blast it lays and next to
  // every boss, and neither fire nor touch may end the stage early.
  TExtra* shield = Engine().Create<TExtra>("6013");
  shield->Col = 1;
  shield->Row = 1;
  ExtraGrid[size_t(CellIndex(1, 1))] = 6013;
  Tick();
  ASSERT_EQ(TimedExtra[1], 6013);
  TimedExtraEnd[1] = int32_t(GameClock + 100000000);

  int bosses = 0;
  for (int s = 1; s <= EnemySlotCount; ++s) bosses += Enemies[size_t(s)] && Enemies[size_t(s)]->BossNo > 0;
  EXPECT_GT(bosses, 0);

  std::map<int, uint32_t> bombFor;  // target key -> GameClock when its bomb was laid
  std::set<int> seen;
  int maxSegments = 0, bombs = 0, moves = 0;
  const int kMoveLimit = 290000 / 16;  // the stage clock runs out at 300 s
  for (; moves < kMoveLimit && SomeEnemyLives(); ++moves) {
    for (int s = 1; s <= EnemySlotCount; ++s)
      if (Enemies[size_t(s)]) seen.insert(Enemies[size_t(s)]->EnemyKind);
    maxSegments = std::max({maxSegments, BossSegments[1], BossSegments[2]});
    if (c.sheltered) {
      ASSERT_NE(ExitState, ExitStates::Open) << "the exit opened while an enemy lived";
    } else {
      ASSERT_EQ(ExitCol, 0) << "the exit came while an enemy lived";
    }
    ASSERT_EQ(PlayerSprites[1]->DeathTime, 0) << "the player died after " << moves << " moves";

    bool laid = false;
    if (BombsOut[1] < MaxBombs[1] && int32_t(TickClock - uint32_t(NextBombTime[1])) > 0) {
      for (auto [key, e] : Targets()) {
        const auto it = bombFor.find(key);
        if (it != bombFor.end() && GameClock - it->second < uint32_t(kBombFuseMs + kFlameLifeMs + 100)) continue;
        const auto cell = BombCell(*e);
        if (!cell) continue;
        const int before = BombsOut[1];
        LayBombAt(cell->first, cell->second);
        ASSERT_EQ(BombsOut[1], before + 1) << "no bomb laid on " << cell->first << "," << cell->second;
        bombFor[key] = GameClock;
        ++bombs;
        laid = true;
        break;
      }
    }
    if (!laid) Tick();
  }
  SCOPED_TRACE(testing::Message() << bombs << " bombs in " << moves << " moves");
  ASSERT_FALSE(SomeEnemyLives()) << "enemies left after " << moves << " moves";
  EXPECT_FALSE(TimeUpEnemiesSent);
  for (int kind : c.kindsPassed) EXPECT_TRUE(seen.count(kind)) << "kind " << kind;
  EXPECT_EQ(maxSegments, c.worms > 0 ? 6 : 0);

  if (c.sheltered) {
    Tick();
    if (BlockGrid[size_t(CellIndex(ExitCol, ExitRow))] != CellEmpty && ExitState != ExitStates::Open) {
      // Still under its brick: the door pointer shows where.
      bool shown = false;
      for (int k = 1; k <= HintPointerCount; ++k)
        shown |= HintPointers[size_t(k)] && Round(HintPointers[size_t(k)]->Col) == ExitCol &&
                 Round(HintPointers[size_t(k)]->Row) == ExitRow;
      EXPECT_TRUE(shown) << "no pointer on the brick over the exit";
    } else {
      EXPECT_EQ(ExitState, ExitStates::Open) << "the uncovered exit opens";
    }
    for (int i = 0; i < 100; ++i) Tick();
    EXPECT_GE(Score, c.bossPoints);
    EXPECT_EQ(PlayerSprites[1]->DeathTime, 0);
    return;
  }
  // The exit is there at once, open, at the centre of the arena.
  ASSERT_NE(ExitWall, nullptr);
  EXPECT_EQ(ExitCol, 9);
  EXPECT_EQ(ExitRow, 7);
  EXPECT_DOUBLE_EQ(ExitWall->Col, 9.0);
  EXPECT_DOUBLE_EQ(ExitWall->Row, 7.0);
  EXPECT_TRUE(ExitWall->Visible);
  EXPECT_TRUE(ExitWall->IsExit);
  EXPECT_EQ(ExitState, ExitStates::Open);
  for (int i = 0; i < 100; ++i) Tick();  // the last removals pay their points
  EXPECT_GE(Score, c.bossPoints);
  EXPECT_EQ(PlayerSprites[1]->DeathTime, 0);
}

INSTANTIATE_TEST_SUITE_P(
    LevelFile, BossStageTest,
    ::testing::Values(BossStage{8, 10000, {5101, 5102}, 1}, BossStage{16, 15000, {5201, 5202, 5203, 5204, 5207}, 0},
                      BossStage{24, 10000, {5301, 5302, 5303, 5304}, 0, true},
                      BossStage{32, 1000, {5305, 5306}, 0, true},
                      BossStage{40, 17000, {5401, 5402, 5403, 5404}, 0, true}, BossStage{48, 20000, {5101, 5102}, 2},
                      BossStage{56, 10500, {5301, 5304, 5305, 5306}, 0, true},
                      BossStage{64, 15000, {5201, 5202, 5203, 5204, 5207}, 0}),
    [](const ::testing::TestParamInfo<BossStage>& info) { return "Stage" + std::to_string(info.param.stage); });

class ThirdWormTest : public ::testing::Test, public BossArenaFixture {};

TEST_F(ThirdWormTest, AThirdWormIsRefused) {
  SetLevelLines("#8\r\nWorms\r\nline two\r\nline three\r\n1\r\n5101,3\r\n");
  GameKind = GameKinds::Story;
  StageNumber = 8;
  WorldNumber = 1;
  PlayerCount = 1;
  PlayOverlay = PlayOverlays::None;
  difficulty = 1;
  PowersInitialised = false;
  TickClock = GameClock;
  ASSERT_TRUE(StageBuild());
  std::vector<std::pair<int, int>> heads;  // boss number, start row
  for (int s = 1; s <= EnemySlotCount; ++s)
    if (Enemies[size_t(s)] && Enemies[size_t(s)]->EnemyKind == 5101)
      heads.emplace_back(Enemies[size_t(s)]->BossNo, int(Enemies[size_t(s)]->Row));
  EXPECT_EQ(heads, (std::vector<std::pair<int, int>>{{1, 7}, {2, 9}}));
}

}  // namespace
}  // namespace zmx
