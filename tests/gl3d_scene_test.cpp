// Whole frames of the game drawn in both presentations: where nothing is
// blended (opaque or keyed pictures only) the 3D frames equal the flat ones.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "assets/texture_sheets.h"
#include "gl3d_test_support.h"
#include "render/presentation.h"
#include "test_support.h"
#include "world/player.h"
#include "world/playfield.h"

namespace zmx {
namespace {

using test::ArchiveBitmap;
using test::Bytes;
using test::Color15;
using test::TiledPicture;

// A picture of varied colours, none of them magenta.
Bytes Pattern(int w, int h, int seed) {
  std::vector<uint16_t> c(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c[size_t(y * w + x)] = Color15((x / 3 + seed) & 31, (y / 5) & 31, (x ^ y) & 15);
  return ArchiveBitmap(w, h, c);
}

// A sprite picture: a keyed magenta border around a pattern.
Bytes Sprite(int w, int h, int seed) {
  std::vector<uint16_t> c(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      c[size_t(y * w + x)] = (x < 4 || y < 4 || x >= w - 4 || y >= h - 4) ? Color15(31, 0, 31)
                                                                          : Color15(seed, (x + y) & 31, 7);
  return ArchiveBitmap(w, h, c);
}

void WriteArchive(const std::string& folder) {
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
  a.Pack("pack_static", "levels\r\npassw_symbols\r\nshadow_player\r\n");
  a.Pack("pack_menu", "zast_mainmenu\r\nmenu_items_main\r\nmenu_pointer\r\n");
  a.Pack("pack_stage1",
         "0000_1\r\n1_top\r\n1_bottom\r\n1_left\r\n1_right\r\nplayer1_down\r\nplayer1_up\r\nplayer1_left\r\n"
         "player1_right\r\nplayer1_dead\r\nplayer1_out\r\n");
  a.Write(std::filesystem::path(folder));
}

struct Frames {
  Surface menu, stage;
  int menuQuads = 0, stageQuads = 0;
};

Frames RunGame(bool threeD) {
  test::TempFolder folder;
  WriteArchive(folder.Path());
  folder.Write("config.ini", std::string("wait_vblank=0\nfullscreen=0\nmusic=0\nmode3d=") + (threeD ? "1" : "0") +
                                 "\n");
  Frames out;
  test::HeadlessGame game(folder.Path());
  game.form->FormCreate();
  EXPECT_TRUE(StartupDone);
  EXPECT_EQ(mode3dEnabled, threeD);
  game.RunFor(300);
  EXPECT_EQ(ScreenMode, 1);
  out.menu = game.hp.display.shown;
  out.menuQuads = QuadCount;
  GameKind = 1;
  PlayerCount = 1;
  PendingScreenMode = 2;
  game.RunFor(300);
  EXPECT_EQ(ScreenMode, 2);
  // The player stands where the stage puts it on the playfield.
  EXPECT_TRUE(PlayerSprites[1]);
  if (PlayerSprites[1]) {
    PlayerSprites[1]->X = 203;
    PlayerSprites[1]->Y = 141;
  }
  game.RunFor(100);
  out.stage = game.hp.display.shown;
  out.stageQuads = QuadCount;
  mode3dEnabled = false;
  return out;
}

int Differing(const Surface& a, const Surface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int n = 0;
  for (size_t i = 0; i < a.Pixels().size(); ++i) n += a.Pixels()[i] != b.Pixels()[i];
  return n;
}

TEST(Gl3dScenes, MenuAndStageLookTheSameInBothPresentations) {
  const Frames flat = RunGame(false);
  const Frames quads = RunGame(true);
  EXPECT_EQ(flat.menuQuads, 0);
  EXPECT_GT(quads.menuQuads, 300);  // the menu backdrop alone is 300 tiles
  EXPECT_GT(quads.stageQuads, 43) << "the backdrop is 43 quads; the player comes on top";
  ASSERT_EQ(flat.menu.Width(), 640);
  EXPECT_EQ(Differing(flat.menu, quads.menu), 0);
  EXPECT_EQ(Differing(flat.stage, quads.stage), 0);
  // The frames show the pictures, not an empty screen.
  EXPECT_NE(flat.stage.At(100, 100), 0u);
  EXPECT_NE(flat.menu.At(100, 100), flat.stage.At(100, 100));
  EXPECT_NE(flat.stage.At(203 + 20, 141 + 20), flat.stage.At(203 + 20 - 64, 141 + 20));  // the player shows
}

}  // namespace
}  // namespace zmx
