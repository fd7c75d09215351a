// Plays every boss stage of the game's level file headless: fire is laid
// on every living enemy's cell in every move until the stage has no living
// enemy left, so each boss goes through all its phases and dies. The fire
// is written into FlameGrid here as a blast would leave it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>
#include <sstream>

#include "app/settings.h"
#include "assets/level_file.h"
#include "flow/screens.h"
#include "world/stage_build.h"
#include "world_enemies_support.h"

namespace zmx {
namespace {

std::string LevelFileText() {
  const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "levels.ini";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class BossStageTest : public ::testing::Test, public test::EnemyField {
 public:
  BossStageTest() {
    for (int w = 1; w <= 8; ++w) {
      AddPicture("wall_shadow_" + std::to_string(w), 32, 32);
      for (int b = 1; b <= 5; ++b) AddPicture(std::to_string(b) + "_" + std::to_string(w), 32, 32);
    }
    AddPictures({"shadow_player", "pointer", "pointer_door", "stage_digits", "stage_passw_symbols", "big_digits"});
    AddPicture("5555", 32, 32, 14);
    for (int p = 1; p <= 4; ++p)
      for (const char* s : {"_dead", "_left", "_right", "_up", "_down"})
        AddPicture("player" + std::to_string(p) + s, 64, 64, 4);
    for (int k = 6001; k <= 6018; ++k) AddPicture(std::to_string(k), 32, 32, 3);
  }
  static bool SomeEnemyLives() {
    for (int s = 1; s <= EnemySlotCount; ++s)
      if (Enemies[size_t(s)] && Enemies[size_t(s)]->DeathTime == 0) return true;
    return false;
  }
  // Fire on the cell of every living enemy for one move; a worm head is
  // spared until it has its body, so that the whole worm is fought.
  void FireOnEnemies() {
    for (int s = 1; s <= EnemySlotCount; ++s) {
      const TEnemy* e = Enemies[size_t(s)];
      if (!e || (e->EnemyKind == 5101 && !e->BodySpawned)) continue;
      Burn(int(e->Col + 0.5), int(e->Row + 0.5));
    }
  }
};

// Plays the boss stages; with `withoutBricks` the bricks line of each boss
// section places nothing, so the stage hides no exit.
void PlayBossStages(BossStageTest& t, bool withoutBricks) {
  const std::string text = LevelFileText();
  ASSERT_FALSE(text.empty());
  SetLevelLines(text);
  if (withoutBricks) {
    for (size_t i = 0; i < LevelLines.size(); ++i) {
      const auto n = LevelLines[i][0] == '#' ? ParseDecimal(LevelLines[i].substr(1)) : std::nullopt;
      if (!n || *n % 8 != 0) continue;
      for (size_t k = i + 5; k < LevelLines.size() && !LevelLines[k].empty() && LevelLines[k][0] != '#'; ++k)
        if (LevelLines[k].rfind("1,", 0) == 0) LevelLines[k] = "1,0";
    }
  }
  // The points of each stage's bosses, and the kinds each boss passes.
  const std::map<int, int> bossPoints = {{8, 10000},  {16, 15000}, {24, 10000}, {32, 1000},
                                         {40, 17000}, {48, 20000}, {56, 10500}, {64, 15000}};
  const std::map<int, std::set<int>> phases = {
      {8, {5101, 5102}},          {16, {5201, 5202, 5203, 5204}},       {24, {5301, 5302, 5303, 5304}},
      {32, {5305, 5306}},         {40, {5401, 5402, 5403, 5404}},       {48, {5101, 5102}},
      {56, {5301, 5304, 5305, 5306}}, {64, {5201, 5202, 5203, 5204}}};
  for (auto [stage, points] : bossPoints) {
    SCOPED_TRACE(testing::Message() << "stage " << stage << (withoutBricks ? " without bricks" : ""));
    RemoveHintPointers();  // as leaving a stage does
    t.Engine().RemoveAllSprites();
    GameKind = 1;
    StageNumber = stage;
    WorldNumber = (stage - 1) / 8 + 1;
    PlayerCount = 1;
    PlayOverlay = 0;
    difficulty = 1;
    PowersInitialised = false;
    Randomize(uint32_t(stage));
    TickClock = GameClock;  // the build restarts the game clock from the tick clock
    ASSERT_TRUE(StageBuild());
    StagePhase = 2;
    // The player is kept out of the fight by a shield that outlasts it:
    // the fire laid here and the bosses would otherwise kill it and
    // restart the stage.
    TimedExtra[1] = 6013;
    TimedExtraEnd[1] = int32_t(GameClock + 100000000);
    Score = 0;
    int bosses = 0;
    for (int s = 1; s <= EnemySlotCount; ++s) bosses += Enemies[size_t(s)] && Enemies[size_t(s)]->BossNo > 0;
    EXPECT_GT(bosses, 0);
    const int32_t hiddenExit = ExitCol;
    int moves = 0;
    std::set<int> seen;
    int maxSegments = 0;
    for (; moves < 20000 && t.SomeEnemyLives(); ++moves) {
      for (int s = 1; s <= EnemySlotCount; ++s)
        if (Enemies[size_t(s)]) seen.insert(Enemies[size_t(s)]->EnemyKind);
      maxSegments = std::max({maxSegments, BossSegments[1], BossSegments[2]});
      // A round of fire every 3.2 s, longer than a boss stays invulnerable.
      if (moves % 200 == 199) t.FireOnEnemies();
      t.Step();
      FlameGrid.fill(0);
      StageStep();
    }
    for (int kind : phases.at(stage)) {
      EXPECT_TRUE(seen.count(kind)) << "kind " << kind;
    }
    if (stage == 8 || stage == 48) {
      EXPECT_EQ(maxSegments, 6);
    }
    EXPECT_FALSE(t.SomeEnemyLives()) << "after " << moves << " moves";
    t.Step(100);  // the last removals pay their points
    EXPECT_GE(Score, points);
    StageStep();
    if (hiddenExit == 0) {
      EXPECT_EQ(ExitCol, 9);
      EXPECT_EQ(ExitRow, 7);
      EXPECT_EQ(ExitState, 2);  // no enemy lives: it opens at once
    } else {
      EXPECT_EQ(ExitCol, hiddenExit);  // the exit under a brick stays the stage's exit
    }
    EXPECT_EQ(hiddenExit == 0, withoutBricks);
  }
}

TEST_F(BossStageTest, EveryBossStageIsPlayedUntilItsBossesDie) { PlayBossStages(*this, false); }

TEST_F(BossStageTest, WithoutAHiddenExitTheExitAppearsAtTheCentre) { PlayBossStages(*this, true); }

}  // namespace
}  // namespace zmx

namespace zmx {
namespace {

TEST_F(BossStageTest, AThirdWormIsRefused) {
  SetLevelLines("#8\r\nWorms\r\nline two\r\nline three\r\n1\r\n5101,3\r\n");
  GameKind = 1;
  StageNumber = 8;
  WorldNumber = 1;
  PlayerCount = 1;
  PlayOverlay = 0;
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
