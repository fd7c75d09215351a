// Display comfort and menu input: where the picture lies in a window for
// each scale mode and where a window point lies in the picture; held keys
// repeating on the game's clock; the mouse in the menus; Alt+Enter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/replay.h"
#include "app/settings.h"
#include "flow/controls.h"
#include "flow/key_repeat.h"
#include "flow/menu.h"
#include "platform/display_scaling.h"
#include "platform/vk.h"
#include "test_support.h"

namespace zmx {
namespace {

TEST(DisplayScaling, WherePictureLiesInEachWindow) {
  const struct {
    int w, h;
    PictureRect sharp, fit;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}, {0, 0, 640, 480}},
      {960, 720, {160, 120, 640, 480}, {0, 0, 960, 720}},           // 1.5: whole numbers only, or all of it
      {1366, 768, {363, 144, 640, 480}, {171, 0, 1024, 768}},       // wide: bars at the sides
      {1920, 1080, {320, 60, 1280, 960}, {240, 0, 1440, 1080}},
      {1280, 1024, {0, 32, 1280, 960}, {0, 32, 1280, 960}},         // tall: bars above and below
      {1281, 961, {0, 0, 1280, 960}, {0, 0, 1281, 961}},            // 1281 x 961 is 1280.5 x 960.4 at 4:3
      {320, 240, {0, 0, 320, 240}, {0, 0, 320, 240}},               // smaller: both shrink
      {500, 480, {0, 52, 500, 375}, {0, 52, 500, 375}},
      {0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},                           // minimised
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    EXPECT_EQ(PictureRectIn(ScaleMode::Sharp, c.w, c.h, 640, 480), c.sharp);
    const PictureRect fit = PictureRectIn(ScaleMode::Fit, c.w, c.h, 640, 480);
    EXPECT_EQ(fit, c.fit);
    // Fit keeps 4:3 to within a pixel.
    if (fit.h > 0) {
      EXPECT_NEAR(double(fit.w) / fit.h, 4.0 / 3.0, 1.5 / fit.h);
    }
  }
}

TEST(DisplayScaling, WindowPointsMapToPicturePixels) {
  const struct {
    ScaleMode mode;
    int w, h, outX, outY;
    bool inside;
    int x, y;
  } cases[] = {
      {ScaleMode::Fit, 1366, 768, 171, 0, true, 0, 0},        // the picture's first pixel
      {ScaleMode::Fit, 1366, 768, 1194, 767, true, 639, 479}, // its last
      {ScaleMode::Fit, 1366, 768, 683, 384, true, 320, 240},  // the middle
      {ScaleMode::Fit, 1366, 768, 170, 300, false, 0, 0},     // the left bar
      {ScaleMode::Fit, 1366, 768, 1195, 300, false, 0, 0},    // the right bar
      {ScaleMode::Fit, 960, 720, 959, 719, true, 639, 479},
      {ScaleMode::Fit, 960, 720, 3, 3, true, 2, 2},           // 1.5 window pixels a picture pixel
      {ScaleMode::Sharp, 960, 720, 160, 120, true, 0, 0},
      {ScaleMode::Sharp, 960, 720, 799, 599, true, 639, 479},
      {ScaleMode::Sharp, 960, 720, 159, 300, false, 0, 0},
      {ScaleMode::Sharp, 960, 720, 500, 600, false, 0, 0},    // below the picture
      {ScaleMode::Sharp, 1920, 1080, 321, 61, true, 0, 0},    // two window pixels a picture pixel
      {ScaleMode::Sharp, 1920, 1080, 322, 62, true, 1, 1},
      {ScaleMode::Sharp, 320, 240, 319, 239, true, 638, 478}, // a shrunk window
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(ScaleModeWord(c.mode)) + " " + std::to_string(c.w) + " x " + std::to_string(c.h) +
                 " at " + std::to_string(c.outX) + "," + std::to_string(c.outY));
    const PictureRect r = PictureRectIn(c.mode, c.w, c.h, 640, 480);
    int x = -1, y = -1;
    ASSERT_EQ(OutputToPicture(r, 640, 480, c.outX, c.outY, x, y), c.inside);
    if (c.inside) {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
    }
  }
}

TEST(HeldRepeat, ActsAtThePressThenAfterTheDelayTenTimesASecond) {
  const struct {
    int held;
    uint32_t now;
    bool acts;
  } steps[] = {
      {0, 1000, false},  {3, 1000, true},   // the press
      {3, 1016, false},  {3, 1399, false},  // the delay
      {3, 1400, true},   {3, 1450, false},  {3, 1500, true},   {3, 1600, true},
      {3, 2000, true},   {3, 2050, false},  {3, 2100, true},   // a stall: no burst, the pace goes on
      {0, 2150, false},  {3, 2160, true},   {3, 2500, false},  // let go and pressed again: the delay anew
      {4, 2510, true},   {4, 2900, false},  {4, 2910, true},   // another input is a new press
      {0, 0xFFFFFF00u, false}, {4, 0xFFFFFF00u, true},          // pressed just before the clock wraps
      {4, 0x8Fu, false}, {4, 0x90u, true},  {4, 0xF4u, true},   // 400 ms later is 0x90 past the wrap
  };
  HeldRepeat repeat;
  for (const auto& s : steps) EXPECT_EQ(repeat.Acts(s.held, s.now), s.acts) << s.held << " at " << s.now;

  // Repeats leave the press out.
  HeldRepeat only;
  EXPECT_FALSE(only.Repeats(1, 0));
  EXPECT_FALSE(only.Repeats(1, 399));
  EXPECT_TRUE(only.Repeats(1, 400));
  EXPECT_TRUE(only.Repeats(1, 500));
}

TEST(ScaleSetting, ReadAndWrittenOnlyWhenNotSharp) {
  const struct {
    const char* line;
    ScaleMode read;
  } cases[] = {
      {"scale=fit", ScaleMode::Fit},   {"SCALE = Fit ; smooth", ScaleMode::Fit}, {"scale=sharp", ScaleMode::Sharp},
      {"scale=wide", ScaleMode::Sharp}, {"scale=", ScaleMode::Sharp},           {"scale=2", ScaleMode::Sharp},
  };
  for (const auto& c : cases) {
    SetDefaultSettings();
    ApplySettingsLine(c.line, true);
    EXPECT_EQ(displayScale, c.read) << c.line;
  }
  // Another word leaves a setting already read as it was.
  SetDefaultSettings();
  ApplySettingsLine("scale=fit", true);
  ApplySettingsLine("scale=wide", true);
  EXPECT_EQ(displayScale, ScaleMode::Fit);
  EXPECT_NE(SettingsText(false).find("\nscale=fit\n"), std::string::npos);
  SetDefaultSettings();
  EXPECT_EQ(SettingsText(false).find("scale"), std::string::npos);
}

// The game on the menu, its keys held or tapped and its mouse moved.
class MenuInputTest : public test::StartedGameTest {
 protected:
  void SetUp() override {
    StartedGameTest::SetUp();
    if (HasFatalFailure()) return;
    Run(40);
  }
  void Run(uint32_t ms) { game->RunFor(ms); }
  HeadlessInput& In() { return game->hp.input; }
  // A key pressed (its event and its held state) for `ms`, then let go.
  void Hold(int key, uint32_t ms) {
    In().Press(key);
    Run(ms);
    In().Release(key);
    Run(60);
  }
  void Tap(int key) { Hold(key, 60); }
  // Item n's line on a page.
  static int ItemY(int page, int n) { return 248 + MenuItemPitch(page) * (n - 1); }
  void OpenOptions() {
    for (int i = 0; i < 2; ++i) Tap(vk::Down);
    Tap(vk::Return);
    ASSERT_EQ(MenuPage, MenuPages::Options);
  }
  void OpenControlSetup() {
    OpenOptions();
    for (int i = 0; i < 2; ++i) Tap(vk::Down);
    Tap(vk::Return);
    Run(100);
    ASSERT_EQ(ScreenMode, ScreenModes::ControlSetup);
  }
};

TEST_F(MenuInputTest, AHeldMoveRepeatsAfterFourTenthsOfASecondTenTimesASecond) {
  OpenOptions();
  ASSERT_EQ(MenuPointerPos, 1.0);
  // The music volume, 12 at the start, one step a press or repeat.
  const struct {
    uint32_t holdMs;
    int steps;
  } cases[] = {{60, 1}, {390, 1}, {450, 2}, {960, 7}};
  for (const auto& c : cases) {
    const int before = musicVolume;
    Hold(vk::Left, c.holdMs);
    EXPECT_EQ(before - musicVolume, c.steps) << "held " << c.holdMs << " ms";
    Hold(vk::Right, 60);
    musicVolume = 12;
  }
  // The pointer too, and it stops at the last item.
  Hold(vk::Down, 450);
  EXPECT_EQ(MenuPointerPos, 3.0);
  Hold(vk::Down, 1500);
  EXPECT_EQ(MenuPointerPos, double(kOptionsBackItem));
}

TEST_F(MenuInputTest, AHeldFireChoosesOnce) {
  OpenOptions();
  for (int i = 1; i < kOptionsFullScreenItem; ++i) Tap(vk::Down);
  ASSERT_EQ(MenuPointerPos, double(kOptionsFullScreenItem));
  Hold(vk::Return, 1500);
  EXPECT_EQ(game->hp.display.fullScreenChanges, 1);
  EXPECT_TRUE(fullscreen);
}

TEST_F(MenuInputTest, ControlSetUpRepeatsHeldArrowsButNotABoundKey) {
  OpenControlSetup();
  ASSERT_EQ(SetupRow, 1);
  ASSERT_EQ(SetupColumn, 1);
  Hold(vk::Down, 650);  // the press, then repeats at 400, 500 and 600 ms
  EXPECT_EQ(SetupRow, 5);
  Hold(vk::Right, 2000);
  EXPECT_EQ(SetupColumn, 4);
  // Down bound to player 4's bomb: held on, it moves nothing.
  Tap(vk::Return);
  ASSERT_EQ(AwaitingKey, 1);
  Hold(vk::Down, 900);
  EXPECT_EQ(AwaitingKey, 0);
  EXPECT_EQ(ControlKeys[4][5], vk::Down);
  EXPECT_EQ(SetupRow, 5);
  EXPECT_EQ(SetupColumn, 4);
}

TEST_F(MenuInputTest, PointingSelectsAnItemAndAClickChoosesIt) {
  const struct {
    const char* what;
    int x, y;
    double selected;  // 0: nothing under the mouse, the pointer stays on 1
    int pageAfterClick;
  } cases[] = {
      {"battle", 300, ItemY(MenuPages::Main, 2), 2, MenuPages::Battle},
      {"options, low in its band", 250, ItemY(MenuPages::Main, 3) + 15, 3, MenuPages::Options},
      {"left of the panel", 60, ItemY(MenuPages::Main, 3), 0, MenuPages::Main},
      {"above the items", 300, 200, 0, MenuPages::Main},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MenuPage = MenuPages::Main;
    PendingScreenMode = ScreenModes::MainMenu;
    Run(60);
    MenuPointerPos = 1.0;
    In().MoveMouse(c.x, c.y);
    Run(40);
    EXPECT_EQ(MenuPointerPos, c.selected == 0 ? 1.0 : c.selected);
    EXPECT_EQ(MenuPage, MenuPages::Main);
    In().Click(c.x, c.y);
    Run(100);
    EXPECT_EQ(MenuPage, c.pageAfterClick);
  }
}

TEST_F(MenuInputTest, ClicksOnValuesAndTheRightButtonGoingBack) {
  OpenOptions();
  // The music bar: its left end is silence, its right end the loudest.
  In().Click(346, ItemY(MenuPages::Options, 1));
  Run(40);
  EXPECT_EQ(musicVolume, 0);
  In().Click(456, ItemY(MenuPages::Options, 1));
  Run(40);
  EXPECT_EQ(musicVolume, 16);
  // The full-screen row toggles.
  In().Click(250, ItemY(MenuPages::Options, kOptionsFullScreenItem));
  Run(100);
  EXPECT_TRUE(fullscreen);
  EXPECT_EQ(MenuPage, MenuPages::Options);
  // The right button goes back to the top page.
  In().Click(40, 40, 3);
  Run(100);
  EXPECT_EQ(MenuPage, MenuPages::Main);
  // On the story page a click on the skill steps it up, the right button down.
  In().Click(250, ItemY(MenuPages::Main, 1));
  Run(100);
  ASSERT_EQ(MenuPage, MenuPages::Story);
  In().Click(250, ItemY(MenuPages::Story, 5));
  Run(40);
  EXPECT_EQ(difficulty, 2);
  In().Click(250, ItemY(MenuPages::Story, 5), 3);
  Run(40);
  EXPECT_EQ(difficulty, 1);
  EXPECT_EQ(MenuPage, MenuPages::Story);
}

TEST_F(MenuInputTest, ControlSetUpCellsByMouse) {
  OpenControlSetup();
  // Player 3's column, the left action's row (centred at 126 + 37 * 3).
  In().MoveMouse(110 * 3 + 74, 126 + 37 * 3);
  Run(40);
  EXPECT_EQ(SetupColumn, 3);
  EXPECT_EQ(SetupRow, 3);
  // The who-plays row, then a click there makes place 2 a computer's.
  In().Click(110 * 2 + 74, 70);
  Run(40);
  EXPECT_EQ(SetupRow, kWhoPlaysRow);
  EXPECT_EQ(PlaceKinds[2], PlaceKind::Easy);
  // A click on a key cell waits for a key; the right button leaves.
  In().Click(110 * 1 + 74, 126 + 37 * 6);
  Run(40);
  EXPECT_EQ(AwaitingKey, 1);
  Tap('Q');
  EXPECT_EQ(ControlKeys[1][6], 'Q');
  In().Click(10, 10, 3);
  Run(100);
  EXPECT_EQ(MenuPage, MenuPages::Options);
}

TEST_F(MenuInputTest, AltEnterTogglesFullScreenAndChoosesNothing) {
  ASSERT_FALSE(fullscreen);
  ASSERT_EQ(MenuPointerPos, 1.0);  // Enter alone would open the story page
  In().alt = true;
  Tap(vk::Return);
  EXPECT_TRUE(fullscreen);
  EXPECT_TRUE(game->hp.display.lastOptions.fullscreen);
  EXPECT_NE(folder.Read("config.ini").find("fullscreen=1\n"), std::string::npos);
  EXPECT_EQ(MenuPage, MenuPages::Main);
  // Alt let go before Enter: Enter still held chooses nothing until let go.
  In().Press(vk::Return);
  Run(60);
  In().alt = false;
  Run(500);
  EXPECT_EQ(MenuPage, MenuPages::Main);
  EXPECT_FALSE(fullscreen);
  In().Release(vk::Return);
  Run(60);
  EXPECT_EQ(MenuPage, MenuPages::Main);
  EXPECT_EQ(game->hp.display.fullScreenChanges, 2);
  EXPECT_NE(folder.Read("config.ini").find("fullscreen=0\n"), std::string::npos);
  // Enter alone chooses as ever; the display was never opened anew.
  Tap(vk::Return);
  EXPECT_EQ(MenuPage, MenuPages::Story);
  EXPECT_EQ(game->hp.display.openCount, 1);
}

// A session with the mouse, recorded and played back into a fresh game.
TEST(MouseReplay, MouseEventsPlayBackAsRecorded) {
  test::TempFolder folder;
  folder.Write("resource.dat", test::EmptyLevelsArchive());
  folder.Write("config.ini", "wait_vblank=0\nfullscreen=0\n");
  const auto run = [](test::HeadlessGame& game, uint32_t ms) {
    const uint32_t end = game.hp.clock.now + ms;
    while (int32_t(game.hp.clock.now - end) < 0) RunMessageLoopOnce(*game.form);
  };
  int32_t recordedPage = 0;
  {
    test::HeadlessGame game(folder.Path());
    ReplayRecorder recorder(game.hp.platform, folder.File("m.zrp"), "wait_vblank=0\nfullscreen=0\n");
    game.form.reset();
    game.form = std::make_unique<TMainForm>(recorder.Wrapped());
    game.form->FormCreate();
    game.hp.clock.now += 500;
    run(game, 100);
    game.hp.input.MoveMouse(300, 280);  // battle
    run(game, 100);
    game.hp.input.Click(300, 312);  // options
    run(game, 300);
    game.hp.input.Click(346, 248);  // music off
    run(game, 300);
    game.form.reset();
    ASSERT_TRUE(recorder.Finish());
    recordedPage = MenuPage;
    ASSERT_EQ(recordedPage, MenuPages::Options);
  }
  std::string error;
  auto file = LoadReplay(folder.File("m.zrp"), error);
  ASSERT_TRUE(file) << error;
  size_t mouseEvents = 0;
  for (const ReplayTick& t : file->ticks)
    for (const ReplayEvent& e : t.events) mouseEvents += e.kind == kReplayMouseMove || e.kind == kReplayMouseDown;
  EXPECT_EQ(mouseEvents, 5u);
  test::HeadlessGame game(folder.Path());
  ReplayPlayer player(*file);
  Platform platform{player, game.hp.display, player, player, game.hp.messageBox, game.hp.instanceMarker,
                    game.hp.program, game.hp.sound};
  game.form.reset();
  game.form = std::make_unique<TMainForm>(platform);
  game.form->FormCreate();
  while (!game.form->Closed() && !player.AtLastTick()) RunMessageLoopOnce(*game.form);
  player.EndTick();
  EXPECT_FALSE(player.FirstDivergence()) << player.FirstDivergence()->what;
  EXPECT_EQ(MenuPage, recordedPage);
  EXPECT_EQ(musicVolume, 0);
}

}  // namespace
}  // namespace zmx
