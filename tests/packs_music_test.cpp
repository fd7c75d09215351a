// Which module plays after a pack switch: the pack in force's own module,
// the battle module in a battle game, or the shared "music" entry.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "assets/archive.h"
#include "assets/packs.h"
#include "audio/audio_state.h"
#include "audio/module.h"
#include "audio_s3m_builder.h"
#include "packs_test_archive.h"
#include "platform/headless/headless_platform.h"

namespace zmx {
namespace {

using test::Bytes;
using test::PlainBitmap;

// A module told apart from the others by its initial tempo.
Bytes ModuleWithTempo(int tempo) {
  test::S3mModule m;
  m.tempo = tempo;
  return m.Build();
}

class PackMusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    ResetAudioState();
    GameFolder = folder.Path();
    form = std::make_unique<TMainForm>(hp.platform);
    LoadedMode = LoadedWorld = 0;
    PackInForce.clear();
    mode3dEnabled = false;
    musicEnabled = true;
    CatalogLines.clear();
    CatalogOwners.clear();
  }
  void TearDown() override {
    form.reset();
    musicEnabled = false;
    ResetGameState();  // the screen mode, world and game kind the steps set
    ResetAudioState();
    GameFolder = ".";
  }
  void AddModule(const std::string& name, int tempo) {
    archive.Line(name + "," + name + ".s3m," + archive.AddEntry(ModuleWithTempo(tempo)));
  }
  void Open() {
    archive.Write(std::filesystem::path(folder.Path()));
    ASSERT_EQ(ReadCatalog(), CatalogResult::Ok);
  }
  // Enters a screen mode (and world) and gives the tempo of the module
  // that then plays; 0 when none does.
  int TempoAfter(int mode, int world = 0) {
    ScreenMode = uint8_t(mode);
    WorldNumber = world;
    LoadPacksForMode();
    return ModuleLoaded ? zmx::Module.Header[0x32] : 0;
  }

  test::TempFolder folder;
  HeadlessPlatform hp;
  std::unique_ptr<TMainForm> form;
  test::ArchiveWriter archive;
};

TEST_F(PackMusicTest, ThePackInForcePlaysItsOwnModuleElseTheSharedOne) {
  archive.Picture("p", PlainBitmap(4, 4));
  archive.Pack("pack_menu", "p\r\nmusic_menu\r\n");
  archive.Pack("pack_stage1", "p\r\nmusic_meadow\r\n");
  archive.Pack("pack_stage2", "p\r\n");
  archive.Pack("pack_password", "p\r\n");
  AddModule("music", 100);
  AddModule("music_menu", 110);
  AddModule("music_meadow", 120);
  AddModule("music_battle", 130);
  archive.Line(";music_menu,old.s3m,0,10");  // a comment line is never a module
  Open();

  struct Step {
    int gameKind, mode, world, tempo;
    const char* what;
  };
  const Step steps[] = {
      {1, 1, 0, 110, "the menu's own"},
      {1, 5, 0, 100, "a pack without a module falls back to the shared one"},
      {1, 2, 1, 120, "world 1's own"},
      {1, 2, 2, 100, "world 2 lists none"},
      {1, 1, 0, 110, "the menu's again"},
      {2, 2, 1, 130, "a battle in world 1 plays the battle module"},
      {2, 2, 2, 130, "and in world 2"},
      {2, 1, 0, 110, "the menu after a battle"},
  };
  for (const Step& s : steps) {
    GameKind = s.gameKind;
    EXPECT_EQ(TempoAfter(s.mode, s.world), s.tempo) << s.what;
  }
}

// Play opens before its world is set (world 0): the tune before plays on
// until the world's own is loaded, and the shared theme is never loaded in
// between.
TEST_F(PackMusicTest, EnteringPlayLoadsOnlyTheWorldsTune) {
  archive.Picture("p", PlainBitmap(4, 4));
  archive.Pack("pack_menu", "p\r\nmusic_menu\r\n");
  archive.Pack("pack_stage1", "p\r\nmusic_meadow\r\n");
  AddModule("music", 100);
  AddModule("music_menu", 110);
  AddModule("music_meadow", 120);
  AddModule("music_battle", 130);
  Open();
  for (int kind : {GameKinds::Story, GameKinds::Battle}) {
    GameKind = kind;
    EXPECT_EQ(TempoAfter(ScreenModes::MainMenu), 110);
    EXPECT_EQ(TempoAfter(ScreenModes::Play, 0), 110) << "the menu's tune plays on, no other is loaded";
    EXPECT_EQ(TempoAfter(ScreenModes::Play, 1), kind == GameKinds::Story ? 120 : 130);
  }
}

TEST_F(PackMusicTest, AnArchiveWithoutOwnModulesPlaysTheLastMusicLineEverywhere) {
  archive.Picture("p", PlainBitmap(4, 4));
  archive.Pack("pack_menu", "p\r\n");
  archive.Pack("pack_stage1", "p\r\n");
  AddModule("music", 90);
  AddModule("music", 100);  // the last music line wins, as always
  Open();
  GameKind = GameKinds::Story;
  EXPECT_EQ(TempoAfter(1), 100);
  EXPECT_EQ(TempoAfter(2, 1), 100);
  GameKind = GameKinds::Battle;
  EXPECT_EQ(TempoAfter(1), 100);
  EXPECT_EQ(TempoAfter(2, 1), 100);
}

TEST_F(PackMusicTest, AListedModuleThatIsNotInTheCatalogueFallsBack) {
  archive.Picture("p", PlainBitmap(4, 4));
  archive.Pack("pack_menu", "p\r\nmusic_menu\r\n");
  AddModule("music", 100);
  Open();
  EXPECT_EQ(TempoAfter(1), 100);
}

}  // namespace
}  // namespace zmx
