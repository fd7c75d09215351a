// Whole games with computer players on the headless platform, driven from
// the menu with keys as a person would: story stages cleared by a
// computer partner, and a battle of a person against computer players to
// the results, recorded and played back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ai/computer_players.h"
#include "ai/seats.h"
#include "app/game_state.h"
#include "app/random.h"
#include "driver.h"
#include "platform/vk.h"
#include "replay_run.h"
#include "test_support.h"

namespace zmx {
namespace {

std::string Archive() { return std::string(ZMX_TEST_BINARY_DIR) + "/game/resource.dat"; }

TEST(ComputerPlayersGame, PartnerClearsTheFirstStoryStage) {
  if (!std::filesystem::exists(Archive())) GTEST_SKIP() << "the build has not made game/resource.dat";
  replay::LiveGame game(Archive(), replay::DefaultSessionSettings() + "player2=normal\r\n");
  ASSERT_TRUE(game.Start());
  replay::Driver d(game);
  d.Run(500);
  d.Pick(1);  // new game
  d.Pick(2);  // two players
  ASSERT_TRUE(d.WaitForPlay());
  EXPECT_EQ(GameKind, GameKinds::Story);
  EXPECT_FALSE(SeatIsComputer(1));
  EXPECT_TRUE(SeatIsComputer(2));
  // The person only walks (away from flames, into the open exit); every
  // enemy and brick is the computer partner's work.
  bot::Style walker;
  walker.layBombs = false;
  d.AddBots(1, 2024, walker);
  const int32_t lives = Lives;

  EXPECT_TRUE(d.RunUntil([] { return StageNumber >= 2; }, 300000))
      << "stage " << StageNumber << ", lives " << Lives << ", time left " << TimeLeft;
  // The partner spends no more than one of the lives the two share.
  EXPECT_GE(Lives, lives - 1);
}

// A hard partner clears stages 1-1 to 1-4 while the person stands still
// (fleeing only what comes at it, and walking into the open exit at the
// end): every enemy and brick is the partner's work, and the lives the two
// share are not spent on its walks into enemies.
// Not yet held: the partner alone still clears some stages too slowly
// (with under 200 s left it hunts the enemies where they will walk), and
// the enemies that come when the time is up catch the idle person. Every
// seed of the table reaches stage 1-5; two of the four lose 2 lives. Run it
// with --gtest_also_run_disabled_tests.
TEST(ComputerPlayersGame, DISABLED_HardPartnerClearsTheFirstStagesForAnIdlePersonSparingTheLives) {
  if (!std::filesystem::exists(Archive())) GTEST_SKIP() << "the build has not made game/resource.dat";
  for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    replay::LiveGame game(Archive(), replay::DefaultSessionSettings() + "player2=hard\r\n");
    ASSERT_TRUE(game.Start());
    replay::Driver d(game);
    d.Run(500);
    d.Pick(1);  // new game
    d.Pick(2);  // two players
    ASSERT_TRUE(d.WaitForPlay());
    Randomize(seed);
    SeedComputerPlayers(seed);
    EXPECT_EQ(GameKind, GameKinds::Story);
    EXPECT_FALSE(SeatIsComputer(1));
    EXPECT_TRUE(SeatIsComputer(2));
    bot::Style idle;
    idle.layBombs = false;
    idle.idle = true;
    d.AddBots(1, 2024 + seed, idle);
    int lost = 0;
    int32_t lives = Lives;
    d.afterPass = [&] {
      if (Lives < lives) lost += lives - Lives;
      if (PlayOverlay == PlayOverlays::GameOver && lives >= 0) {
        ++lost;
        lives = -1;
      }
      if (lives >= 0) lives = Lives;
    };
    EXPECT_TRUE(d.RunUntil([] { return StageNumber >= 5 || PlayOverlay == PlayOverlays::GameOver; }, 1500000) &&
                StageNumber >= 5)
        << "stage " << StageNumber << ", lives " << Lives << ", time left " << TimeLeft;
    EXPECT_LE(lost, 1) << "reached stage " << StageNumber;
    d.afterPass = nullptr;
  }
}

TEST(ComputerPlayersGame, PersonFightsComputersFromTheMenuToTheResultsAndTheReplayPlaysBack) {
  if (!std::filesystem::exists(Archive())) GTEST_SKIP() << "the build has not made game/resource.dat";
  test::TempFolder out;
  const std::string recording = out.File("battle.zrp");
  std::string recordedEnd;
  {
    replay::LiveGame game(Archive(),
                          replay::DefaultSessionSettings() + "num_of_wins=2\r\nplayer2=hard\r\nplayer3=easy\r\n",
                          recording);
    ASSERT_TRUE(game.Start());
    replay::Driver d(game);
    d.Run(500);
    d.Pick(2);  // battle
    d.Pick(2);  // three players
    ASSERT_TRUE(d.WaitForPlay());
    EXPECT_EQ(GameKind, GameKinds::Battle);
    EXPECT_EQ(PlayerCount, 3);
    EXPECT_FALSE(SeatIsComputer(1));
    EXPECT_TRUE(SeatIsComputer(2));
    EXPECT_TRUE(SeatIsComputer(3));
    d.AddBots(1, 99);  // the person at the keys of place 1
    ASSERT_TRUE(d.RunUntil(
        [] { return PlayOverlay == PlayOverlays::BattleResultsUnranked || PlayOverlay == PlayOverlays::BattleResults; },
        900000))
        << "no match won";
    d.Run(2000);
    EXPECT_EQ(PlayOverlay, PlayOverlays::BattleResults);  // the results are up
    int winners = 0;
    for (size_t p = 1; p <= 3; ++p) winners += RoundsWon[p] == 2 ? 1 : 0;
    EXPECT_EQ(winners, 1);
    d.Tap(vk::Escape);
    ASSERT_TRUE(d.RunUntil([] { return ScreenMode == ScreenModes::MainMenu; }, 5000));
    d.Run(500);
    ASSERT_TRUE(game.FinishRecording());
    recordedEnd = "rounds " + std::to_string(RoundsWon[1]) + "/" + std::to_string(RoundsWon[2]) + "/" +
                  std::to_string(RoundsWon[3]);
  }
  // Playback knows nothing of the brains' choices: they follow from the
  // recorded start-up seed and keys alone.
  const replay::PlaybackResult played = replay::PlayBack(recording, Archive());
  ASSERT_TRUE(played.error.empty()) << played.error;
  EXPECT_FALSE(played.divergence) << played.divergence->tick << ": " << played.divergence->what << "\n"
                                  << played.summary;
  EXPECT_NE(played.summary.find("battle arena"), std::string::npos) << played.summary;
  EXPECT_EQ("rounds " + std::to_string(RoundsWon[1]) + "/" + std::to_string(RoundsWon[2]) + "/" +
                std::to_string(RoundsWon[3]),
            recordedEnd);
}

}  // namespace
}  // namespace zmx
