// Golden screenshots: every screen and overlay is drawn by the real game
// on the headless platform with the archive of the build's game folder and
// compared, pixel by pixel after decoding, with the PNG files in data/.
// Run with ZMX_UPDATE_GOLDEN=1 to write the files anew on purpose (after a
// change of the art or of a screen).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/random.h"
#include "app/settings.h"
#include "flow/menu.h"
#include "flow/network_screen.h"
#include "flow/screens.h"
#include "platform/text.h"
#include "platform/vk.h"
#include "world/bomb.h"
#include "world/enemy.h"
#include "world/player_state.h"
#include "world/playfield.h"
#include "world/stage_build.h"
#include "world/walls.h"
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
    // A stage built by an earlier test would carry its players' powers
    // into the next game (the game state reset leaves the stage builder's
    // flag alone).
    PowersInitialised = false;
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
    PendingScreenMode = ScreenModes::Play;
  }
  const Surface& Shown() const { return game->hp.display.shown; }
  // A story stage for four players, built by the game and slid in.
  void StartStage(int stage, int players, uint32_t seed) {
    GameKind = GameKinds::Story;
    PlayerCount = players;
    Lives = 3 * players;
    StageNumber = stage;
    WorldNumber = (stage - 1) / 8 + 1;
    difficulty = 2;
    PowersInitialised = false;
    for (size_t p = 1; p <= 4; ++p) CarriedFlameLength[p] = 2, CarriedMaxBombs[p] = 3;
    Randomize(seed);
    PendingScreenMode = ScreenModes::Play;
    Frames(150);  // slid in, and the stage banner gone
  }
  // Empty cells away from the players' corners and the enemies, nearest the
  // middle of the field first.
  static std::vector<std::pair<int, int>> FreeCells() {
    std::vector<std::pair<int, int>> cells;
    for (int r = 1; r <= 13; r += 2)
      for (int c = 1; c <= 17; c += 2) {
        if (BlockGrid[size_t(CellIndex(c, r))] != CellEmpty || (c < 5 || c > 13)) continue;
        bool enemy = false;
        for (int s = 1; s <= EnemySlotCount; ++s)
          if (const TEnemy* e = Enemies[size_t(s)])
            enemy |= std::abs(Round(e->Col) - c) + std::abs(Round(e->Row) - r) <= 1;
        if (!enemy) cells.emplace_back(c, r);
      }
    std::stable_sort(cells.begin(), cells.end(), [](auto a, auto b) {
      return std::abs(a.first - 9) + std::abs(a.second - 7) < std::abs(b.first - 9) + std::abs(b.second - 7);
    });
    return cells;
  }
  // Bricks over up to `n` hidden extras start to crumble, as if hit.
  static void UncoverExtras(int n) {
    for (int idx = 0; idx < kGridCells && n > 0; ++idx) {
      TWall* brick = BlockSprites[size_t(idx)];
      if (ExtraGrid[size_t(idx)] == 0 || !brick || BlockGrid[size_t(idx)] != CellSoftBlock) continue;
      brick->BreakStart = int32_t(GameClock);
      brick->FrameCount = 4;
      brick->FrameRate = 0.015;
      --n;
    }
  }
  // A bomb of player `owner` laid `ago` ms before now on (c, r).
  void LayBomb(int owner, int c, int r, int ago) {
    TBomb* bomb = PlaceBomb(game->form->SpriteEngine, owner, c, r, 2, 1);
    bomb->LaidAt = int32_t(GameClock) - ago;
  }
  // The stage in play: some extras uncovered, two bombs going off and two
  // more ticking.
  void BusyStage() {
    UncoverExtras(5);
    Frames(25);
    // Two going off near the middle; two ticking out of their flames' reach.
    std::vector<std::pair<int, int>> laid;
    for (auto [c, r] : FreeCells()) {
      bool near = false;
      for (auto [lc, lr] : laid) near |= (c == lc && std::abs(r - lr) <= 3) || (r == lr && std::abs(c - lc) <= 3);
      if (laid.size() >= 2 && near) continue;
      LayBomb(int(laid.size()) + 1, c, r, laid.size() < 2 ? kBombFuseMs - 60 : 500);
      laid.emplace_back(c, r);
      if (laid.size() == 4) break;
    }
    Frames(8);
  }

  test::TempFolder folder;
  std::unique_ptr<test::HeadlessGame> game;
};

TEST_F(GoldenTest, MainMenu) { ExpectGolden(Shown(), "menu_top"); }

// The pointer beside the network item, the second to last of the top page.
TEST_F(GoldenTest, MainMenuPointerOnTheNetworkItem) {
  MenuPointerPos = 6.0;
  Frames(2);
  ExpectGolden(Shown(), "menu_network_item");
}

// The network screen as the menu opens it, with joining chosen.
TEST_F(GoldenTest, NetworkScreenChoice) {
  OpenNetworkChoice();
  Frames(2);
  ASSERT_EQ(ScreenMode, ScreenModes::Network);
  Key(vk::Down);
  Frames(2);
  ExpectGolden(Shown(), "network_choice");
}

// The pointer is a still picture and shows on every frame of every page:
// drawing it once more over a shown frame, where it stands, changes nothing.
TEST_F(GoldenTest, MenuPointerShowsOnEveryFrameOfEveryPage) {
  for (int page = 1; page <= 4; ++page) {
    MenuPage = page;
    PendingScreenMode = ScreenModes::MainMenu;
    Frames(2);
    for (int frame = 0; frame < 12; ++frame) {
      Frames(1);
      TMenuPointer* pointer = nullptr;
      TSpriteEngine& engine = game->form->SpriteEngine;
      for (int i = 0; i < engine.Count(); ++i)
        if (auto* p = dynamic_cast<TMenuPointer*>(engine.Items(i))) pointer = p;
      ASSERT_NE(pointer, nullptr) << "page " << page;
      Surface redrawn = Shown();
      pointer->DrawFrame(redrawn, 0);
      EXPECT_EQ(redrawn.Pixels(), Shown().Pixels()) << "page " << page << ", frame " << frame;
    }
  }
}

// A menu frame shown again without being drawn is the picture that drawing
// it anew gives: on every page, while the pointer moves, while the options
// page's note blinks, and across the flags' animation steps.
TEST_F(GoldenTest, MenuFramesShownAgainAreTheFramesDrawnAnew) {
  TMainForm& form = *game->form;
  HeadlessDisplay& display = game->hp.display;
  uint64_t repeated = 0, drawn = 0;
  for (int page = 1; page <= 4; ++page) {
    SCOPED_TRACE(testing::Message() << "page " << page);
    MenuPage = page;
    PendingScreenMode = ScreenModes::MainMenu;
    Frames(2);
    for (int frame = 0; frame < 120; ++frame) {
      // Down three times: the pointer reaches item 4 (the options page's
      // presentation switch, under which the note blinks).
      if (frame == 10 || frame == 20 || frame == 30) game->hp.input.Press(vk::Down);
      if (frame == 12 || frame == 22 || frame == 32) game->hp.input.Release(vk::Down);
      const uint64_t repeatsBefore = display.repeats;
      Frames(1);
      if (display.repeats == repeatsBefore) {
        ++drawn;
        continue;
      }
      ++repeated;
      Surface& back = form.Display.BackBuffer();
      const Surface kept = back;
      form.DrawFrame();
      TextOut(back, 0, 468, VersionText, Rgb(255, 255, 255), 8);
      DrawMenuTexts(back);
      ASSERT_EQ(back.Pixels(), Shown().Pixels()) << "frame " << frame << " at " << TickClock << " ms";
      back = kept;
    }
    EXPECT_EQ(MenuPointerPos, 4.0);
  }
  // Most frames come again; the flags still move several times a second.
  EXPECT_GT(repeated, drawn);
  EXPECT_GT(drawn, 4u * 8u);
}

TEST_F(GoldenTest, HelpAtTheTopAndScrolled) {
  PendingScreenMode = ScreenModes::Help;
  Frames(3);
  ExpectGolden(Shown(), "help_top");
  Key(vk::Next);
  Frames(2);
  ExpectGolden(Shown(), "help_scrolled");
}

// Controllers in places 1 and 3 (their names over the columns), player 1's
// "up" bound to X; every action shows its controller input under its key.
TEST_F(GoldenTest, ControlSetUpWithControllers) {
  game->hp.input.joystick = {true, 0, 0, 0, 0};
  game->hp.input.pads[2] = {true, 0, 0, 0, 0};
  game->hp.input.padNames = {"Wired Pad", "", "A Very Long Controller Name", ""};
  MenuPage = MenuPages::ControlSetup;
  PendingScreenMode = ScreenModes::ControlSetup;
  Frames(2);
  Key(vk::Return);
  game->hp.input.joystick.buttons = 1u << 2;  // X
  Frames(2);
  game->hp.input.joystick.buttons = 0;
  Frames(200);  // the plug-in notices gone
  ExpectGolden(Shown(), "control_setup_pads");
}

// Player 2's controller pulled out in play: paused, with the notice.
TEST_F(GoldenTest, ControllerPulledOutInPlay) {
  game->hp.input.joystick = {true, 0, 0, 0, 0};
  game->hp.input.pads[1] = {true, 0, 0, 0, 0};
  StartStage(1, 2, 7);
  game->hp.input.pads[1].present = false;
  Frames(3);
  ASSERT_TRUE(Paused);
  ExpectGolden(Shown(), "controller_pulled");
}

TEST_F(GoldenTest, Ending) {
  PlayerCount = 2;
  PendingScreenMode = ScreenModes::Ending;
  Frames(3);
  ExpectGolden(Shown(), "ending");
}

TEST_F(GoldenTest, StoryStageSlideInAndOverlays) {
  StartGame(GameKinds::Story, 2);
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
  PlayOverlay = PlayOverlays::GameOver;
  Frames(2);
  ExpectGolden(Shown(), "game_over");
}

TEST_F(GoldenTest, BattleResults) {
  for (int players : {2, 4}) {
    StartGame(GameKinds::Battle, players);
    Frames(70);
    RoundsWon = {0, 2, 5, 1, 3};
    Frags = {0, 3, 12, 0, 7};
    EnemyFrags = {0, 1, 3, 0, 2};
    PlayOverlay = PlayOverlays::BattleResultsUnranked;
    Frames(2);
    ExpectGolden(Shown(), "battle_results_" + std::to_string(players));
    PlayOverlay = PlayOverlays::None;
    PendingScreenMode = ScreenModes::MainMenu;
    MenuPage = MenuPages::Main;
    Frames(2);
  }
}

TEST_F(GoldenTest, StageWithFourPlayersBlastsExtrasAndEnemies) {
  StartStage(12, 4, 12345);
  BusyStage();
  ExpectGolden(Shown(), "stage_busy");
}

// A built stage of each world (its second stage, with its solid block),
// side by side in two rows of four, at full size: the review picture of the
// eight worlds.
TEST_F(GoldenTest, EightWorlds) {
  Surface all;
  all.Resize(4 * 640, 2 * 480);
  for (int world = 1; world <= 8; ++world) {
    SCOPED_TRACE(world);
    // Seeds under which the world's solid block is not built over by a brick.
    const uint32_t seeds[] = {2, 4, 5, 6};
    StartStage(8 * (world - 1) + 2, 4, seeds[(world - 1) % 4]);
    ASSERT_EQ(WorldNumber, world);
    EXPECT_EQ(std::count(BlockGrid.begin(), BlockGrid.end(), 2), 1);
    BusyStage();
    const Surface& s = Shown();
    const int ox = ((world - 1) % 4) * 640, oy = ((world - 1) / 4) * 480;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) all.Set(ox + x, oy + y, s.At(x, y));
    PendingScreenMode = ScreenModes::MainMenu;
    MenuPage = MenuPages::Main;
    Frames(2);
  }
  ExpectGolden(all, "worlds");
}

}  // namespace
}  // namespace zmx
