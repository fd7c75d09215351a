// Who plays each place: the config.ini keys, the rules that make a game's
// seats of them, the row of the control set-up screen and the key check.
#include <gtest/gtest.h>

#include "ai/seats.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "flow/controls.h"
#include "platform/vk.h"
#include "test_support.h"

namespace zmx {
namespace {

TEST(PlaceKindSettings, LinesAreReadAsTheKeysLinesAre) {
  struct Case {
    const char* line;
    int place;
    PlaceKind kind;
  };
  const Case cases[] = {
      {"player2=hard", 2, PlaceKind::Hard},
      {"Player3=Easy ; the little one", 3, PlaceKind::Easy},
      {"player4=normal", 4, PlaceKind::Normal},
      {"player1=robot", 1, PlaceKind::Keys},    // an unknown word reads as keys
      {"player2 =hard", 2, PlaceKind::Keys},    // "=" must follow the digit, as for keys lines
      {"player5=hard", 0, PlaceKind::Keys},     // the table has four places only
      {"players=hard", 0, PlaceKind::Keys},
  };
  for (const Case& c : cases) {
    SetDefaultSettings();
    ApplySettingsLine(c.line, true);
    for (int p = 1; p <= 4; ++p)
      EXPECT_EQ(PlaceKinds[size_t(p)], p == c.place ? c.kind : PlaceKind::Keys) << c.line << " place " << p;
  }
}

TEST(PlaceKindSettings, WrittenOnlyForComputerPlacesAndReadBack) {
  test::TempFolder folder;
  GameFolder = folder.Path();
  // A file written before computer players existed comes back byte for byte.
  SetDefaultSettings();
  const std::string old = SettingsText(false);
  EXPECT_EQ(old.find("player"), std::string::npos);
  folder.Write("config.ini", old);
  ASSERT_TRUE(LoadSaveSettings(SettingsMode::StartUpLoad));
  ASSERT_TRUE(LoadSaveSettings(SettingsMode::Save));
  EXPECT_EQ(folder.Read("config.ini"), old);
  for (int p = 1; p <= 4; ++p) EXPECT_EQ(PlaceKinds[size_t(p)], PlaceKind::Keys);

  PlaceKinds[2] = PlaceKind::Hard;
  PlaceKinds[4] = PlaceKind::Easy;
  ASSERT_TRUE(LoadSaveSettings(SettingsMode::Save));
  const std::string text = folder.Read("config.ini");
  EXPECT_EQ(text, old + "player2=hard\nplayer4=easy\n");
  SetDefaultSettings();
  ASSERT_TRUE(LoadSaveSettings(SettingsMode::StartUpLoad));
  EXPECT_EQ(PlaceKinds[1], PlaceKind::Keys);
  EXPECT_EQ(PlaceKinds[2], PlaceKind::Hard);
  EXPECT_EQ(PlaceKinds[3], PlaceKind::Keys);
  EXPECT_EQ(PlaceKinds[4], PlaceKind::Easy);
  // Entering play reads the file anew, like the keys.
  PlaceKinds[2] = PlaceKind::Keys;
  ASSERT_TRUE(LoadSaveSettings(SettingsMode::GameStartLoad));
  EXPECT_EQ(PlaceKinds[2], PlaceKind::Hard);
  GameFolder = ".";
  SetDefaultSettings();
}

TEST(Seats, PlaceOneIsAPersonInAStoryGameAndWhenNoOtherIs) {
  struct Case {
    const char* name;
    PlaceKind kinds[4];
    int gameKind, players;
    bool computer[4];
  };
  using K = PlaceKind;
  const Case cases[] = {
      {"keys everywhere", {K::Keys, K::Keys, K::Keys, K::Keys}, 2, 4, {false, false, false, false}},
      {"one person against three", {K::Keys, K::Hard, K::Easy, K::Normal}, 2, 4, {false, true, true, true}},
      {"places beyond the player count", {K::Keys, K::Hard, K::Easy, K::Normal}, 2, 2, {false, true, false, false}},
      {"story: place 1 plays by keys", {K::Hard, K::Normal, K::Keys, K::Keys}, 1, 2, {false, true, false, false}},
      {"battle with a person at place 2", {K::Hard, K::Keys, K::Keys, K::Keys}, 2, 2, {true, false, false, false}},
      {"battle with no other person", {K::Hard, K::Easy, K::Keys, K::Keys}, 2, 2, {false, true, false, false}},
  };
  for (const Case& c : cases) {
    for (int p = 1; p <= 4; ++p) PlaceKinds[size_t(p)] = c.kinds[p - 1];
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(SeatIsComputer(p, c.gameKind, c.players), c.computer[p - 1]) << c.name << p;
  }
  // Tools may play computers alone.
  ComputerOnlyGames = true;
  PlaceKinds = {K::Keys, K::Hard, K::Easy, K::Keys, K::Keys};
  EXPECT_TRUE(SeatIsComputer(1, 1, 2));
  ComputerOnlyGames = false;
  PlaceKinds.fill(K::Keys);
}

class WhoPlaysRowTest : public test::StartedGameTest {
 protected:
  void Key(int code) {
    uint16_t k = uint16_t(code);
    game->form->FormKeyDown(k);
  }
};

TEST_F(WhoPlaysRowTest, UpFromTheFirstRowChoosesWhoPlaysAndEscSavesIt) {
  MenuPage = MenuPages::ControlSetup;
  PendingScreenMode = ScreenModes::ControlSetup;
  game->RunFor(20);
  ASSERT_EQ(ScreenMode, ScreenModes::ControlSetup);
  ASSERT_EQ(SetupRow, 1);
  Key(vk::Up);
  EXPECT_EQ(SetupRow, kWhoPlaysRow);
  Key(vk::Up);  // no row above it
  EXPECT_EQ(SetupRow, kWhoPlaysRow);
  Key(vk::Right);
  // Enter goes round: easy, normal, hard, keys; it never waits for a key.
  const PlaceKind round[] = {PlaceKind::Easy, PlaceKind::Normal, PlaceKind::Hard, PlaceKind::Keys};
  for (PlaceKind expected : round) {
    Key(vk::Return);
    EXPECT_EQ(AwaitingKey, 0);
    EXPECT_EQ(PlaceKinds[2], expected);
  }
  Key(vk::Return);
  Key(vk::Return);
  Key(vk::Return);
  EXPECT_EQ(PlaceKinds[2], PlaceKind::Hard);
  // Back down, the key table works as before.
  Key(vk::Down);
  EXPECT_EQ(SetupRow, 1);
  Key(vk::Return);
  EXPECT_EQ(AwaitingKey, 1);
  Key(vk::Escape);
  EXPECT_EQ(AwaitingKey, 0);
  game->RunFor(20);  // the screen is drawn with the row
  Key(vk::Escape);
  EXPECT_NE(folder.Read("config.ini").find("player2=hard\n"), std::string::npos);

  // A computer's place needs no keys; a person's still does.
  for (int a = 1; a <= 6; ++a) ControlKeys[2][size_t(a)] = 0;
  KeyErrorNotice = 0;
  EXPECT_TRUE(ControlsComplete(2, 2));
  EXPECT_EQ(KeyErrorNotice, 0);
  ControlKeys[1][1] = 0;
  EXPECT_FALSE(ControlsComplete(2, 2));
  EXPECT_EQ(KeyErrorNotice, 1);
  KeyErrorNotice = 0;
  PlaceKinds.fill(PlaceKind::Keys);
}

}  // namespace
}  // namespace zmx
