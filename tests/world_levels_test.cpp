// Checks the game's level file: every stage and arena is present once,
// parses, builds for every player count and difficulty with all its objects
// placed, and every build can be played through: nothing lies walled in by
// pillars and solid blocks, and each player can lay a first bomb and step
// out of its flames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <array>
#include <deque>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "app/game_state.h"
#include "app/random.h"
#include "app/settings.h"
#include "assets/archive.h"
#include "assets/level_file.h"
#include "world/enemy.h"
#include "world/player_state.h"
#include "world/playfield.h"
#include "world/stage_build.h"
#include "world_test_support.h"

namespace zmx {
namespace {

using test::LevelFileText;

// Cells a player can get through: empty cells and bricks (a bomb breaks
// them); pillars, the border and the solid level blocks stop everyone.
bool Passable(int32_t col, int32_t row) {
  const int32_t b = BlockGrid[size_t(CellIndex(col, row))];
  return b == CellEmpty || b == CellSoftBlock;
}

using Reach = std::array<bool, kGridCells>;

// Cells reached from (col, row), stepping only on cells that `ok` accepts.
template <class Ok>
Reach Flood(int32_t col, int32_t row, Ok ok) {
  Reach seen{};
  std::deque<std::pair<int32_t, int32_t>> todo{{col, row}};
  seen[size_t(CellIndex(col, row))] = true;
  while (!todo.empty()) {
    auto [c, r] = todo.front();
    todo.pop_front();
    const int32_t dc[] = {1, -1, 0, 0}, dr[] = {0, 0, 1, -1};
    for (int d = 0; d < 4; ++d) {
      const int32_t nc = c + dc[d], nr = r + dr[d];
      if (!InGrid(nc, nr) || seen[size_t(CellIndex(nc, nr))] || !ok(nc, nr)) continue;
      seen[size_t(CellIndex(nc, nr))] = true;
      todo.emplace_back(nc, nr);
    }
  }
  return seen;
}

constexpr int32_t kStartCol[5] = {0, 1, 17, 17, 1};
constexpr int32_t kStartRow[5] = {0, 1, 13, 1, 13};

// The build just made can be played: from every player's start each
// passable cell (so every brick with what it hides) and every enemy's start
// is reachable; the exit and all extras lie under bricks; and each player can
// lay a bomb on the start cell and walk, over empty cells, out of its flames.
void ExpectPlayable() {
  if (GameKind == GameKinds::Story && ExitCol != 0) {
    EXPECT_EQ(BlockGrid[size_t(CellIndex(ExitCol, ExitRow))], CellSoftBlock) << "the exit lies under a brick";
  }
  for (int32_t r = 1; r <= 13; ++r)
    for (int32_t c = 1; c <= 17; ++c)
      if (ExtraGrid[size_t(CellIndex(c, r))] != 0) {
        EXPECT_EQ(BlockGrid[size_t(CellIndex(c, r))], CellSoftBlock) << "extra at (" << c << ", " << r << ")";
      }
  for (int32_t p = 1; p <= PlayerCount; ++p) {
    const int32_t sc = kStartCol[p], sr = kStartRow[p];
    ASSERT_EQ(BlockGrid[size_t(CellIndex(sc, sr))], CellEmpty) << "player " << p;
    const Reach reach = Flood(sc, sr, Passable);
    for (int32_t r = 1; r <= 13; ++r)
      for (int32_t c = 1; c <= 17; ++c)
        if (Passable(c, r)) {
          EXPECT_TRUE(reach[size_t(CellIndex(c, r))]) << "(" << c << ", " << r << ") walled off from player " << p;
        }
    for (int s = 1; s <= EnemySlotCount; ++s)
      if (const TEnemy* e = Enemies[size_t(s)]) {
        const int32_t c = Round(e->Col), r = Round(e->Row);
        EXPECT_TRUE(InGrid(c, r) && reach[size_t(CellIndex(c, r))])
            << "enemy " << e->EnemyKind << " at (" << c << ", " << r << ") walled off from player " << p;
      }
    // The first bomb, laid on some empty cell the player can walk to: its
    // flames run FlameLength cells (at least one) along the row and column
    // and stop at anything that is not empty; from there the player walks,
    // over empty cells, to a cell they do not reach.
    const auto empty = [](int32_t c, int32_t r) { return BlockGrid[size_t(CellIndex(c, r))] == CellEmpty; };
    const int32_t len = std::max<int32_t>(1, FlameLength[size_t(p)]);
    const Reach room = Flood(sc, sr, empty);
    bool safe = false;
    for (int32_t bombAt = 0; bombAt < kGridCells && !safe; ++bombAt) {
      if (!room[size_t(bombAt)]) continue;
      const int32_t bc = bombAt % kGridCols, br = bombAt / kGridCols;
      Reach flames{};
      flames[size_t(bombAt)] = true;
      const int32_t dc[] = {1, -1, 0, 0}, dr[] = {0, 0, 1, -1};
      for (int d = 0; d < 4; ++d)
        for (int32_t k = 1; k <= len; ++k) {
          const int32_t c = bc + dc[d] * k, r = br + dr[d] * k;
          if (!InGrid(c, r) || !empty(c, r)) break;
          flames[size_t(CellIndex(c, r))] = true;
        }
      const Reach walk = Flood(bc, br, empty);
      for (int32_t idx = 0; idx < kGridCells && !safe; ++idx) safe = walk[size_t(idx)] && !flames[size_t(idx)];
    }
    EXPECT_TRUE(safe) << "player " << p << " has no cell out of the first bomb's flames";
  }
}

class LevelFileTest : public ::testing::Test, public test::WorldFixture {
 protected:
  void SetUp() override {
    const std::string text = LevelFileText();
    ASSERT_FALSE(text.empty()) << "data/levels.ini";
    SetLevelLines(text);
    WorldNumber = 1;
    PlayOverlay = PlayOverlays::None;
  }
  // Builds one section and checks that every object of it was placed.
  void BuildAll(int kind, int number, int players, int diff, std::set<int32_t>* kinds, uint32_t seed = 0) {
    Engine().RemoveAllSprites();
    GameKind = kind;
    StageNumber = number;
    WorldNumber = kind == 1 ? (number - 1) / 8 + 1 : (number - 1) / 2 + 1;
    PlayerCount = players;
    difficulty = diff;
    PowersInitialised = false;
    Randomize(uint32_t(number * 97 + players * 13 + diff) + seed * 7919u);
    SCOPED_TRACE(testing::Message() << (kind == 1 ? "#" : "!") << number << " players " << players
                                    << " difficulty " << diff << " seed " << seed);
    ASSERT_TRUE(StageBuild());
    EXPECT_EQ(DroppedPlacements, 0);
    if (kind == 1) {
      EXPECT_GT(EnemySlotCount, 0);
      // A boss arena without blocks has none to hide its exit: it comes at
      // (9, 7) once the bosses are dead. Every other story stage hides one.
      bool blocks = false;
      for (int32_t b : BlockGrid) blocks = blocks || (b >= 1 && b <= 999);
      if (number % 8 == 0 && !blocks) {
        EXPECT_EQ(ExitCol, 0) << "a boss arena without blocks hides no exit";
      } else {
        EXPECT_NE(ExitCol, 0) << "a story stage with blocks hides an exit";
      }
    } else {
      EXPECT_EQ(ExitCol, 0);
    }
    for (int s = 1; s <= EnemySlotCount; ++s)
      if (Enemies[size_t(s)] && kinds) kinds->insert(Enemies[size_t(s)]->EnemyKind);
    ExpectPlayable();
  }
};

TEST_F(LevelFileTest, EverySectionIsPresentOnceAndParses) {
  std::map<std::string, int> headers;
  for (const std::string& line : LevelLines) {
    if (line[0] != '#' && line[0] != '!') continue;
    const auto number = ParseDecimal(GetField(line, 1).substr(1));
    ASSERT_TRUE(number) << line;
    ++headers[line.substr(0, 1) + std::to_string(*number)];
  }
  for (int n = 1; n <= 64; ++n) EXPECT_EQ(headers["#" + std::to_string(n)], 1) << "#" << n;
  for (int n = 1; n <= 16; ++n) EXPECT_EQ(headers["!" + std::to_string(n)], 1) << "!" << n;
  EXPECT_EQ(headers.size(), 80u);
  // Inside each section the N line and the object lines are numbers.
  for (size_t i = 0; i < LevelLines.size(); ++i) {
    const std::string& h = LevelLines[i];
    if (h[0] != '#' && h[0] != '!') continue;
    const size_t nLine = i + (h[0] == '#' ? 4 : 1);
    ASSERT_LT(nLine, LevelLines.size());
    const auto n = ParseDecimal(LevelLines[nLine]);
    ASSERT_TRUE(n && *n > 0) << h;
    for (size_t k = 1; k <= size_t(*n); ++k) {
      ASSERT_LT(nLine + k, LevelLines.size()) << h;
      const std::string& o = LevelLines[nLine + k];
      EXPECT_TRUE(ParseDecimal(GetField(o, 1)) && ParseDecimal(GetField(o, 2))) << h << ": " << o;
    }
  }
}

TEST_F(LevelFileTest, EveryStageAndArenaBuildsCompletely) {
  std::set<int32_t> kinds;
  for (int stage = 1; stage <= 64; ++stage)
    for (int players = 1; players <= 4; ++players)
      for (int diff = 1; diff <= 3; ++diff) BuildAll(1, stage, players, diff, &kinds);
  for (int arena = 1; arena <= 16; ++arena)
    for (int players = 2; players <= 4; ++players)
      for (int diff = 1; diff <= 3; ++diff) BuildAll(2, arena, players, diff, nullptr);
  for (int32_t k = 5001; k <= 5019; ++k) EXPECT_TRUE(kinds.count(k)) << "kind " << k << " never appears";
}

// The solid blocks fall on random cells, so the same stage is built with
// several more draws of the random source.
TEST_F(LevelFileTest, EveryBuildLeavesAllCellsReachable) {
  constexpr uint32_t kSeeds = 32;
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    for (int stage = 1; stage <= 64; ++stage)
      for (int players = 1; players <= 4; ++players)
        for (int diff = 1; diff <= 3; ++diff) BuildAll(1, stage, players, diff, nullptr, seed);
    for (int arena = 1; arena <= 16; ++arena)
      for (int players = 2; players <= 4; ++players)
        for (int diff = 1; diff <= 3; ++diff) BuildAll(2, arena, players, diff, nullptr, seed);
  }
}

TEST_F(LevelFileTest, EveryWorldUsesItsSolidBlocks) {
  // Blocks of codes 2 to 999 in the story stages, by world, and in the arenas.
  std::map<int, std::set<int32_t>> blocks;
  int section = 0;
  char kind = 0;
  for (const std::string& line : LevelLines) {
    if (line[0] == '#' || line[0] == '!') {
      kind = line[0];
      section = ParseDecimal(GetField(line, 1).substr(1)).value_or(0);
      continue;
    }
    const auto code = ParseDecimal(GetField(line, 1));
    if (!code || *code < 2 || *code > 999 || GetField(line, 2).empty()) continue;
    blocks[kind == '#' ? (section - 1) / 8 + 1 : 10 + (section - 1) / 2 + 1].insert(*code);
  }
  for (int world = 1; world <= 8; ++world) {
    EXPECT_FALSE(blocks[world].empty()) << "world " << world << " stages";
    EXPECT_FALSE(blocks[10 + world].empty()) << "world " << world << " arenas";
  }
}

// Steps from (col, row) to every cell for an enemy that moves as `kind`
// does: walkers over empty cells only; the flyers (5006, 5019 over bricks,
// 5007 over bricks and diagonally as well) also over bricks. Pillars, the
// border and solid blocks stop all of them. -1: out of reach.
std::array<int32_t, kGridCells> EnemySteps(int32_t col, int32_t row, int32_t kind) {
  const bool flies = kind == 5006 || kind == 5007 || kind == 5019;
  const bool diagonal = kind == 5007;
  const auto open = [&](int32_t c, int32_t r) {
    const int32_t b = BlockGrid[size_t(CellIndex(c, r))];
    return b == CellEmpty || (flies && b == CellSoftBlock);
  };
  std::array<int32_t, kGridCells> steps;
  steps.fill(-1);
  std::deque<std::pair<int32_t, int32_t>> todo{{col, row}};
  steps[size_t(CellIndex(col, row))] = 0;
  while (!todo.empty()) {
    auto [c, r] = todo.front();
    todo.pop_front();
    for (int32_t dc = -1; dc <= 1; ++dc)
      for (int32_t dr = -1; dr <= 1; ++dr) {
        if ((dc == 0 && dr == 0) || (dc != 0 && dr != 0 && !diagonal)) continue;
        const int32_t nc = c + dc, nr = r + dr;
        if (!InGrid(nc, nr) || steps[size_t(CellIndex(nc, nr))] >= 0 || !open(nc, nr)) continue;
        steps[size_t(CellIndex(nc, nr))] = steps[size_t(CellIndex(c, r))] + 1;
        todo.emplace_back(nc, nr);
      }
  }
  return steps;
}

// A player who has not moved yet is safe at the start of a boss stage: no
// enemy starts within four steps of a playing player's start cell, counted
// the way that enemy moves (a brick that closes a corner keeps walkers out
// until it is blasted). Every boss stage, 1 to 4 players, every difficulty,
// many builds.
TEST_F(LevelFileTest, BossStagesStartNoEnemyNearAPlayer) {
  constexpr uint32_t kSeeds = 100;
  for (uint32_t seed = 1; seed <= kSeeds; ++seed)
    for (int stage = 8; stage <= 64; stage += 8)
      for (int players = 1; players <= 4; ++players)
        for (int diff = 1; diff <= 3; ++diff) {
          BuildAll(1, stage, players, diff, nullptr, seed);
          for (int s = 1; s <= EnemySlotCount; ++s) {
            const TEnemy* e = Enemies[size_t(s)];
            if (!e) continue;
            const std::array<int32_t, kGridCells> steps = EnemySteps(Round(e->Col), Round(e->Row), e->EnemyKind);
            for (int32_t p = 1; p <= players; ++p) {
              const int32_t d = steps[size_t(CellIndex(kStartCol[p], kStartRow[p]))];
              EXPECT_TRUE(d < 0 || d > 4) << "stage " << stage << ", " << players << " players, difficulty " << diff
                                          << ", seed " << seed << ": enemy " << e->EnemyKind << " at ("
                                          << Round(e->Col) << ", " << Round(e->Row) << ") is " << d
                                          << " steps from player " << p;
              if (d >= 0 && d <= 4) return;  // one report per fault is enough
            }
          }
        }
}

TEST_F(LevelFileTest, BossStagesHaveTheirBosses) {
  const std::map<int, int32_t> boss = {{8, 5101},  {16, 5201}, {24, 5301}, {32, 5305},
                                       {40, 5401}, {48, 5101}, {56, 5301}, {64, 5201}};
  for (auto [stage, kind] : boss) {
    Engine().RemoveAllSprites();
    GameKind = GameKinds::Story;
    StageNumber = stage;
    PlayerCount = 1;
    difficulty = 1;
    Randomize(5);
    ASSERT_TRUE(StageBuild());
    bool found = false;
    for (int s = 1; s <= EnemySlotCount; ++s)
      found |= Enemies[size_t(s)] && Enemies[size_t(s)]->EnemyKind == kind && Enemies[size_t(s)]->BossNo > 0;
    EXPECT_TRUE(found) << "stage " << stage;
  }
}

}  // namespace
}  // namespace zmx
