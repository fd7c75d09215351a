// Checks the game's level file: every stage and arena is present once,
// parses, and builds for every player count and difficulty with all its
// objects placed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
#include "world/playfield.h"
#include "world/stage_build.h"
#include "world_test_support.h"

namespace zmx {
namespace {

std::string ReadLevelFile() {
  const auto path = std::filesystem::path(ZMX_SOURCE_DIR) / "data" / "levels.ini";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class LevelFileTest : public ::testing::Test, public test::WorldFixture {
 protected:
  void SetUp() override {
    const std::string text = ReadLevelFile();
    ASSERT_FALSE(text.empty()) << "data/levels.ini";
    SetLevelLines(text);
    WorldNumber = 1;
    PlayOverlay = 0;
  }
  // Builds one section and checks that every object of it was placed.
  void BuildAll(int kind, int number, int players, int diff, std::set<int32_t>* kinds) {
    Engine().RemoveAllSprites();
    GameKind = kind;
    StageNumber = number;
    WorldNumber = kind == 1 ? (number - 1) / 8 + 1 : (number - 1) / 2 + 1;
    PlayerCount = players;
    difficulty = diff;
    PowersInitialised = false;
    Randomize(uint32_t(number * 97 + players * 13 + diff));
    SCOPED_TRACE(testing::Message() << (kind == 1 ? "#" : "!") << number << " players " << players
                                    << " difficulty " << diff);
    ASSERT_TRUE(StageBuild());
    EXPECT_EQ(DroppedPlacements, 0);
    if (kind == 1) {
      EXPECT_GT(EnemySlotCount, 0);
      // A boss stage has no block to hide its exit: it comes at (9, 7) once
      // the bosses are dead.
      if (number % 8 == 0) {
        EXPECT_EQ(ExitCol, 0) << "a boss stage hides no exit";
      } else {
        EXPECT_NE(ExitCol, 0) << "every other story stage hides an exit";
      }
    } else {
      EXPECT_EQ(ExitCol, 0);
    }
    for (int s = 1; s <= EnemySlotCount; ++s)
      if (Enemies[size_t(s)] && kinds) kinds->insert(Enemies[size_t(s)]->EnemyKind);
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

TEST_F(LevelFileTest, BossStagesHaveTheirBosses) {
  const std::map<int, int32_t> boss = {{8, 5101},  {16, 5201}, {24, 5301}, {32, 5305},
                                       {40, 5401}, {48, 5101}, {56, 5301}, {64, 5201}};
  for (auto [stage, kind] : boss) {
    Engine().RemoveAllSprites();
    GameKind = 1;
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
