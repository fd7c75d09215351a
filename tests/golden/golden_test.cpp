// Golden screenshots: every screen and overlay is drawn by the real game
// on the headless platform with the archive of the build's game folder and
// compared, pixel by pixel after decoding, with the PNG files in data/.
// Run with ZMX_UPDATE_GOLDEN=1 to write the files anew on purpose (after a
// change of the art or of a screen).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/random.h"
#include "platform/vk.h"
#include "png.h"
#include "../test_support.h"

namespace zmx {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(ZMX_GOLDEN_DIR);
const fs::path kScreenshotDir = fs::path(ZMX_SCREENSHOT_DIR);
const fs::path kArchive = fs::path(ZMX_GAME_DIR) / "resource.dat";

bool Updating() {
  const char* v = std::getenv("ZMX_UPDATE_GOLDEN");
  return v && *v && std::string(v) != "0";
}

tools::Image ToImage(const Surface& s) {
  tools::Image img(s.Width(), s.Height());
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) img.at(x, y) = 0xFF000000u | s.At(x, y);
  return img;
}

// Compares the frame with the picture in `file` (or writes the file anew).
void ExpectPicture(const tools::Image& now, const fs::path& file) {
  if (Updating()) {
    const tools::Bytes png = tools::EncodePng(now);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
    return;
  }
  auto bytes = tools::ReadFile(file);
  ASSERT_TRUE(bytes.ok()) << "no golden picture " << file << " (run with ZMX_UPDATE_GOLDEN=1)";
  auto golden = tools::DecodePng(bytes.value());
  ASSERT_TRUE(golden.ok()) << file;
  ASSERT_EQ(golden.value().width, now.width);
  ASSERT_EQ(golden.value().height, now.height);
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < now.height; ++y)
    for (int x = 0; x < now.width; ++x)
      if ((golden.value().at(x, y) & 0xFFFFFF) != (now.at(x, y) & 0xFFFFFF)) {
        if (differing++ == 0) firstX = x, firstY = y;
      }
  EXPECT_EQ(differing, 0) << file << ": first difference at (" << firstX << ", " << firstY << ")";
}

// Compares the shown frame with the golden picture `name`; the screens the
// README shows are also compared with its copies, so those stay current.
void ExpectGolden(const Surface& shown, const std::string& name) {
  static const std::map<std::string, std::string> kReadmePictures = {{"menu_top", "menu.png"},
                                                                     {"stage_placed", "play.png"}};
  const tools::Image now = ToImage(shown);
  ExpectPicture(now, kGoldenDir / (name + ".png"));
  if (auto it = kReadmePictures.find(name); it != kReadmePictures.end())
    ExpectPicture(now, kScreenshotDir / it->second);
}

class GoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kArchive)) GTEST_SKIP() << "no resource.dat in the build's game folder";
    fs::copy_file(kArchive, folder.File("resource.dat"));
    folder.Write("config.ini", "wait_vblank=0\nfullscreen=0\nmusic=0\nsound=0\n");
    game = std::make_unique<test::HeadlessGame>(folder.Path());
    game->form->FormCreate();
    ASSERT_TRUE(StartupDone);
    Randomize(12345);
    Frames(3);
  }
  // Runs until `n` more frames were shown.
  void Frames(int n) {
    const uint64_t target = game->hp.display.presents + uint64_t(n);
    for (int guard = 0; guard < 100000 && game->hp.display.presents < target && !game->form->Closed(); ++guard)
      RunMessageLoopOnce(*game->form);
  }
  void Key(int code) {
    uint16_t k = uint16_t(code);
    game->form->FormKeyDown(k);
  }
  void StartGame(int kind, int players) {
    GameKind = kind;
    PlayerCount = players;
    Lives = 3 * players;
    StageNumber = 0;
    PendingScreenMode = 2;
  }
  const Surface& Shown() const { return game->hp.display.shown; }

  test::TempFolder folder;
  std::unique_ptr<test::HeadlessGame> game;
};

TEST_F(GoldenTest, MainMenu) { ExpectGolden(Shown(), "menu_top"); }

TEST_F(GoldenTest, HelpAtTheTopAndScrolled) {
  PendingScreenMode = 4;
  Frames(3);
  ExpectGolden(Shown(), "help_top");
  Key(vk::Next);
  Frames(2);
  ExpectGolden(Shown(), "help_scrolled");
}

TEST_F(GoldenTest, Ending) {
  PlayerCount = 2;
  PendingScreenMode = 7;
  Frames(3);
  ExpectGolden(Shown(), "ending");
}

TEST_F(GoldenTest, StoryStageSlideInAndOverlays) {
  StartGame(1, 2);
  Frames(10);
  ExpectGolden(Shown(), "stage_slide_in");
  Frames(60);
  ExpectGolden(Shown(), "stage_placed");
  Key(vk::Pause);
  Frames(2);
  ExpectGolden(Shown(), "pause");
  Key(vk::Pause);
  Frames(1);
  Key(vk::Escape);
  Frames(2);
  ExpectGolden(Shown(), "quit_confirmation");
  Key(vk::Escape);
  Frames(1);
  PlayOverlay = 1;
  Frames(2);
  ExpectGolden(Shown(), "game_over");
}

TEST_F(GoldenTest, BattleResults) {
  for (int players : {2, 4}) {
    StartGame(2, players);
    Frames(70);
    RoundsWon = {0, 2, 5, 1, 3};
    Frags = {0, 3, 12, 0, 7};
    EnemyFrags = {0, 1, 3, 0, 2};
    PlayOverlay = 2;
    Frames(2);
    ExpectGolden(Shown(), "battle_results_" + std::to_string(players));
    PlayOverlay = 0;
    PendingScreenMode = 1;
    MenuPage = 1;
    Frames(2);
  }
}

}  // namespace
}  // namespace zmx
