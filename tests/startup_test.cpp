/*
 * Runs the game's startup on a headless platform and checks how it ends: at the main menu, closed
 * with an error message, or closed silently beside a running instance. A test usually fills a
 * temporary folder with an archive and settings, calls FormCreate, then reads the result from the
 * fake message box, display and sound and from the game's globals. Those globals are shared by
 * every form in the process, so tests with two forms must set GameFolder, MainForm and
 * SecondInstance by hand between steps. The last tests cover the version text, the pause on losing
 * focus and the redraw after surfaces are restored.
 */
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "assets/archive.h"
#include "test_support.h"

namespace zmx {
namespace {

using test::BuildArchive;
using test::HeadlessGame;
using test::TempFolder;

TEST(Startup, MissingArchiveIsReportedAfterTheSettingsWereWritten) {
  // Declared before the game, the folder is destroyed after it and so outlives its user.
  TempFolder folder;
  HeadlessGame game(folder.Path());
  game.form->FormCreate();
  ASSERT_EQ(game.hp.messageBox.shown.size(), 1u);
  EXPECT_EQ(game.hp.messageBox.shown[0], "Error: Resource file not found!");
  EXPECT_TRUE(game.form->Closed());
  EXPECT_FALSE(StartupDone);
  // The missing archive has to be noticed before the display is opened, so no window flashes up
  // behind the error.
  EXPECT_EQ(game.hp.display.openCount, 0);
  EXPECT_NE(folder.Read("config.ini").find("keys1="), std::string::npos);
  // The marker went with the closed form.
  EXPECT_FALSE(game.hp.instanceMarker.Exists(InstanceMarkerName()));
}

TEST(Startup, BadArchivesAreReportedAsCorrupted) {
  const std::string good = BuildArchive(";comment\r\n", {});
  std::string badZlib = good;
  // XOR with a nonzero value always changes the byte while the length stays the same, so this case
  // differs from the good archive in content alone.
  badZlib[badZlib.size() - 3] ^= 0x55;
  // The explicit 26 is 22 characters of header, 2 for the line end and 2 length bytes. Without it
  // the string would stop at the zero byte and the case would lose part of its length field.
  const std::string cases[] = {
      BuildArchive(";comment\r\n", {}, "tovrin's resource file"),  // letter case differs
      BuildArchive(";comment\r\n", {}, "Tovrin's resource file2"),
      "Tovrin's resource file",                                   // nothing after the header
      "Tovrin's resource file\r\n\x40",                           // length cut short
      std::string("Tovrin's resource file\r\n\x40\x00", 26) + "abc",  // catalogue cut short
      badZlib,
      "",
  };
  // A new folder and game for each case keep the message count at exactly one. The byte count
  // printed on failure tells which case it was.
  for (const std::string& bytes : cases) {
    TempFolder folder;
    folder.Write("resource.dat", bytes);
    HeadlessGame game(folder.Path());
    game.form->FormCreate();
    ASSERT_EQ(game.hp.messageBox.shown.size(), 1u) << bytes.size();
    EXPECT_EQ(game.hp.messageBox.shown[0], "Error: Resource file was corrupted!");
    EXPECT_TRUE(game.form->Closed());
  }
}

// The settings file leaves sound out, so soundEnabled shows the default, while the two keys it
// does give must reach the display options. The catalogue count of 2 includes the comment line as
// well as the music line.
TEST(Startup, GoodArchiveReachesTheMainMenu) {
  TempFolder folder;
  folder.Write("resource.dat", BuildArchive(";comment\r\nmusic,tune.s3m,0,0\r\n", {}));
  folder.Write("config.ini", "fullscreen=0\nwait_vblank=0\n");
  HeadlessGame game(folder.Path());
  game.form->FormCreate();
  EXPECT_TRUE(game.hp.messageBox.shown.empty());
  EXPECT_TRUE(StartupDone);
  EXPECT_TRUE(AppActive);
  EXPECT_EQ(ScreenMode, ScreenModes::MainMenu);
  EXPECT_TRUE(ScreenReady);
  EXPECT_EQ(MenuPage, MenuPages::Main);
  EXPECT_EQ(CatalogCount, 2);
  EXPECT_TRUE(game.form->Timer.Enabled);
  EXPECT_FALSE(game.hp.display.lastOptions.fullscreen);
  EXPECT_FALSE(game.hp.display.lastOptions.waitVBlank);
  EXPECT_FALSE(fullscreen);
  EXPECT_TRUE(soundEnabled);
  EXPECT_TRUE(game.hp.sound.Initialized());
  EXPECT_EQ(VersionText, "version 1.0");
  EXPECT_TRUE(game.hp.instanceMarker.Exists(InstanceMarkerName()));
  game.form->Close();
  EXPECT_FALSE(game.hp.instanceMarker.Exists(InstanceMarkerName()));
}

TEST(Startup, SoundDeviceFailureTurnsSoundOffForTheRun) {
  TempFolder folder;
  folder.Write("resource.dat", BuildArchive(";x\r\n", {}));
  HeadlessGame game(folder.Path());
  // Set before FormCreate, because that call is what initialises the sound.
  game.hp.sound.FailInitialize = true;
  game.form->FormCreate();
  EXPECT_TRUE(StartupDone);
  EXPECT_FALSE(soundEnabled);
  // The file keeps the player's setting.
  EXPECT_NE(folder.Read("config.ini").find("sound=16"), std::string::npos);
}

TEST(Startup, SecondInstanceEndsSilentlyAndTheFirstIsUnaffected) {
  TempFolder folder;
  folder.Write("resource.dat", BuildArchive(";x\r\n", {}));
  HeadlessGame first(folder.Path());
  first.form->FormCreate();
  ASSERT_TRUE(StartupDone);
  // The first start wrote this file. With it removed, its absence later proves that the second
  // start wrote no settings.
  std::filesystem::remove(folder.File("config.ini"));

  // The second form gets its own platform, so its message boxes and display openings are counted
  // apart from the first's.
  HeadlessPlatform otherPlatform;
  {
    TMainForm second(otherPlatform.platform);
    second.FormCreate();
    EXPECT_TRUE(second.Closed());
    EXPECT_EQ(second.ExitCode, 0);
    EXPECT_TRUE(SecondInstance);
  }
  EXPECT_TRUE(otherPlatform.messageBox.shown.empty());
  EXPECT_EQ(otherPlatform.display.openCount, 0);
  EXPECT_FALSE(std::filesystem::exists(folder.File("config.ini")));  // settings not touched
  EXPECT_TRUE(first.hp.instanceMarker.Exists(InstanceMarkerName()));  // still the first's
  // The game state is one per process; the first process never saw the
  // second's flag.
  SecondInstance = false;
  // The second form is destroyed by now, so the global pointer goes back to the living one before
  // that is closed.
  MainForm = first.form.get();

  // Once the first has closed, a new start succeeds.
  first.form->Close();
  HeadlessPlatform third;
  TMainForm again(third.platform);
  again.FormCreate();
  EXPECT_FALSE(again.Closed());
  EXPECT_TRUE(StartupDone);
}

// The marker name follows GameFolder at the moment of the call, which is why the folder is
// switched before each name is taken and before each start.
TEST(Startup, TheMarkerIsOnePerGameFolder) {
  TempFolder a, b;
  a.Write("resource.dat", BuildArchive(";x\r\n", {}));
  b.Write("resource.dat", BuildArchive(";x\r\n", {}));
  GameFolder = a.Path();
  const std::string markerA = InstanceMarkerName();
  GameFolder = a.Path() + "/./";
  EXPECT_EQ(InstanceMarkerName(), markerA) << "the same folder, written otherwise";
  GameFolder = b.Path();
  EXPECT_NE(InstanceMarkerName(), markerA);

  HeadlessGame first(a.Path());
  first.form->FormCreate();
  ASSERT_TRUE(StartupDone);
  // A game in another folder starts beside it and writes its own settings.
  GameFolder = b.Path();
  // A bare platform is given no folder, so this start relies on GameFolder as just set.
  HeadlessPlatform other;
  {
    TMainForm second(other.platform);
    second.FormCreate();
    EXPECT_FALSE(second.Closed());
    EXPECT_FALSE(SecondInstance);
    second.Close();
  }
  EXPECT_TRUE(std::filesystem::exists(b.File("config.ini")));
  GameFolder = a.Path();
  MainForm = first.form.get();
  EXPECT_TRUE(first.hp.instanceMarker.Exists(markerA));
}

TEST(Startup, VersionTextIsCutBeforeTheSecondFullStop) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.4.0.40", "version 1.4"}, {"2.0", "version 2.0"}, {"3", "version 3"},
      {"", "version "},           {"1.2.", "version 1.2"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(MakeVersionText(in), out) << in;
}

TEST(Startup, LosingTheFocusPausesOnlyARunningStage) {
  TempFolder folder;
  folder.Write("resource.dat", BuildArchive(";x\r\n", {}));
  HeadlessGame game(folder.Path());
  game.form->FormCreate();

  // In a menu nothing pauses.
  game.form->AppDeactivate();
  EXPECT_FALSE(Paused);
  EXPECT_FALSE(AppActive);
  game.form->AppActivate();
  EXPECT_TRUE(AppActive);

  // The play state is set by hand, with no stage built. TickClock gets a recognisable value so
  // that PauseStart can be seen to come from it.
  ScreenMode = ScreenModes::Play;
  ScreenReady = true;
  TickClock = 1234;
  PlayOverlay = PlayOverlays::QuitConfirm;
  game.form->AppDeactivate();
  EXPECT_FALSE(Paused);  // the quit confirmation holds its own pause

  PlayOverlay = PlayOverlays::None;
  game.form->AppDeactivate();
  EXPECT_TRUE(Paused);
  EXPECT_TRUE(PausedByKey);
  EXPECT_EQ(PauseStart, 1234u);
  // Regaining the focus does not resume play.
  game.form->AppActivate();
  EXPECT_TRUE(Paused);
}

TEST(Startup, RestoredSurfacesForceAFullRedraw) {
  TempFolder folder;
  folder.Write("resource.dat", BuildArchive(";x\r\n", {}));
  HeadlessGame game(folder.Path());
  game.form->FormCreate();
  // An ASSERT, since the next lines dereference the pointer.
  ASSERT_NE(PlayfieldSurface, nullptr);
  EXPECT_EQ(PlayfieldSurface->Width(), 640);
  EXPECT_EQ(PlayfieldSurface->Height(), 480);
  // Cleared first, so that a flag left set by startup cannot pass for the effect of the restore.
  FullRedraw = false;
  game.form->DisplayRestoreSurface();
  EXPECT_TRUE(FullRedraw);
}

}  // namespace
}  // namespace zmx
