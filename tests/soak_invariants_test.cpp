// The soak's play-state checks: quiet on a stage as built and played, and
// each one speaks up when its table is put out of step with the sprites.
#include <gtest/gtest.h>

#include <functional>

#include "app/game_state.h"
#include "app/random.h"
#include "invariants.h"
#include "test_support.h"
#include "world/bomb.h"
#include "world/enemy.h"
#include "world/player_state.h"
#include "world/playfield.h"

namespace zmx {
namespace {

class SoakInvariantsTest : public test::StartedGameTest {
 protected:
  void SetUp() override {
    StartedGameTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // code below would run on a game that never started.
    if (HasFatalFailure()) return;
    Randomize(7);
    GameKind = GameKinds::Story;
    PlayerCount = 1;
    StageNumber = 0;
    Lives = 3;
    PendingScreenMode = ScreenModes::Play;
    game->hp.clock.now += 20;
    game->form->FrameTimerTick();
    ASSERT_EQ(StagePhase, StagePhases::Running);
    // Three of the cases need a living enemy in a slot to disturb, so one is placed here rather
    // than left to the stage.
    CreateEnemy("5001", 5, 5);
    game->RunFor(100);
  }
  // Any fault containing the word is enough, so further faults set off by the same change do not
  // fail a case.
  static bool Mentions(const std::vector<std::string>& faults, const std::string& word) {
    for (const std::string& f : faults)
      if (f.find(word) != std::string::npos) return true;
    return false;
  }
};

TEST_F(SoakInvariantsTest, EachTableOutOfStepIsReported) {
  ASSERT_TRUE(soak::CheckPlayInvariants().empty()) << soak::CheckPlayInvariants().front();
  const size_t cell = size_t(CellIndex(3, 3));
  static int notASprite;  // an address no sprite has; only compared, never read
  TEnemy* enemy = nullptr;
  // Slots count from 1, and with no break the last filled one wins.
  for (int i = 1; i <= EnemySlotCount; ++i)
    if (Enemies[size_t(i)]) enemy = Enemies[size_t(i)];
  ASSERT_NE(enemy, nullptr);
  // Each mend writes a fixed value instead of a saved one, so cell (3, 3) has to start as
  // CellEmpty with no block sprite.
  const struct {
    const char* name;
    std::function<void()> breakIt, mendIt;
    const char* word;
  } cases[] = {
      {"a flame counted without its sprite", [&] { ++FlameGrid[cell]; }, [&] { --FlameGrid[cell]; }, "FlameGrid"},
      {"a bomb cell without a bomb", [&] { BlockGrid[cell] = CellBomb; }, [&] { BlockGrid[cell] = CellEmpty; },
       "BlockGrid"},
      {"a bomb counted that does not lie", [] { ++BombsOut[1]; }, [] { --BombsOut[1]; }, "BombsOut"},
      {"a living enemy out of its slot", [&] { Enemies[size_t(enemy->Slot)] = nullptr; },
       [&] { Enemies[size_t(enemy->Slot)] = enemy; }, "missing from its slot"},
      {"a slot flag cleared under its enemy", [&] { EnemySlotUsed[size_t(enemy->Slot)] = 0; },
       [&] { EnemySlotUsed[size_t(enemy->Slot)] = 1; }, "flag is clear"},
      {"a flag without an enemy", [] { EnemySlotUsed[size_t(EnemySlotCount + 1)] = 1; },
       [] { EnemySlotUsed[size_t(EnemySlotCount + 1)] = 0; }, "no enemy holds it"},
      {"a block reference to no sprite", [&] { BlockSprites[cell] = reinterpret_cast<TWall*>(&notASprite); },
       [&] { BlockSprites[cell] = nullptr; }, "freed sprite"},
  };
  // The cases share one running game. The second check shows that the mend really restored the
  // tables, so a fault cannot leak into the next case and be credited to it.
  for (const auto& c : cases) {
    c.breakIt();
    EXPECT_TRUE(Mentions(soak::CheckPlayInvariants(), c.word)) << c.name;
    c.mendIt();
    EXPECT_TRUE(soak::CheckPlayInvariants().empty()) << c.name << " mended";
  }
}

}  // namespace
}  // namespace zmx
