#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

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
  PendingScreenMode = ScreenModes::Help;
  game->RunFor(40);
  ASSERT_EQ(ScreenMode, ScreenModes::Help);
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
  // Three lines fit on the screen: the page does not scroll down at all.
  for (const Case c : {Case{0, vk::Prior, 30}, Case{0, vk::Next, 30}, Case{-2000, 0, 30}, Case{10, 0, 30}}) {
    HelpScroll = c.start;
    if (c.key) {
      uint16_t k = uint16_t(c.key);
      game->form->FormKeyDown(k);
    }
    DrawHelp(game->form->Display.BackBuffer());
    EXPECT_EQ(HelpScroll, c.expected) << c.start;
  }

  // Esc goes back to the main menu.
  uint16_t esc = vk::Escape;
  game->form->FormKeyDown(esc);
  EXPECT_EQ(PendingScreenMode, ScreenModes::MainMenu);
}

// Scrolling down stops where the last line of the text reaches the bottom
// frame at y 448, however long the text; Page Up from there goes back.
TEST(HelpText, ScrollStopsAtTheEndOfTheText) {
  ResetGameState();
  struct Case {
    std::string text;
    int height;
  };
  std::string lines300;
  for (int i = 0; i < 300; ++i) lines300 += "#4 line\r";
  const Case cases[] = {
      {"", 0},
      {"A", 12},                  // a last line without a break still counts
      {"A\rB\r", 24},
      {"#18\r", 12},              // a colour mark ending at the break is not a line of its own
      {"$01\r$03$04\r", 32 + 12 + 120 + 150 + 12},
      {"$05 caption\r", 12},      // extras stand beside their caption
      {lines300, 3600},
  };
  Surface target(640, 480);
  for (const Case& c : cases) {
    EXPECT_EQ(HelpTextHeight(c.text), c.height) << c.text.substr(0, 20);
    HelpString = c.text;
    HelpScroll = -100000;
    DrawHelp(target);
    EXPECT_EQ(HelpScroll, std::min(30, 448 - c.height)) << c.text.substr(0, 20);
  }
  // The long text: the last line's bottom sits on the frame, and one Page Up
  // (416) brings text back well above it.
  EXPECT_EQ(HelpScroll + 3600, 448);
}

// The shipped help text, read by the game's own reader, keeps every picture
// code that it writes, in order, and each of them is one the screen draws.
TEST(HelpText, ShippedTextShowsEveryPictureItWrites) {
  std::ifstream in(std::string(ZMX_SOURCE_DIR) + "/data/help.rtf", std::ios::binary);
  ASSERT_TRUE(in) << "data/help.rtf";
  const std::string raw((std::istreambuf_iterator<char>(in)), {});
  auto codes = [](const std::string& text) {
    std::vector<int> found;
    for (size_t i = 0; i + 2 < text.size(); ++i)
      if (text[i] == '$' && std::isdigit(static_cast<unsigned char>(text[i + 1])) &&
          std::isdigit(static_cast<unsigned char>(text[i + 2])))
        found.push_back((text[i + 1] - '0') * 10 + (text[i + 2] - '0'));
    return found;
  };
  const std::vector<int> written = codes(raw);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(codes(ReduceHelpText(raw)), written);
  for (int n : written) EXPECT_TRUE((n >= 1 && n <= 13) || (n >= 18 && n <= 22)) << "unknown picture code " << n;
  // Every extra the screen can show is explained.
  for (int n : {5, 6, 7, 8, 9, 10, 11, 12, 13, 18, 19, 20, 21, 22})
    EXPECT_NE(std::find(written.begin(), written.end(), n), written.end()) << "extra " << n;
}

TEST(HelpText, TextAboveTheTopIsSkippedButPicturesAreNot) {
  ResetGameState();
  HelpString = "A$05\rB";
  for (int i = 0; i < 60; ++i) HelpString += "\rC";  // long enough to scroll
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
  PendingScreenMode = ScreenModes::Help;
  game.RunFor(40);
  EXPECT_EQ(ScreenMode, ScreenModes::Help);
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
