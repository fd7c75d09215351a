// The 3D presentation with the archive the build makes: every picture of
// every pack is cut into textures, and the main menu and a stage look as
// they do in the flat presentation wherever no texel blends.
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
      const my_bmptexture& s = TextureSheets[size_t(i)];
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

}  // namespace
}  // namespace zmx
