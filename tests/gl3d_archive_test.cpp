// The 3D presentation with the archive the build makes: every picture of
// every pack is cut into textures, and the screens look as they do in the
// flat presentation wherever no texel blends.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "assets/archive.h"
#include "assets/asset_refs.h"
#include "assets/packs.h"
#include "assets/texture_sheets.h"
#include "gl3d_scene_archive.h"
#include "platform/headless/headless_platform.h"
#include "render/presentation.h"

namespace zmx {
namespace {

std::string GeneratedArchive() {
  std::ifstream in(std::string(ZMX_TEST_BINARY_DIR) + "/game/resource.dat", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Gl3dArchive, EveryPictureOfEveryPackIsCutIntoTextures) {
  const std::string archive = GeneratedArchive();
  if (archive.empty()) GTEST_SKIP() << "the build has not made game/resource.dat";
  test::TempFolder folder;
  folder.Write("resource.dat", archive);
  ResetGameState();
  GameFolder = folder.Path();
  HeadlessPlatform hp;
  auto form = std::make_unique<TMainForm>(hp.platform);
  mode3dEnabled = true;
  musicEnabled = false;
  ClearPictureRefs();
  CatalogOwners.clear();
  ASSERT_EQ(ReadCatalog(), CatalogResult::Ok);

  ::testing::internal::CaptureStderr();
  std::string previous;
  auto enter = [&](const std::string& pack) {
    SwitchPack(previous, pack);
    previous = pack;
    TPictureCollection& images = form->ImageList;
    ASSERT_EQ(TextureSheets.size(), size_t(images.Count())) << pack;
    for (int i = 0; i < images.Count(); ++i) {
      const TextureSheet& s = TextureSheets[size_t(i)];
      EXPECT_EQ(s.Frames.size(), size_t(images[i].PatternCount())) << images[i].Name;
      EXPECT_EQ(s.Textures.size(), s.Frames.size() * size_t(s.TilesPerFrame)) << images[i].Name;
      EXPECT_GT(s.TilesPerFrame, 0) << images[i].Name;
    }
  };
  SwitchPack("", "pack_static");
  const int staticCount = form->ImageList.Count();
  EXPECT_GT(staticCount, 0);
  for (const char* pack : {"pack_menu", "pack_password", "pack_keyboard", "pack_help", "pack_congratulations",
                           "pack_goodby"})
    enter(pack);
  for (int world = 1; world <= 9; ++world) {
    WorldNumber = world;
    enter("pack_stage" + std::to_string(world));
  }
  enter("");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("refused"), std::string::npos) << err;
  EXPECT_EQ(form->ImageList.Count(), staticCount);
  EXPECT_EQ(form->ImageList.IndexOf("setka"), -1);
  form.reset();
  mode3dEnabled = false;
  GameFolder = ".";
}

// Runs the game in one presentation through the main menu, the password
// entry (which dims the screen), the help screen and the first stage.
std::vector<Surface> DrawScreens(bool threeD, const std::string& archive, std::vector<std::vector<uint8_t>>* blended) {
  test::TempFolder folder;
  folder.Write("resource.dat", archive);
  folder.Write("config.ini", std::string("wait_vblank=0\nfullscreen=0\nmusic=0\nmode3d=") + (threeD ? "1" : "0") +
                                 "\n");
  std::vector<Surface> shown;
  test::HeadlessGame game(folder.Path());
  game.form->FormCreate();
  // The frame captured is drawn whole: the software device marks the
  // blended pixels of the part it drew, and a frame drawn over the one
  // before draws only what changed.
  auto capture = [&] {
    ForgetLastScene();
    const uint64_t presents = game.hp.display.presents;
    for (int ms = 0; ms < 100 && game.hp.display.presents == presents; ++ms) game.RunFor(1);
    shown.push_back(game.hp.display.shown);
    if (blended) blended->push_back(game.hp.display.quads.blendedPixels);
  };
  game.RunFor(300);
  capture();
  for (const int mode : {5, 4}) {
    PendingScreenMode = mode;
    game.RunFor(400);
    EXPECT_EQ(ScreenMode, mode);
    capture();
  }
  GameKind = GameKinds::Story;
  PlayerCount = 1;
  PendingScreenMode = ScreenModes::Play;
  game.RunFor(600);
  EXPECT_EQ(ScreenMode, ScreenModes::Play);
  capture();
  mode3dEnabled = false;
  return shown;
}

// Pixels that differ where no texel was blended must not exist; where the
// 3D scene blended or filtered (soft alpha edges, the filtered grid
// overlay "setka_3d" in place of "setka") the presentations differ by
// design, so those pixels are not compared.
TEST(Gl3dArchive, ScreensMatchTheFlatPresentationWhereNothingBlends) {
  const std::string archive = GeneratedArchive();
  if (archive.empty()) GTEST_SKIP() << "the build has not made game/resource.dat";
  std::vector<std::vector<uint8_t>> blended;
  const std::vector<Surface> flat = DrawScreens(false, archive, nullptr);
  const std::vector<Surface> quads = DrawScreens(true, archive, &blended);
  const char* names[] = {"main menu", "password entry", "help", "stage"};
  ASSERT_EQ(flat.size(), 4u);
  ASSERT_EQ(quads.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(names[k]);
    ASSERT_EQ(flat[k].Pixels().size(), quads[k].Pixels().size());
    ASSERT_EQ(blended[k].size(), flat[k].Pixels().size());
    int differing = 0, excused = 0;
    for (size_t i = 0; i < blended[k].size(); ++i) {
      if (flat[k].Pixels()[i] == quads[k].Pixels()[i]) continue;
      if (blended[k][i]) ++excused;
      else ++differing;
    }
    EXPECT_EQ(differing, 0);
    // The password entry dims the screen with the filtered grid.
    if (k == 1) {
      EXPECT_GT(excused, 0);
    }
  }
}

// The 3D scene draws only what changed since the last scene (and takes a
// picture seen the frame before last as it was): every frame must be the
// one drawn whole. The same game is run twice on the virtual clock, the
// second time forgetting the last scenes before every pass; the menu's
// blinking pointer and flags, the password screen's filtered grid and
// cursor, and a stage come by.
TEST(Gl3dArchive, FramesDrawnOverTheLastAreTheFramesDrawnWhole) {
  const std::string archive = GeneratedArchive();
  if (archive.empty()) GTEST_SKIP() << "the build has not made game/resource.dat";
  auto run = [&](bool whole) {
    test::TempFolder folder;
    folder.Write("resource.dat", archive);
    folder.Write("config.ini", "wait_vblank=0\nfullscreen=0\nmusic=0\nmode3d=1\n");
    std::vector<Surface> frames;
    test::HeadlessGame game(folder.Path());
    game.form->FormCreate();
    auto play = [&](uint32_t ms) {
      for (uint32_t t = 0; t < ms; ++t) {
        if (whole) ForgetLastScene();
        const uint64_t presents = game.hp.display.presents;
        game.RunFor(1);
        if (game.hp.display.presents != presents) frames.push_back(game.hp.display.shown);
      }
    };
    play(450);
    PendingScreenMode = ScreenModes::Password;
    play(300);
    GameKind = GameKinds::Story;
    PlayerCount = 1;
    PendingScreenMode = ScreenModes::Play;
    play(400);
    mode3dEnabled = false;
    return frames;
  };
  const std::vector<Surface> drawnOver = run(false), drawnWhole = run(true);
  ASSERT_EQ(drawnOver.size(), drawnWhole.size());
  ASSERT_GT(drawnOver.size(), 60u);
  int differingFrames = 0, changes = 0;
  for (size_t i = 0; i < drawnOver.size(); ++i) {
    if (test::DifferingPixels(drawnOver[i], drawnWhole[i]) != 0) ++differingFrames;
    if (i > 0 && test::DifferingPixels(drawnWhole[i], drawnWhole[i - 1]) != 0) ++changes;
  }
  EXPECT_EQ(differingFrames, 0);
  EXPECT_GT(changes, 30);  // the pictures did change from frame to frame
}

}  // namespace
}  // namespace zmx
