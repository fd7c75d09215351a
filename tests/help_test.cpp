#include <gtest/gtest.h>

#include "app/game_state.h"
#include "platform/vk.h"
#include "render/help.h"
#include "render/picture_draw.h"
#include "render/presentation.h"
#include "test_support.h"

namespace zmx {
namespace {

TEST(HelpText, ReductionOfTheMarkUp) {
  const std::pair<const char*, const char*> cases[] = {
      {"\\pard\\cf2 Hello\\par ", "#2 Hello\r"},
      {"\\pard \\cf18 x", "#18"},                       // a pending run at the end is dropped
      {"\\pard \\'93quoted\\'94 \\par ", "\"quoted\"\r"},
      {"\\pard caf\\'e9 \\par ", "cafA\r"},
      {"{\\rtf1 Title\\cf3 \\pard Body\\par }", "#3 Body\r"},  // text before \pard is not shown
      {"\\pard a\r\nb\\par ", "ab\r"},                 // line ends are skipped
      {"\\pard \\b bold\\b0 \\par ", "bold\r"},         // other words dropped
      {"\\pard $03\\par $05\\par ", "$03\r$05\r"},
      {"", ""},
  };
  for (auto [in, out] : cases) EXPECT_EQ(ReduceHelpText(in), out) << in;
}

class HelpScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string text = "{\\rtf1\\pard\\cf7 AB\\par\\cf18 C\\par $05\\par }";
    folder.Write("resource.dat",
                 test::BuildArchive(";x\r\nhelp,help.rtf,{offset:0},{size:0}\r\n", {text}));
    game = std::make_unique<test::HeadlessGame>(folder.Path());
    game->form->FormCreate();
    // Glyph sheets: one colour each, 8 x 8 cells for characters 33..96.
    const std::pair<const char*, uint32_t> sheets[] = {{"help_symbols_yellow", Rgb(255, 255, 0)},
                                                       {"help_symbols_red", Rgb(255, 0, 0)},
                                                       {"help_symbols_green", Rgb(0, 255, 0)}};
    for (auto [name, colour] : sheets) {
      TPictureCollectionItem& item = game->form->ImageList.Add();
      item.Name = name;
      item.Picture.Resize(64 * 8, 8, colour);
      item.PatternWidth = item.PatternHeight = 8;
    }
  }
  test::TempFolder folder;
  std::unique_ptr<test::HeadlessGame> game;
};

TEST_F(HelpScreenTest, TextIsDrawnInItsColoursAndScrollIsClamped) {
  PendingScreenMode = 4;
  game->RunFor(40);
  ASSERT_EQ(ScreenMode, 4);
  EXPECT_EQ(HelpString, "#7 AB\r#18C\r$05\r");
  const Surface& shown = game->hp.display.shown;
  // First line at y 30: "A" and "B" in yellow; second line in red.
  EXPECT_EQ(shown.At(4, 30), Rgb(255, 255, 0));
  EXPECT_EQ(shown.At(12, 30), Rgb(255, 255, 0));
  EXPECT_EQ(shown.At(4, 42), Rgb(255, 0, 0));

  struct Case {
    int start, key;
    int expected;
  };
  for (const Case c : {Case{0, vk::Prior, 30}, Case{-1500, vk::Next, -1560}, Case{-2000, 0, -1560}, Case{10, 0, 10}}) {
    HelpScroll = c.start;
    if (c.key) {
      uint16_t k = uint16_t(c.key);
      game->form->FormKeyDown(k);
    }
    DrawHelp(game->form->DXDraw.BackBuffer());
    EXPECT_EQ(HelpScroll, c.expected) << c.start;
  }

  // Esc goes back to the main menu.
  uint16_t esc = vk::Escape;
  game->form->FormKeyDown(esc);
  EXPECT_EQ(PendingScreenMode, 1);
}

TEST(HelpText, TextAboveTheTopIsSkippedButPicturesAreNot) {
  ResetGameState();
  HelpString = "A$05\rB";
  std::vector<DrawRecord> log;
  DrawLog = &log;
  Surface target(640, 480);
  for (auto [scroll, textShown] : {std::pair{-20, false}, {-19, true}}) {
    log.clear();
    HelpScroll = scroll;
    DrawHelp(target);
    bool letterA = false, extra = false, letterB = false;
    for (const DrawRecord& r : log) {
      letterA |= r.name == "help_symbols_green" && r.frame == 'A' - 33;
      letterB |= r.name == "help_symbols_green" && r.frame == 'B' - 33;
      extra |= r.name == "6001" && r.y == scroll;
    }
    EXPECT_EQ(letterA, textShown) << scroll;
    EXPECT_TRUE(extra) << scroll;
    EXPECT_TRUE(letterB) << scroll;  // the next line is on screen
  }
  DrawLog = nullptr;
}

TEST(HelpText, ArchiveWithoutAHelpLineGivesAnEmptyPage) {
  test::TempFolder folder;
  folder.Write("resource.dat", test::BuildArchive(";x\r\n", {}));
  test::HeadlessGame game(folder.Path());
  game.form->FormCreate();
  HelpString = "stale";
  PendingScreenMode = 4;
  game.RunFor(40);
  EXPECT_EQ(ScreenMode, 4);
  EXPECT_EQ(HelpString, "");
  EXPECT_TRUE(game.hp.messageBox.shown.empty());
}

TEST(EndingScreen, PlayersStandSideBySide) {
  test::TempFolder folder;
  folder.Write("resource.dat", test::BuildArchive(";x\r\n", {}));
  test::HeadlessGame game(folder.Path());
  game.form->FormCreate();
  for (int n = 1; n <= 4; ++n) {
    TPictureCollectionItem& item = game.form->ImageList.Add();
    item.Name = "player" + std::to_string(n) + "_down";
    item.Picture.Resize(4, 4, Rgb(10 * n, 0, 0));
    item.Transparent = false;
  }
  Surface target(640, 480);
  PlayerCount = 4;
  DrawEnding(target);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(target.At(302 - 48 * (n - 1), 400), Rgb(10 * n, 0, 0)) << n;
  Surface one(640, 480);
  PlayerCount = 1;
  DrawEnding(one);
  EXPECT_EQ(one.At(302, 400), Rgb(10, 0, 0));
  EXPECT_EQ(one.At(254, 400), 0u);
}

}  // namespace
}  // namespace zmx
