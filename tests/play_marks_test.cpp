// The round banner and the player marks: drawn over the finished picture of
// play in either presentation, at the start of a stage or round, and the
// marks setting's numbers all the time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/settings.h"
#include "flow/play_marks.h"
#include "platform/surface.h"
#include "test_support.h"
#include "world/player.h"
#include "world/player_state.h"
#include "world/playfield.h"

namespace zmx {
namespace {

class PlayMarksTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    folder.Write("resource.dat", test::EmptyLevelsArchive());
    folder.Write("config.ini", std::string("wait_vblank=0\nfullscreen=0\nmusic=0\n") +
                                   (GetParam() ? "mode3d=1\n" : ""));
    game = std::make_unique<test::HeadlessGame>(folder.Path());
    game->form->FormCreate();
    ASSERT_TRUE(StartupDone);
    game->RunFor(100);
  }
  void TearDown() override {
    PlaceKinds.fill(PlaceKind::Keys);
    marks = 0;
    mode3dEnabled = false;
  }
  // Starts arena 1 of a battle, or stage 1 of the story, for two players,
  // with the result of a round before it.
  void StartRound(int kind, int32_t lastResult) {
    GameKind = kind;
    PlayerCount = 2;
    StageNumber = WorldNumber = 1;
    LastRoundResult = lastResult;
    PendingScreenMode = ScreenModes::Play;
    game->RunFor(300);
    ASSERT_EQ(ScreenMode, ScreenModes::Play);
    ASSERT_EQ(StagePhase, StagePhases::Running);
  }
  // Pixels of a colour in a box of the frame shown last.
  int Count(Rect r, uint32_t colour) const {
    const Surface& s = game->hp.display.shown;
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) n += (s.At(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
  }
  // Over the head of a player, where it stands now.
  static Rect Above(int player) {
    const TPlayerSprite& s = *PlayerSprites[size_t(player)];
    return {int(s.X) - 14, int(s.Y) - 18, 80, 30};
  }
  static constexpr Rect kBand{0, 190, 640, 60};

  test::TempFolder folder;
  std::unique_ptr<test::HeadlessGame> game;
};

TEST(RoundBanner, Texts) {
  EXPECT_EQ(RoundBannerText(4), "Player 4 wins the round");
  EXPECT_EQ(RoundBannerText(1), "Player 1 wins the round");
  EXPECT_EQ(RoundBannerText(kRoundTimeUp), "Time up: a draw");
  EXPECT_EQ(RoundBannerText(kRoundAllDown), "A draw");
  EXPECT_EQ(RoundBannerText(0), "");
}

TEST_P(PlayMarksTest, BannerShowsTheLastRoundInItsWinnersColourForAMoment) {
  struct Case {
    int kind;
    int32_t result;
    uint32_t colour;
    bool shown;
  };
  const Case cases[] = {
      {GameKinds::Battle, 2, PlayerColour(2), true},
      {GameKinds::Battle, kRoundTimeUp, Rgb(255, 255, 255), true},
      {GameKinds::Battle, 0, Rgb(255, 255, 255), false},
      {GameKinds::Story, 2, PlayerColour(2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + ", result " + std::to_string(c.result));
    StartRound(c.kind, c.result);
    EXPECT_EQ(Count(kBand, c.colour) > 100, c.shown);
    game->RunFor(kRoundBannerMs);
    EXPECT_EQ(Count(kBand, c.colour), 0) << "gone after its time";
    PendingScreenMode = ScreenModes::MainMenu;
    game->RunFor(100);
  }
}

TEST_P(PlayMarksTest, PeoplesPlayersAreMarkedAsTheRoundStarts) {
  // Who plays is read from config.ini as play starts.
  PlaceKinds[2] = PlaceKind::Hard;
  LoadSaveSettings(SettingsMode::Save);
  StartRound(GameKinds::Battle, 0);
  EXPECT_GT(Count(Above(1), PlayerColour(1)), 20) << "P1 over the person's player";
  EXPECT_EQ(Count(Above(2), PlayerColour(2)), 0) << "no mark over a computer player";
  game->RunFor(kStartMarksMs);
  EXPECT_EQ(Count(Above(1), PlayerColour(1)), 0);

  PlaceKinds[2] = PlaceKind::Keys;
  LoadSaveSettings(SettingsMode::Save);
  PendingScreenMode = ScreenModes::MainMenu;
  game->RunFor(100);
  StartRound(GameKinds::Story, 0);
  EXPECT_GT(Count(Above(1), PlayerColour(1)), 20);
  EXPECT_GT(Count(Above(2), PlayerColour(2)), 20);
}

TEST_P(PlayMarksTest, TheMarksSettingKeepsANumberOnEveryPlayerAndBomb) {
  PlaceKinds[2] = PlaceKind::Hard;
  std::vector<int> sprites;
  for (int setting : {0, 1}) {
    SCOPED_TRACE("marks=" + std::to_string(setting));
    marks = setting;
    LoadSaveSettings(SettingsMode::Save);
    StartRound(GameKinds::Battle, 0);
    game->RunFor(kStartMarksMs);
    EXPECT_EQ(Count(Above(1), PlayerColour(1)) > 0, setting == 1);
    EXPECT_EQ(Count(Above(2), PlayerColour(2)) > 0, setting == 1) << "computer players too";
    // A bomb of player 1 on its start cell carries a 1.
    game->hp.input.held.insert(' ');
    game->RunFor(60);
    game->hp.input.held.erase(' ');
    game->RunFor(20);
    ASSERT_EQ(BombsOut[1], 1);
    EXPECT_EQ(Count({48, 52, 32, 32}, PlayerColour(1)) > 0, setting == 1);
    sprites.push_back(game->form->SpriteEngine.Count());
    PendingScreenMode = ScreenModes::MainMenu;
    game->RunFor(100);
  }
  EXPECT_EQ(sprites[0], sprites[1]) << "the numbers are no sprites";
}

INSTANTIATE_TEST_SUITE_P(Presentations, PlayMarksTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Quads3d" : "Flat"; });

}  // namespace
}  // namespace zmx
