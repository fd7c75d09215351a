/*
 * Runs StageBuild on small level texts and checks the stage it leaves behind. The fixture resets
 * the game settings and registers pictures, SetLevel fills LevelLines, and Build seeds the
 * generator and calls StageBuild. Helpers then read the result from the global grids, the enemy
 * slots and the engine's sprites. Because the grids are shared globals, a test that builds again
 * on the same fixture clears the engine first and copies any grid it wants to compare. Some tests
 * go on from a built stage to the time-up enemies, the boss exit and the hint pointers, which
 * depend on what the build stored.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/game_state.h"
#include "app/random.h"
#include "app/settings.h"
#include "platform/picture_collection.h"
#include "world/boss_state.h"
#include "world/enemy.h"
#include "assets/level_file.h"
#include "world/player.h"
#include "world/player_state.h"
#include "world/playfield.h"
#include "world/stage_build.h"
#include "world/walls.h"
#include "world_test_support.h"

namespace zmx {
namespace {

using Cell = std::pair<int, int>;

class StageBuildTest : public ::testing::Test, public test::WorldFixture {
 protected:
  StageBuildTest() {
    AddPictures({"1_1", "2_1", "wall_shadow_1", "shadow_player", "shadow1", "pointer", "pointer_door",
                 "little_digits", "stage_digits", "stage_passw_symbols", "big_digits", "pole1"});
    AddPicture("5555", 32, 32, 14);
    for (int p = 1; p <= 4; ++p)
      for (const char* s : {"_dead", "_left", "_right", "_up", "_down"})
        AddPicture("player" + std::to_string(p) + s, 64, 64, 4);
    for (int k = 5001; k <= 5019; ++k) AddPicture(std::to_string(k), 32, 64, 8);
    AddPictures({"boss1_left", "boss3_1_down", "5201", "5401"}, 32, 64, 4);
    for (int k = 6001; k <= 6018; ++k) AddPicture(std::to_string(k), 32, 32, 3);
    // These globals outlive a fixture, so they are set again for each test. A test that needs
    // other values changes them after this and before it builds.
    GameKind = GameKinds::Story;
    PlayerCount = 1;
    StageNumber = 1;
    WorldNumber = 1;
    PlayOverlay = PlayOverlays::None;
    difficulty = 1;
    PowersInitialised = false;
    for (size_t p = 1; p <= 4; ++p) CarriedFlameLength[p] = CarriedMaxBombs[p] = 1;
  }

  static void SetLevel(const std::string& text) {
    // getline drops the newlines, and a final newline adds no empty line. LevelLineCount has to
    // agree with LevelLines, so both are set here.
    LevelLines.clear();
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) LevelLines.push_back(line);
    LevelLineCount = int32_t(LevelLines.size());
  }
  // A story section for stage `n` with the given object lines.
  static std::string Story(int n, const std::vector<std::string>& objects) {
    // A header, three lines of free text, the number of object lines, then those lines. One object
    // 1,30 for stage 1 gives six lines: #1, Name, line two, line three, 1 and 1,30.
    std::string s = "#" + std::to_string(n) + "\nName\nline two\nline three\n" + std::to_string(objects.size()) + "\n";
    for (const auto& o : objects) s += o + "\n";
    return s;
  }
  // SpritesOf walks whatever the engine still holds, so sprites of an earlier build have to go
  // before the next one is counted.
  void RemoveAllFromEngine() { Engine().RemoveAllSprites(); }
  bool Build(uint32_t seed = 1) {
    // Seeding before each build makes the random layout repeatable.
    Randomize(seed);
    return StageBuild();
  }

  static int32_t& At(CellArray& a, int c, int r) { return a[size_t(CellIndex(c, r))]; }
  static std::vector<Cell> CellsWhere(const CellArray& a, int32_t value) {
    std::vector<Cell> out;
    for (int r = 0; r < kGridRows; ++r)
      for (int c = 0; c < kGridCols; ++c)
        if (a[size_t(CellIndex(c, r))] == value) out.push_back({c, r});
    return out;
  }
  // Goes by slot number from 1 and passes over cleared slots, so the enemies of two builds can be
  // compared one by one.
  static std::vector<TEnemy*> LiveEnemies() {
    std::vector<TEnemy*> out;
    for (int s = 1; s <= EnemySlotCount; ++s)
      if (Enemies[size_t(s)]) out.push_back(Enemies[size_t(s)]);
    return out;
  }
  template <class T>
  std::vector<T*> SpritesOf(const char* picture = nullptr) {
    std::vector<T*> out;
    // Follows the engine's item order, which some tests read as placement order. Killed sprites
    // that are not yet freed are left out, and when a picture name is given, a sprite without a
    // picture is skipped rather than dereferenced.
    for (int i = 0; i < Engine().Count(); ++i)
      if (auto* s = dynamic_cast<T*>(Engine().Items(i)))
        if (!s->IsDead() && (!picture || (s->Picture && s->Picture->Name == picture))) out.push_back(s);
    return out;
  }
  // Inside the border a corner is two columns by two rows: for player 1, columns 1 and 2 with rows
  // 1 and 2. One of its four cells, here (2,2), is a pillar, which leaves three free. Corners 1
  // and 2 lie opposite each other.
  static bool InCorner(int i, int j, int player) {
    switch (player) {
      case 1: return i < 3 && j < 3;
      case 2: return i > 15 && j > 11;
      case 3: return i > 15 && j < 3;
      default: return i < 3 && j > 11;
    }
  }
};

TEST_F(StageBuildTest, BuildsBorderPillarsBlocksEnemiesExtrasExitAndPlayer) {
  SetLevel(Story(1, {"1,30", "5001,4", "6001,5"}));
  ASSERT_TRUE(Build(7));
  EXPECT_EQ(StagePhase, StagePhases::Built);
  // The grid is 19 by 15 with 17 by 13 cells inside the border: 285 - 221 = 64. Pillars stand
  // where both column and row are even, 8 columns by 6 rows, which makes 48.
  EXPECT_EQ(CellsWhere(BlockGrid, CellBorder).size(), 64u);
  for (int c = 0; c < kGridCols; ++c) EXPECT_EQ(At(BlockGrid, c, 0), CellBorder);
  for (int r = 0; r < kGridRows; ++r) EXPECT_EQ(At(BlockGrid, 18, r), CellBorder);
  const auto pillars = CellsWhere(BlockGrid, CellPillar);
  EXPECT_EQ(pillars.size(), 48u);
  for (auto [c, r] : pillars) EXPECT_TRUE(c % 2 == 0 && r % 2 == 0 && c >= 2 && c <= 16 && r >= 2 && r <= 12);

  const auto bricks = CellsWhere(BlockGrid, CellSoftBlock);
  EXPECT_EQ(bricks.size(), 30u);
  for (int idx = 0; idx < kGridCells; ++idx) {
    // Codes 1 to 999 are blocks with a sprite in BlockSprites; for empty cells, pillars and border
    // the entry has to be null.
    const bool block = BlockGrid[size_t(idx)] >= 1 && BlockGrid[size_t(idx)] <= 999;
    EXPECT_EQ(BlockSprites[size_t(idx)] != nullptr, block) << idx;
  }
  for (auto [c, r] : bricks) {
    TWall* b = BlockSprites[size_t(CellIndex(c, r))];
    EXPECT_EQ(b->X, CellLeft(c));
    EXPECT_EQ(b->Y, CellTop(r));
    EXPECT_EQ(int32_t(b->Z), 32 * r);
    EXPECT_EQ(b->FrameCount, 1);
    EXPECT_EQ(b->Width, 32);
  }

  EXPECT_EQ(EnemySlotCount, 4);
  const auto enemies = LiveEnemies();
  ASSERT_EQ(enemies.size(), 4u);
  for (int s = 1; s <= 4; ++s) EXPECT_TRUE(EnemySlotUsed[size_t(s)]);
  for (TEnemy* e : enemies) {
    const int c = int(e->Col), r = int(e->Row);
    EXPECT_EQ(At(BlockGrid, c, r), 0);
    EXPECT_EQ(e->X, CellLeft(c));
    EXPECT_EQ(e->Y, CellTop(r) - 16);
    // Row 3 gives 96 + 10000 = 10096, well over the 13 * 32 = 416 of a block in the lowest row.
    EXPECT_EQ(int32_t(e->Z), 32 * r + 10000);
    EXPECT_EQ(e->EnemyKind, 5001);
  }

  const auto extras = CellsWhere(ExtraGrid, 6001);
  EXPECT_EQ(extras.size(), 5u);
  for (auto [c, r] : extras) EXPECT_EQ(At(BlockGrid, c, r), CellSoftBlock);
  for (TExtra* x : SpritesOf<TExtra>()) {
    EXPECT_EQ(x->Points, 200);
    EXPECT_FALSE(x->Visible);
  }

  // Column 0 is border, so the value 0 can stand for a stage without an exit.
  ASSERT_NE(ExitCol, 0);
  EXPECT_EQ(At(BlockGrid, ExitCol, ExitRow), CellSoftBlock);
  EXPECT_EQ(At(ExtraGrid, ExitCol, ExitRow), 0);
  ASSERT_NE(ExitWall, nullptr);
  EXPECT_TRUE(ExitWall->IsExit);
  EXPECT_FALSE(ExitWall->Visible);
  EXPECT_EQ(int32_t(ExitWall->Z), 0);
  EXPECT_EQ(ExitWall->X, CellLeft(ExitCol));

  ASSERT_NE(PlayerSprites[1], nullptr);
  EXPECT_EQ(PlayerSprites[2], nullptr);
  EXPECT_EQ(PlayerSprites[1]->Col, 1.0);
  EXPECT_EQ(PlayerSprites[1]->Row, 1.0);
  EXPECT_EQ(int32_t(PlayerSprites[1]->Z), 10032);
  EXPECT_EQ(PlayerAlive[1], 1);
  EXPECT_EQ(PlayerSprites[1]->Picture->Name, "player1_down");
  const auto groundShadows = SpritesOf<TWall>("shadow_player");
  ASSERT_EQ(groundShadows.size(), 1u);
  EXPECT_EQ(groundShadows[0]->FollowPlayer, 1);

  EXPECT_EQ(StageTimeLimit, 300);
  EXPECT_EQ(BoardOffset, -50);
  EXPECT_TRUE(PowersInitialised);
  EXPECT_EQ(FlameLength[1], 1);
  EXPECT_EQ(PlayerSpeed[1], 1.0);
  EXPECT_FALSE(TimeUpEnemiesSent);
}

TEST_F(StageBuildTest, ShadowsFallOnTheCellBelowPillarsAndOddColumnBlocksOnly) {
  SetLevel(Story(1, {"1,110"}));
  ASSERT_TRUE(Build(3));
  int oddColumnBricks = 0;
  bool sawEvenColumn = false, sawRow13 = false;
  for (auto [c, r] : CellsWhere(BlockGrid, CellSoftBlock)) {
    TWall* below = ShadowSprites[size_t(CellIndex(c, r + 1))];
    // In an even column a block lies in an odd row, so the cell beneath it is a pillar or the
    // border; for (4,3) it is the pillar (4,4). Beneath row 13 comes the border row 14. Neither
    // gets a shadow.
    if (c % 2 == 1 && r < 13) {
      ++oddColumnBricks;
      ASSERT_NE(below, nullptr) << c << "," << r;
      EXPECT_EQ(below->Y, CellTop(r) + 32);
      EXPECT_EQ(int32_t(below->Z), -1);
    } else {
      EXPECT_EQ(below, nullptr) << c << "," << r;
    }
    sawEvenColumn |= c % 2 == 0;
    sawRow13 |= r == 13;
  }
  ASSERT_TRUE(sawEvenColumn && sawRow13);  // the draw covered both cases
  for (auto [c, r] : CellsWhere(BlockGrid, CellPillar)) {
    TWall* below = ShadowSprites[size_t(CellIndex(c, r + 1))];
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->X, CellLeft(c));
    EXPECT_EQ(below->Picture->Name, "wall_shadow_1");
  }
  EXPECT_EQ(SpritesOf<TWall>("wall_shadow_1").size(), size_t(48 + oddColumnBricks));
}

TEST_F(StageBuildTest, FixedBricksCloseThePlayingCorners) {
  // Two cells for each player, in player order: (3,1) and (1,3) shut in the corner of player 1.
  // They are taken out of the requested count, so 6 bricks for 2 players means 4 fixed and 2
  // random ones.
  const std::vector<Cell> fixed = {{3, 1}, {1, 3}, {17, 11}, {15, 13}, {15, 1}, {17, 3}, {1, 11}, {3, 13}};
  struct Case {
    int players, count;
    size_t fixedUsed;
  };
  for (const Case& c : {Case{1, 5, 2}, Case{2, 6, 4}, Case{3, 6, 6}, Case{4, 10, 8}}) {
    RemoveAllFromEngine();
    PlayerCount = c.players;
    SetLevel(Story(1, {"1," + std::to_string(c.count)}));
    ASSERT_TRUE(Build(11));
    EXPECT_EQ(CellsWhere(BlockGrid, CellSoftBlock).size(), size_t(c.count)) << c.players;
    // Relies on placement order: the fixed cells are filled before the random ones.
    const auto blocks = SpritesOf<TWall>("1_1");
    ASSERT_GE(blocks.size(), c.fixedUsed);
    for (size_t k = 0; k < c.fixedUsed; ++k)
      EXPECT_EQ(Cell(int(blocks[k]->Col), int(blocks[k]->Row)), fixed[k]) << c.players << " placement " << k + 1;
  }
}

TEST_F(StageBuildTest, NothingLandsInAPlayingCornerButOtherCornersFill) {
  for (int players = 1; players <= 4; ++players) {
    // Gathers the filled corners of absent players over four seeds, since a single layout need not
    // reach them all. With 2 players, corners 3 and 4 are expected, so the size is 4 - 2.
    std::set<int> otherCornersFilled;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      RemoveAllFromEngine();
      PlayerCount = players;
      SetLevel(Story(1, {"1,120", "5001,12", "6001,40"}));
      ASSERT_TRUE(Build(seed));
      for (int j = 1; j <= 13; ++j)
        for (int i = 1; i <= 17; ++i)
          for (int p = 1; p <= 4; ++p) {
            if (!InCorner(i, j, p)) continue;
            const int32_t b = At(BlockGrid, i, j);
            // A corner's own pillar belongs to the fixed pattern and must not count as filled.
            const bool filled = (b != 0 && b != CellPillar) || At(ExtraGrid, i, j) != 0;
            if (p <= players) EXPECT_FALSE(filled) << "players " << players << " cell " << i << "," << j;
            else if (filled) otherCornersFilled.insert(p);
          }
      for (TEnemy* e : LiveEnemies())
        for (int p = 1; p <= players; ++p) EXPECT_FALSE(InCorner(int(e->Col), int(e->Row), p));
    }
    EXPECT_EQ(otherCornersFilled.size(), size_t(4 - players)) << players;
  }
}

TEST_F(StageBuildTest, FlyersFromTheLevelStartInTheCentralArea) {
  // The 20 enemies of kind 5001 are a control group: if none of them stood outside the central
  // area, the test could not tell a rule for three kinds from a rule for all.
  SetLevel(Story(1, {"1,60", "5006,5", "5007,5", "5019,5", "5001,20"}));
  ASSERT_TRUE(Build(5));
  bool outsideSeen = false;
  for (TEnemy* e : LiveEnemies()) {
    const bool central = e->Col >= 5 && e->Col <= 11 && e->Row >= 4 && e->Row <= 8;
    if (e->EnemyKind == 5001) outsideSeen |= !central;
    else EXPECT_TRUE(central) << e->EnemyKind << " at " << e->Col << "," << e->Row;
  }
  EXPECT_TRUE(outsideSeen);  // the rule is for those three kinds only
}

TEST_F(StageBuildTest, DifficultyScalesEnemyCountsOnly) {
  struct Case {
    int difficulty;
    const char* line;
    size_t enemies;
  };
  // The counts fit factors of 1, 1.5 and 2 for difficulty 1, 2 and 3, with halves going up: 3 *
  // 1.5 = 4.5 gives 5, and 1 * 1.5 gives 2.
  for (const Case& c : {Case{1, "5003,3", 3}, Case{2, "5003,3", 5}, Case{3, "5003,3", 6}, Case{2, "5003,1", 2},
                        Case{3, "5020,2", 4}}) {
    RemoveAllFromEngine();
    difficulty = c.difficulty;
    SetLevel(Story(1, {"1,40", c.line, "6001,3"}));
    ASSERT_TRUE(Build(9));
    EXPECT_EQ(LiveEnemies().size(), c.enemies) << c.difficulty << " " << c.line;
    EXPECT_EQ(CellsWhere(ExtraGrid, 6001).size(), 3u) << "extras are never scaled";
  }
}

TEST_F(StageBuildTest, SectionLookup) {
  struct Case {
    const char* what;
    int stage;
    std::string text;
    size_t bricks, enemies;
  };
  // After the # header come three text lines, then N, then N object lines. In the row with !1, the
  // text is !1, b and c and N is 2, so both object lines are read. In the row with #9 that line is
  // skipped, so the text is a, b and c and N is 1.
  const Case cases[] = {
      {"header with a comma", 2, "#2, The second stage\na\nb\nc\n1\n1,5\n", 5, 0},
      {"sections in any order", 2, Story(3, {"1,7"}) + Story(2, {"1,5"}) + Story(1, {"1,9"}), 5, 0},
      {"text after the N lines is ignored", 1, "#1\na\nb\nc\n1\n1,5\n5001,4\nwhatever\n", 5, 0},
      {"the next section is not read", 1, Story(1, {"1,5"}) + Story(2, {"5001,3"}), 5, 0},
      {"other headers of the kind are not counted", 2, "#2\na\n#9\nb\nc\n1\n1,5\n", 5, 0},
      {"battle headers count as lines in a story", 2, "#2\n!1\nb\nc\n2\n1,5\n5001,2\n", 5, 2},
      {"comments and blank lines are not counted", 2, "#2\n\n;note\na ; x\n   \nb\nc\n2\n1,5 ; bricks\n5001,2\n", 5, 2},
      {"#12 is not stage 1", 1, Story(12, {"1,9"}) + Story(1, {"1,4"}), 4, 0},
      {"a non-numeric N places nothing", 1, "#1\na\nb\nc\nmany\n1,5\n", 0, 0},
      {"only the first section with the number is used", 1, Story(1, {"1,5"}) + Story(1, {"1,8"}), 5, 0},
  };
  for (const Case& c : cases) {
    RemoveAllFromEngine();
    StageNumber = c.stage;
    SetLevel(c.text);
    ASSERT_TRUE(Build(2)) << c.what;
    EXPECT_EQ(CellsWhere(BlockGrid, CellSoftBlock).size(), c.bricks) << c.what;
    EXPECT_EQ(LiveEnemies().size(), c.enemies) << c.what;
  }
}

TEST_F(StageBuildTest, UnreadLinesDoNotChangeTheStage) {
  SetLevel("#1\nQuiet meadow\nby nobody\n2001\n3\n1,40\n5001,4\n6002,6\n");
  ASSERT_TRUE(Build(21));
  const CellArray blocks = BlockGrid, extras = ExtraGrid;
  std::vector<Cell> enemyCells;
  for (TEnemy* e : LiveEnemies()) enemyCells.push_back({int(e->Col), int(e->Row)});
  RemoveAllFromEngine();
  // The three text lines now look like object lines while seed and real objects are unchanged. A
  // text line that placed something, or used up a random number, would shift the layout.
  SetLevel("#1\n1,99\n5019,9\n6017,4\n3\n1,40\n5001,4\n6002,6\n");
  ASSERT_TRUE(Build(21));
  EXPECT_EQ(BlockGrid, blocks);
  EXPECT_EQ(ExtraGrid, extras);
  std::vector<Cell> again;
  for (TEnemy* e : LiveEnemies()) again.push_back({int(e->Col), int(e->Row)});
  EXPECT_EQ(again, enemyCells);
}

TEST_F(StageBuildTest, SameSeedSameStageOtherSeedOtherStage) {
  SetLevel(Story(1, {"1,50", "5002,5", "6003,8"}));
  ASSERT_TRUE(Build(1234));
  const CellArray blocks = BlockGrid, extras = ExtraGrid;
  const Cell exit{ExitCol, ExitRow};
  RemoveAllFromEngine();
  ASSERT_TRUE(Build(1234));
  EXPECT_EQ(BlockGrid, blocks);
  EXPECT_EQ(ExtraGrid, extras);
  EXPECT_EQ(Cell(ExitCol, ExitRow), exit);
  RemoveAllFromEngine();
  ASSERT_TRUE(Build(4321));
  EXPECT_NE(BlockGrid, blocks);
}

TEST_F(StageBuildTest, MissingSectionShowsLevelNotFoundAndClosesTheForm) {
  struct Case {
    int kind, stage;
    std::string text;
  };
  // Three ways to find no section: a stage number the text does not have, kind 2 with just a #
  // section, and kind 1 with just a ! section.
  for (const Case& c : {Case{1, 5, Story(1, {"1,5"})}, Case{2, 1, Story(1, {"1,5"})}, Case{1, 1, "!1\n1\n1,5\n"}}) {
    WorldFixture fresh;  // a form of its own: this one gets closed
    GameKind = c.kind;
    StageNumber = c.stage;
    PlayerCount = 1;
    SetLevel(c.text);
    EXPECT_FALSE(StageBuild());
    ASSERT_EQ(fresh.hp.messageBox.shown.size(), 1u);
    EXPECT_EQ(fresh.hp.messageBox.shown[0], "Program error: Level not found!");
    EXPECT_TRUE(fresh.form->Closed());
    EXPECT_EQ(fresh.Engine().Count(), 0);
  }
}

TEST_F(StageBuildTest, BattleArenaHasNoExitAndFourPlayers) {
  GameKind = GameKinds::Battle;
  PlayerCount = 4;
  // Set to 5 so that the arena's reset to 1 shows; the fixture's own 1 would hide it.
  for (size_t p = 1; p <= 4; ++p) CarriedFlameLength[p] = CarriedMaxBombs[p] = 5;
  // An arena section has no text lines: N follows the ! header directly. The story section in
  // front asks for 9 bricks, so finding 60 shows that the right one was read.
  SetLevel(Story(1, {"1,9"}) + "!1\n2\n1,60\n6001,10\n");
  ASSERT_TRUE(Build(8));
  EXPECT_EQ(CellsWhere(BlockGrid, CellSoftBlock).size(), 60u);
  EXPECT_EQ(ExitCol, 0);
  EXPECT_EQ(ExitRow, 0);
  EXPECT_TRUE(SpritesOf<TWall>("5555").empty());
  for (size_t p = 1; p <= 4; ++p) {
    EXPECT_EQ(CarriedFlameLength[p], 1);
    ASSERT_NE(PlayerSprites[p], nullptr);
    EXPECT_EQ(PlayerSprites[p]->Col, kStartCol[p]);
    EXPECT_EQ(PlayerSprites[p]->Row, kStartRow[p]);
  }
  EXPECT_EQ(FlameLength[4], 1);
  // Hint pointers of an arena: hidden extras only, no door.
  PlaceHintPointers();
  EXPECT_EQ(HintPointerCount, 10);
  EXPECT_TRUE(SpritesOf<TWall>("pointer_door").empty());
}

TEST_F(StageBuildTest, StoryStageWithoutBlocksHasNoExit) {
  SetLevel(Story(1, {"5001,3"}));
  ASSERT_TRUE(Build(4));
  EXPECT_EQ(ExitCol, 0);
  EXPECT_TRUE(SpritesOf<TWall>("5555").empty());
}

TEST_F(StageBuildTest, EveryBlockLineHidesAnExitAndTheLastOneCounts) {
  SetLevel(Story(1, {"1,20", "2,6"}));
  ASSERT_TRUE(Build(14));
  const auto exits = SpritesOf<TWall>("5555");
  ASSERT_EQ(exits.size(), 2u);
  // Both exit sprites stay in the engine, but ExitWall, ExitCol and ExitRow name the one from the
  // last block line, under a block of code 2.
  EXPECT_EQ(ExitWall, exits.back());
  EXPECT_EQ(At(BlockGrid, ExitCol, ExitRow), 2);
}

TEST_F(StageBuildTest, BossesAreNumberedAndWormsStartDownColumnNine) {
  // Old values are put in so that the reset becomes visible.
  BossTimer[1] = BossTimer[2] = BossTimer[3] = 777;
  WormOffset[1] = WormOffset[2] = 0.5;
  SetLevel(Story(1, {"1,30", "5101,2", "5301,1", "5001,2"}));
  ASSERT_TRUE(Build(6));
  std::vector<TEnemy*> worms, others;
  for (TEnemy* e : LiveEnemies()) (e->EnemyKind == 5101 ? worms : others).push_back(e);
  ASSERT_EQ(worms.size(), 2u);
  EXPECT_EQ(Cell(int(worms[0]->Col), int(worms[0]->Row)), Cell(9, 7));
  EXPECT_EQ(Cell(int(worms[1]->Col), int(worms[1]->Row)), Cell(9, 9));
  EXPECT_EQ(worms[0]->BossNo, 1);
  EXPECT_EQ(worms[1]->BossNo, 2);
  EXPECT_EQ(worms[0]->ShownDir, 3);
  EXPECT_EQ(worms[1]->Y, CellTop(9) - 16);
  EXPECT_EQ(worms[0]->Picture->Name, "boss1_left");
  EXPECT_EQ(WormOffset[1], 0.0);
  EXPECT_EQ(WormOffset[2], 0.0);
  ASSERT_EQ(others.size(), 3u);
  EXPECT_EQ(others[0]->EnemyKind, 5301);
  // Boss numbers run on across kinds: the worms took 1 and 2, so this boss gets 3 and with it
  // entry 3 of BossTimer. Ordinary enemies have 0.
  EXPECT_EQ(others[0]->BossNo, 3);
  EXPECT_EQ(BossTimer[3], 0);
  EXPECT_EQ(others[1]->BossNo, 0);
}

TEST_F(StageBuildTest, LinesAskingForMoreThanFitsEndWithoutHanging) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    size_t bricks, extras, enemies;
    int32_t dropped;
  };
  // 170 cells are free for one player: 221 less 48 pillars less 3 corner cells.
  const Case cases[] = {
      {"extras beyond the bricks (never on the exit)", {"1,10", "6001,50"}, 10, 9, 0, 41},
      {"extras never under solid blocks", {"2,40", "1,10", "6001,50"}, 10, 9, 0, 41},
      {"two brick lines share the fixed cells", {"1,5", "1,5"}, 10, 0, 0, 0},
      {"more bricks than cells", {"1,500"}, 170, 0, 0, 330},
      {"more enemies than slots", {"5001,150"}, 0, 0, 100, 0},
  };
  // Extras need a brick of code 1 that does not hide the exit: with 10 bricks 9 extras fit, and 50
  // - 9 = 41 are dropped. Of 500 bricks 170 fit and 330 are dropped. Enemies beyond the 100 slots
  // are turned away without being counted as dropped.
  for (const Case& c : cases) {
    RemoveAllFromEngine();
    SetLevel(Story(1, c.lines));
    ASSERT_TRUE(Build(13)) << c.what;
    EXPECT_EQ(CellsWhere(BlockGrid, CellSoftBlock).size(), c.bricks) << c.what;
    EXPECT_EQ(CellsWhere(ExtraGrid, 6001).size(), c.extras) << c.what;
    EXPECT_EQ(LiveEnemies().size(), c.enemies) << c.what;
    EXPECT_EQ(DroppedPlacements, c.dropped) << c.what;
  }
}

TEST_F(StageBuildTest, ABlockPlacedOverAnotherReplacesItsSprite) {
  SetLevel(Story(1, {"1,80", "2,60"}));
  ASSERT_TRUE(Build(17));
  for (int idx = 0; idx < kGridCells; ++idx) {
    const int32_t code = BlockGrid[size_t(idx)];
    if (code < 1 || code > 999) continue;
    TWall* w = BlockSprites[size_t(idx)];
    ASSERT_NE(w, nullptr);
    // A replaced sprite is killed, so a live one here shows that BlockSprites was switched to the
    // newcomer.
    EXPECT_FALSE(w->IsDead());
    EXPECT_EQ(w->Picture->Name, std::to_string(code) + "_1");
  }
  EXPECT_GT(Engine().KilledCount(), 0);  // 140 blocks on 170 cells: some must have met
  // The second line keeps its full 60 because its blocks cover those of the first line but not one
  // another.
  EXPECT_EQ(CellsWhere(BlockGrid, 2).size(), 60u);
}

TEST_F(StageBuildTest, ExtraPointsByCode) {
  std::vector<std::string> lines = {"1,80"};
  for (int k = 6001; k <= 6018; ++k) lines.push_back(std::to_string(k) + ",1");
  SetLevel(Story(1, lines));
  ASSERT_TRUE(Build(19));
  const std::map<int, int> want = {{6001, 200},  {6002, 200}, {6003, 300},  {6004, 300}, {6005, 350},  {6006, 350},
                                   {6007, 400},  {6008, 650}, {6009, 500},  {6010, 0},   {6011, 0},    {6012, 0},
                                   {6013, 0},    {6014, 1000}, {6015, 1000}, {6016, 1000}, {6017, 15000}, {6018, 2000}};
  std::map<int, int> got;
  // Each code is placed once, so the picture name identifies the extra, and comparing whole maps
  // also catches a code that was not placed.
  for (TExtra* x : SpritesOf<TExtra>()) got[std::stoi(x->Picture->Name)] = x->Points;
  EXPECT_EQ(got, want);
}

TEST_F(StageBuildTest, FlameOwnersOutliveTheBuildButFlamesDoNot) {
  // Stale values in three grids show which ones a build clears: FlameGrid and ExtraGrid go back to
  // 0, while FlameOwnerGrid keeps its 3.
  FlameOwnerGrid.fill(3);
  FlameGrid.fill(2);
  ExtraGrid.fill(6001);
  SetLevel(Story(1, {"1,5"}));
  ASSERT_TRUE(Build(1));
  EXPECT_EQ(CellsWhere(FlameOwnerGrid, 3).size(), size_t(kGridCells));
  EXPECT_EQ(CellsWhere(FlameGrid, 0).size(), size_t(kGridCells));
  EXPECT_EQ(CellsWhere(ExtraGrid, 0).size(), size_t(kGridCells));
}

TEST_F(StageBuildTest, AnOverlayKeepsThePlayersOut) {
  // With this overlay up the stage is still built, but no player sprite is made although
  // PlayerCount is 2.
  PlayOverlay = PlayOverlays::GameOver;
  PlayerCount = 2;
  SetLevel(Story(1, {"1,5"}));
  ASSERT_TRUE(Build(1));
  EXPECT_EQ(PlayerSprites[1], nullptr);
  EXPECT_TRUE(SpritesOf<TPlayerSprite>().empty());
}

TEST_F(StageBuildTest, EnemySlotRule) {
  EnemySlotCount = 0;
  EnemySlotUsed.fill(0);
  EXPECT_EQ(TakeEnemySlot(), 1);
  // The test marks slots as used by hand. While no slot up to EnemySlotCount is clear, a call
  // raises the count by one and returns the new number.
  EnemySlotUsed[1] = 1;
  EXPECT_EQ(TakeEnemySlot(), 2);
  EnemySlotUsed[2] = 1;
  EnemySlotUsed[1] = 0;
  EXPECT_EQ(TakeEnemySlot(), 1);  // the lowest clear slot up to the count
  EXPECT_EQ(EnemySlotCount, 2);
  EnemySlotCount = kEnemySlots;
  EnemySlotUsed.fill(1);
  EXPECT_EQ(TakeEnemySlot(), 0);  // all taken: refused
}

TEST_F(StageBuildTest, TimeUpEnemiesComeOnceIntoFreeSlots) {
  SetLevel(Story(1, {"1,40", "5001,3"}));
  ASSERT_TRUE(Build(23));
  // Pointer and flag go together: the flag frees the slot for the next enemy, and the null pointer
  // takes the old one out of LiveEnemies.
  Enemies[2] = nullptr;
  EnemySlotUsed[2] = 0;
  PlaceTimeUpEnemies();
  EXPECT_TRUE(TimeUpEnemiesSent);
  ASSERT_NE(Enemies[2], nullptr);
  EXPECT_EQ(Enemies[2]->EnemyKind, 5019);
  EXPECT_EQ(Enemies[2]->Slot, 2);
  // Of the 15 newcomers one takes slot 2 and 14 get new slots after the first 3, so the count is
  // 17.
  EXPECT_EQ(EnemySlotCount, 3 + 14);
  int sent = 0;
  for (TEnemy* e : LiveEnemies()) {
    if (e->EnemyKind != 5019) continue;
    ++sent;
    EXPECT_EQ(At(BlockGrid, int(e->Col), int(e->Row)), 0);
    EXPECT_EQ(e->FrameCount, 8);
    EXPECT_EQ(e->Points, 700);
    EXPECT_EQ(int32_t(e->Z), Round(32 * e->Row) + 10000);
  }
  EXPECT_EQ(sent, 15);
  PlaceTimeUpEnemies();
  EXPECT_EQ(EnemySlotCount, 17);
}

TEST_F(StageBuildTest, BossExitAndHintPointers) {
  StageNumber = 8;
  SetLevel(Story(8, {"5101,1"}));
  ASSERT_TRUE(Build(29));
  // The section has no block lines, so the build hid no exit and PlaceBossExit supplies it.
  ASSERT_EQ(ExitCol, 0);
  PlaceBossExit();
  EXPECT_EQ(Cell(ExitCol, ExitRow), Cell(9, 7));
  EXPECT_EQ(ExitState, ExitStates::Closed);
  EXPECT_EQ(ExitOpenSteps, 0);
  ASSERT_NE(ExitWall, nullptr);
  EXPECT_TRUE(ExitWall->Visible);
  EXPECT_TRUE(ExitWall->IsExit);
  bool shadowFound = false;
  for (TWall* w : SpritesOf<TWall>("wall_shadow_1"))
    shadowFound |= w->Col == 9 && w->Row == 7 && w->X == 304 && w->Y == 276 && int32_t(w->Z) == -1;
  EXPECT_TRUE(shadowFound);
  // The exit stands on an empty cell: no door pointer.
  PlaceHintPointers();
  EXPECT_EQ(HintPointerCount, 0);
  EXPECT_TRUE(HintPointersShown);
}

TEST_F(StageBuildTest, HintPointersMarkHiddenExtrasAndTheCoveredExit) {
  SetLevel(Story(1, {"1,40", "6001,4", "6005,2"}));
  ASSERT_TRUE(Build(31));
  // Uncover one extra: it gets no pointer.
  const Cell open = CellsWhere(ExtraGrid, 6005).front();
  At(BlockGrid, open.first, open.second) = 0;
  PlaceHintPointers();
  // Four extras of 6001, the one 6005 still covered, and the exit.
  EXPECT_EQ(HintPointerCount, 4 + 1 + 1);
  EXPECT_TRUE(HintPointersShown);
  const auto doors = SpritesOf<TWall>("pointer_door");
  ASSERT_EQ(doors.size(), 1u);
  EXPECT_EQ(Cell(int(doors[0]->Col), int(doors[0]->Row)), Cell(ExitCol, ExitRow));
  for (int k = 1; k <= HintPointerCount; ++k) {
    TWall* p = HintPointers[size_t(k)];
    EXPECT_EQ(int32_t(p->Z), Round(p->Y) + 1);
    EXPECT_TRUE(p->Looped);
    EXPECT_EQ(p->FrameCount, 2);
    EXPECT_NE(Cell(int(p->Col), int(p->Row)), open);
  }
  // Kept because RemoveHintPointers clears the array. The sprite is killed but not yet freed, so
  // it can still be asked whether it is dead.
  TWall* first = HintPointers[1];
  RemoveHintPointers();
  EXPECT_TRUE(first->IsDead());
  EXPECT_EQ(HintPointerCount, 0);
  EXPECT_FALSE(HintPointersShown);
  EXPECT_EQ(HintPointers[1], nullptr);
}

}  // namespace
}  // namespace zmx
