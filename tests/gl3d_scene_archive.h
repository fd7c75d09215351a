#pragma once
// A small game archive for drawing whole frames in both presentations: a
// main menu, the help screen, world 1's stage and the game-over and
// results overlays over it, with opaque and keyed pictures only.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "gl3d_test_support.h"
#include "platform/headless/headless_platform.h"
#include "render/help.h"
#include "render/presentation.h"
#include "test_support.h"
#include "world/player.h"
#include "world/playfield.h"

namespace zmx::test {

// A picture of varied colours, none of them magenta.
inline Bytes Pattern(int w, int h, int seed) {
  std::vector<uint16_t> c(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c[size_t(y * w + x)] = Color15((x / 3 + seed) & 31, (y / 5) & 31, (x ^ y) & 15);
  return ArchiveBitmap(w, h, c);
}

// A sprite picture: a keyed magenta border around a pattern.
inline Bytes Sprite(int w, int h, int seed) {
  std::vector<uint16_t> c(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      c[size_t(y * w + x)] = (x < 4 || y < 4 || x >= w - 4 || y >= h - 4) ? Color15(31, 0, 31)
                                                                          : Color15(seed, (x + y) & 31, 7);
  return ArchiveBitmap(w, h, c);
}

// Glyph sheets (64 cells of 8 x 8 unless told), keyed magenta between the
// strokes.
inline Bytes Glyphs(int seed, int w = 512, int h = 8) {
  std::vector<uint16_t> c(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      c[size_t(y * w + x)] = (x + y) % 3 == 0 ? Color15(31, 0, 31) : Color15(seed, 31 - (x & 15), (y * 3) & 31);
  return ArchiveBitmap(w, h, c);
}

inline void WriteSceneArchive(const std::string& folder) {
  test::ArchiveWriter a;
  std::string levels;
  for (int s = 1; s <= 64; ++s) levels += "#" + std::to_string(s) + "\r\n-\r\n-\r\n-\r\n0\r\n";
  for (int n = 1; n <= 16; ++n) levels += "!" + std::to_string(n) + "\r\n0\r\n";
  a.Level("levels", levels);
  TiledPicture(a, "passw_symbols", Pattern(512, 16, 3), 16, 16, 16);
  TiledPicture(a, "zast_mainmenu", Pattern(640, 480, 1), 32, 0, 0);
  TiledPicture(a, "menu_items_main", Pattern(640, 96, 9), 32, 0, 0);
  TiledPicture(a, "menu_pointer", Sprite(64, 32, 20), 32, 32, 32);
  TiledPicture(a, "0000_1", Pattern(64, 64, 5), 64, 0, 0);
  TiledPicture(a, "1_top", Pattern(640, 64, 11), 64, 0, 0);
  TiledPicture(a, "1_bottom", Pattern(640, 32, 13), 32, 0, 0);
  TiledPicture(a, "1_left", Pattern(64, 384, 15), 64, 0, 0);
  TiledPicture(a, "1_right", Pattern(64, 384, 17), 64, 0, 0);
  for (const char* dir : {"down", "up", "left", "right", "dead", "out"})
    TiledPicture(a, std::string("player1_") + dir, Sprite(256, 64, 25), 32, 64, 64);
  TiledPicture(a, "shadow_player", Sprite(32, 32, 2), 32, 0, 0);
  TiledPicture(a, "fon_out", Pattern(80, 80, 7), 16, 0, 0);
  TiledPicture(a, "help_top", Pattern(640, 32, 19), 32, 0, 0);
  TiledPicture(a, "help_bottom", Pattern(640, 32, 21), 32, 0, 0);
  TiledPicture(a, "help_symbols_green", Glyphs(4), 8, 8, 8);
  TiledPicture(a, "help_symbols_yellow", Glyphs(28), 8, 8, 8);
  a.Pack("help", "#7 ZUMBRIX HELP\r\n\r\n#4 BOMBS BREAK BLOCKS, FLAMES RUN ALONG ROWS.\r\nFIND THE EXIT!\r\n");
  a.Pack("pack_help", "fon_out\r\nhelp_top\r\nhelp_bottom\r\nhelp_symbols_green\r\nhelp_symbols_yellow\r\n");
  // The grid behind overlays: every other pixel dark, the rest keyed.
  std::vector<uint16_t> grid(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) grid[size_t(y * 64 + x)] = (x + y) % 2 ? Color15(31, 0, 31) : Color15(2, 2, 4);
  TiledPicture(a, "setka", ArchiveBitmap(64, 64, grid), 64, 0, 0);
  TiledPicture(a, "setka_3d", ArchiveBitmap(64, 64, grid), 64, 0, 0);
  TiledPicture(a, "game_over", Pattern(304, 76, 23), 4, 0, 0);
  TiledPicture(a, "game_over_passw_symbols", Glyphs(12, 416, 24), 8, 16, 24);
  TiledPicture(a, "win_header", Pattern(512, 40, 27), 8, 0, 0);
  TiledPicture(a, "win1", Pattern(512, 40, 29), 8, 0, 0);
  TiledPicture(a, "win_bottom", Pattern(512, 40, 31), 8, 0, 0);
  TiledPicture(a, "kubok", Sprite(32, 32, 6), 32, 0, 0);
  TiledPicture(a, "big_digits", Glyphs(20, 176, 24), 8, 16, 24);
  a.Pack("pack_static",
         "levels\r\npassw_symbols\r\nshadow_player\r\nsetka\r\nsetka_3d\r\ngame_over\r\n"
         "game_over_passw_symbols\r\nwin_header\r\nwin1\r\nwin_bottom\r\nkubok\r\nbig_digits\r\n");
  a.Pack("pack_menu", "zast_mainmenu\r\nmenu_items_main\r\nmenu_pointer\r\n");
  a.Pack("pack_stage1",
         "0000_1\r\n1_top\r\n1_bottom\r\n1_left\r\n1_right\r\nplayer1_down\r\nplayer1_up\r\nplayer1_left\r\n"
         "player1_right\r\nplayer1_dead\r\nplayer1_out\r\n");
  a.Write(std::filesystem::path(folder));
}

struct SceneFrames {
  Surface menu, help, stage;  // the frames shown
  Surface gameOver, results;  // the stage under the game-over and the results overlay
  int menuQuads = 0, helpQuads = 0, stageQuads = 0;
  int playerX = 0, playerY = 0;  // where the stage put player 1
};

// Plays the scene archive on `platform` (whose clock is `clock`) in one
// presentation: the main menu, the help screen scrolled a little, then
// world 1's first stage.
inline SceneFrames DrawSceneFrames(Platform& platform, HeadlessClock& clock, bool threeD) {
  TempFolder folder;
  WriteSceneArchive(folder.Path());
  folder.Write("config.ini", std::string("wait_vblank=0\nfullscreen=0\nmusic=0\nmode3d=") + (threeD ? "1" : "0") +
                                 "\n");
  ResetGameState();
  HeadlessInstanceMarker::ClearAll();
  GameFolder = folder.Path();
  SceneFrames out;
  {
    TMainForm form(platform);
    form.FormCreate();
    EXPECT_TRUE(StartupDone);
    EXPECT_EQ(mode3dEnabled, threeD);
    auto runFor = [&](uint32_t ms) {
      const uint32_t end = clock.now + ms;
      while (int32_t(clock.now - end) < 0 && !form.Closed()) {
        if (!RunMessageLoopOnce(form)) break;
        if (!form.Timer.Enabled) clock.now += 1;
      }
    };
    runFor(300);
    EXPECT_EQ(ScreenMode, ScreenModes::MainMenu);
    out.menu = form.Display.BackBuffer();
    out.menuQuads = QuadCount;
    PendingScreenMode = ScreenModes::Help;
    runFor(200);
    EXPECT_EQ(ScreenMode, ScreenModes::Help);
    HelpScroll = 3;
    runFor(100);
    out.help = form.Display.BackBuffer();
    out.helpQuads = QuadCount;
    GameKind = GameKinds::Story;
    PlayerCount = 1;
    PendingScreenMode = ScreenModes::Play;
    runFor(300);
    EXPECT_EQ(ScreenMode, ScreenModes::Play);
    runFor(100);
    out.stage = form.Display.BackBuffer();
    EXPECT_TRUE(PlayerSprites[1]);
    if (PlayerSprites[1]) {
      out.playerX = int(PlayerSprites[1]->X);
      out.playerY = int(PlayerSprites[1]->Y);
    }
    out.stageQuads = QuadCount;
    // The overlays freeze play, so the stage under them stays as it was.
    StagePassword = "BCDEFGHI";
    PlayOverlay = PlayOverlays::GameOver;
    runFor(100);
    out.gameOver = form.Display.BackBuffer();
    RoundsWon[1] = 2;
    Frags[1] = 3;
    EnemyFrags[1] = 1;
    PlayOverlay = PlayOverlays::BattleResultsUnranked;
    runFor(100);
    EXPECT_EQ(PlayOverlay, PlayOverlays::BattleResults);
    out.results = form.Display.BackBuffer();
  }
  GameFolder = ".";
  mode3dEnabled = false;
  return out;
}

// Pixels that differ by more than `tolerance` in any channel; -1 when the
// sizes differ.
inline int DifferingPixels(const Surface& a, const Surface& b, int tolerance = 0) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int n = 0;
  for (size_t i = 0; i < a.Pixels().size(); ++i) {
    const uint32_t p = a.Pixels()[i], q = b.Pixels()[i];
    for (int shift = 0; shift < 24; shift += 8) {
      if (std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)) > tolerance) {
        ++n;
        break;
      }
    }
  }
  return n;
}

// The game-over and results overlays of both presentations. The pictures
// of each overlay cover their rectangle and match to the pixel there.
// Around them lies the grid of DimScreen, which the two presentations draw
// differently on purpose: the flat one tiles "setka" 10 x 8 times, the 3D
// one stretches one tile of "setka_3d" over the screen with linear
// filtering; there both only have to dim the stage.
inline void ExpectOverlaysMatch(const SceneFrames& flat, const SceneFrames& quads) {
  struct Rect {
    int x, y, w, h;
  };
  auto differing = [](const Surface& a, const Surface& b, Rect r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
  };
  const Rect top{0, 0, 640, 150};  // the boards and the frame, clear of every overlay
  const struct {
    const char* what;
    const Surface &flat, &quads;
    Rect pictures;
  } overlays[] = {{"game over", flat.gameOver, quads.gameOver, {168, 202, 304, 76}},
                  {"results", flat.results, quads.results, {64, 191, 512, 117}}};
  for (const auto& o : overlays) {
    ASSERT_EQ(o.flat.Width(), 640) << o.what;
    ASSERT_EQ(o.quads.Width(), 640) << o.what;
    EXPECT_EQ(differing(o.flat, o.quads, o.pictures), 0) << o.what;
    EXPECT_NE(differing(o.flat, flat.stage, o.pictures), 0) << o.what << ": the overlay shows";
    // Half the grid's pixels are dark in the flat frame; the filtered grid
    // dims at least a quarter of them in the 3D frame.
    const int area = top.w * top.h;
    EXPECT_GT(differing(o.flat, flat.stage, top), area * 45 / 100) << o.what;
    EXPECT_GT(differing(o.quads, quads.stage, top), area / 4) << o.what;
  }
}

}  // namespace zmx::test
