#include <gtest/gtest.h>

#include "app/game_state.h"
#include "app/settings.h"
#include "audio/audio_state.h"
#include "platform/vk.h"
#include "render/picture_draw.h"
#include "test_support.h"

namespace zmx {
namespace {

class MenuTest : public test::StartedGameTest {
 protected:
  void SetUp() override {
    StartedGameTest::SetUp();
    if (HasFatalFailure()) return;
    Run(40);
  }
  void Run(uint32_t ms) { game->RunFor(ms); }
  // Holds a key for a while, then lets it go for a while.
  void Press(int key, uint32_t holdMs = 100) {
    game->hp.input.held.insert(key);
    Run(holdMs);
    game->hp.input.held.erase(key);
    Run(60);
  }
};

TEST_F(MenuTest, HeldInputMovesThePointerOnceAndStopsAtTheEnds) {
  ASSERT_EQ(MenuPointerPos, 1.0);
  Press(vk::Down, 500);
  EXPECT_EQ(MenuPointerPos, 2.0);
  Press(vk::Down);
  EXPECT_EQ(MenuPointerPos, 3.0);
  Press(vk::Up);
  Press(vk::Up);
  Press(vk::Up);
  EXPECT_EQ(MenuPointerPos, 1.0);
  for (int i = 0; i < 8; ++i) Press(vk::Down);
  EXPECT_EQ(MenuPointerPos, 6.0);
}

TEST_F(MenuTest, StoryGameStartsFromItsPage) {
  Press(vk::Space);  // new story game
  EXPECT_EQ(MenuPage, 2);
  EXPECT_EQ(ScreenMode, 1);
  Press(vk::Down);
  Press(vk::Space);  // two players
  EXPECT_EQ(ScreenMode, 2);
  EXPECT_EQ(GameKind, 1);
  EXPECT_EQ(PlayerCount, 2);
  EXPECT_EQ(Lives, 6);
  EXPECT_EQ(StageNumber, 1);
}

TEST_F(MenuTest, IncompleteControlsShowTheNoticeOverTheTopPage) {
  folder.Write("config.ini", "keys3=0,113,114,115,116,117\nwait_vblank=0\n");
  LoadSaveSettings(0);
  Press(vk::Space);  // story page
  Press(vk::Down);
  Press(vk::Down);
  Press(vk::Space);  // three players
  EXPECT_EQ(ScreenMode, 1);
  EXPECT_EQ(MenuPage, 1);
  EXPECT_EQ(KeyErrorNotice, 1);
  std::vector<DrawRecord> log;
  DrawLog = &log;
  Run(40);
  DrawLog = nullptr;
  bool shown = false;
  for (const DrawRecord& r : log) shown |= r.name == "keyb_error" && r.x == 168 && r.y == 200;
  EXPECT_TRUE(shown);
  EXPECT_EQ(MenuPointerPos, 1.0);
  // The pointer takes no input while the notice stands; Esc after a key-up clears it.
  Press(vk::Down);
  EXPECT_EQ(MenuPointerPos, 1.0);
  uint16_t up = vk::Space;
  game->form->FormKeyUp(up);
  EXPECT_EQ(KeyErrorNotice, 2);
  uint16_t esc = vk::Escape;
  game->form->FormKeyDown(esc);
  EXPECT_EQ(KeyErrorNotice, 0);
  EXPECT_EQ(PendingScreenMode, 0);  // the Esc was spent on the notice
}

TEST_F(MenuTest, MusicVolumeFromZeroStartsTheMusicAndIsWrittenAtOnce) {
  Press(vk::Down);
  Press(vk::Down);
  Press(vk::Space);  // options
  ASSERT_EQ(MenuPage, 4);
  musicVolume = 1;
  Press(vk::Left);
  EXPECT_EQ(musicVolume, 0);
  EXPECT_FALSE(musicEnabled);
  EXPECT_NE(folder.Read("config.ini").find("music=0\n"), std::string::npos);
  Press(vk::Right);
  EXPECT_EQ(musicVolume, 1);
  EXPECT_TRUE(musicEnabled);
  EXPECT_NE(folder.Read("config.ini").find("music=1\n"), std::string::npos);
  for (int i = 0; i < 20; ++i) Press(vk::Right);
  EXPECT_EQ(musicVolume, 16);
}

TEST_F(MenuTest, WinsAreFixedByABattlePasswordAndDeadItemsOnlySound) {
  Press(vk::Down);
  Press(vk::Space);  // battle page
  ASSERT_EQ(MenuPage, 3);
  for (int i = 0; i < 3; ++i) Press(vk::Down);
  ASSERT_EQ(MenuPointerPos, 4.0);
  num_of_wins = 3;
  Press(vk::Left);
  EXPECT_EQ(num_of_wins, 2);
  BattlePasswordTaken = true;
  Press(vk::Left);
  EXPECT_EQ(num_of_wins, 2);
  // Fire on the number of wins does nothing but play its sound.
  Press(vk::Space);
  EXPECT_EQ(MenuPage, 3);
  EXPECT_EQ(ScreenMode, 1);
}

TEST_F(MenuTest, PresentationSwitchSavesTheOtherSettingAndRestarts) {
  Press(vk::Down);
  Press(vk::Down);
  Press(vk::Space);  // options
  ASSERT_EQ(MenuPage, 4);
  for (int i = 0; i < 3; ++i) Press(vk::Down);
  ASSERT_EQ(MenuPointerPos, 4.0);
  Press(vk::Space);
  EXPECT_EQ(game->hp.program.restarts, 1);
  EXPECT_TRUE(game->form->Closed());
  EXPECT_NE(folder.Read("config.ini").find("mode3d=1\n"), std::string::npos);
  EXPECT_FALSE(mode3dEnabled);
}

}  // namespace
}  // namespace zmx
