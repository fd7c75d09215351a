/*
 * Checks how the global settings are read from config.ini and written back. The tests share a
 * fixture that provides default settings and a temporary game folder. Some hand single lines
 * straight to ApplySettingsLine and compare the globals; the others call LoadSaveSettings in one
 * of its modes and look at the globals or at the file's text. Because the settings are globals, a
 * round trip has to set the defaults again between saving and loading to prove anything.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "app/game_state.h"
#include "app/pad_settings.h"
#include "app/settings.h"
#include "test_support.h"

namespace zmx {
namespace {

// Puts the globals into a known state before a test and takes back the ones that would outlast it.
// The settings code finds config.ini through GameFolder, so pointing that at the temporary folder
// keeps a real settings file out of the tests.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    GameFolder = folder.Path();
    SetDefaultSettings();
    // A load that cannot read the file sets this flag, and saves then write nothing, so a leftover
    // true would break later tests that save.
    SettingsFileKept = false;
  }
  void TearDown() override {
    GameFolder = std::string(".");
    SettingsFileKept = false;
  }
  test::TempFolder folder;
};

// One input line and the five settings expected after it. A case lists them all, not just the one
// its line names, so a line that also changes another setting fails.
struct LineCase {
  const char* line;
  int32_t musicVolume;
  bool musicEnabled;
  int32_t numOfWins;
  int32_t difficulty;
  int32_t fpsShow;
};

TEST_F(SettingsTest, SingleLinesReadAsStated) {
  // Numbers out of range are treated in two ways: num_of_wins=9 and difficulty=4 are ignored and
  // leave 5 and 1, while fps_show=5 is taken as 1. music=0 also turns musicEnabled off.
  const LineCase cases[] = {
      {"Music = 0 ; quiet", 0, false, 5, 1, 0},
      {"music=7", 7, true, 5, 1, 0},
      {"musicvolume=3", 3, true, 5, 1, 0},     // prefix match
      {"music=abc", 12, true, 5, 1, 0},        // not a number: unchanged
      {"music=", 12, true, 5, 1, 0},           // empty value: unchanged
      {"=7", 12, true, 5, 1, 0},               // "=" first: skipped
      {"music 7", 12, true, 5, 1, 0},          // no "=": skipped
      {";music=3", 12, true, 5, 1, 0},         // comment line
      {"num_of_wins=9", 12, true, 5, 1, 0},
      {"num_of_wins=0", 12, true, 5, 1, 0},
      {"num_of_wins=3", 12, true, 3, 1, 0},
      {"difficulty=0", 12, true, 5, 1, 0},
      {"difficulty=3", 12, true, 5, 3, 0},
      {"difficulty=4", 12, true, 5, 1, 0},
      {"fps_show=5", 12, true, 5, 1, 1},
      {"fps_show=-2", 12, true, 5, 1, 0},
      {"  DIFFICULTY=2  ", 12, true, 5, 2, 0},
  };
  for (const LineCase& c : cases) {
    // Without a fresh start for the case, a refused line would show old values: music=abc must
    // give the default 12, not the 3 set by the line before it.
    SetDefaultSettings();
    ApplySettingsLine(c.line, true);
    SCOPED_TRACE(c.line);
    EXPECT_EQ(musicVolume, c.musicVolume);
    EXPECT_EQ(musicEnabled, c.musicEnabled);
    EXPECT_EQ(num_of_wins, c.numOfWins);
    EXPECT_EQ(difficulty, c.difficulty);
    EXPECT_EQ(fps_show, c.fpsShow);
  }
}

TEST_F(SettingsTest, KeysLines) {
  struct Case {
    const char* line;
    int player;
    std::array<int32_t, 6> keys;
  };
  // Fields stand on their own: in keys3=7,x,9 the first and third are taken, the second keeps 113,
  // and the three absent ones keep 115, 116 and 117. Negative and zero codes are accepted.
  const Case cases[] = {
      {"keys2=1,2,3,4,5,6", 2, {1, 2, 3, 4, 5, 6}},
      {"keys1 =65,66,67,68,69,70", 1, {38, 40, 37, 39, 32, 17}},  // sixth character not "="
      {"keys3=7,x,9", 3, {7, 113, 9, 115, 116, 117}},               // bad field: that key unchanged
      {"keys3=7,,9", 3, {7, 113, 9, 115, 116, 117}},                // empty field too
      {"keys4=-1,0,0,0,0,0", 4, {-1, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SetDefaultControlKeys();
    ApplySettingsLine(c.line, true);
    SCOPED_TRACE(c.line);
    for (int a = 1; a <= 6; ++a) EXPECT_EQ(ControlKeys[size_t(c.player)][size_t(a)], c.keys[size_t(a - 1)]);
  }
  // A player character outside 1..4 touches nothing.
  for (const char* line : {"keys5=1,1,1,1,1,1", "keys0=1,1,1,1,1,1", "keysx=1,1,1,1,1,1"}) {
    SetDefaultControlKeys();
    const auto before = ControlKeys;
    ApplySettingsLine(line, true);
    EXPECT_EQ(ControlKeys, before) << line;
  }
}

TEST_F(SettingsTest, ControllerLines) {
  constexpr PadActionBindings kDefault = kDefaultPadBindings;
  struct Case {
    const char* line;
    int place;
    PadActionBindings bindings;
    bool rumble;
  };
  const Case cases[] = {
      {"pad2=3,4,5,6,7,8", 1, {3, 4, 5, 6, 7, 8}, true},
      {"PAD4 = 36, 35, 34, 33, 0, 32", 3, {36, 35, 34, 33, 0, 32}, true},
      {"pad1=9,x,,37,-1,2", 0, {9, kPadDown, kPadLeft, kPadRight, 1, 2}, true},  // bad fields: unchanged
      {"pad3=7", 2, {7, kPadDown, kPadLeft, kPadRight, 1, 2}, true},
      {"pad5=1,1,1,1,1,1", 0, kDefault, true},
      {"pads1=1,1,1,1,1,1", 0, kDefault, true},
      {"rumble=0", 0, kDefault, false},
      {"rumble=1", 0, kDefault, true},
      {"rumble=off", 0, kDefault, true},  // not a number: unchanged
  };
  for (const Case& c : cases) {
    SetDefaultSettings();
    ApplySettingsLine(c.line, true);
    SCOPED_TRACE(c.line);
    for (int p = 0; p < kPadPlaces; ++p) EXPECT_EQ(PadControls[size_t(p)], p == c.place ? c.bindings : kDefault) << p;
    EXPECT_EQ(rumbleEnabled, c.rumble);
  }
}

TEST_F(SettingsTest, FileWithoutControllerLinesIsWrittenBackAsItWas) {
  SetDefaultSettings();
  const std::string before = SettingsText(false);
  EXPECT_EQ(before.find("pad"), std::string::npos);
  EXPECT_EQ(before.find("rumble"), std::string::npos);
  folder.Write("config.ini", before);
  LoadSaveSettings(SettingsMode::StartUpLoad);
  EXPECT_EQ(SettingsText(false), before);

  PadControls[2] = {1, 2, 3, 4, 5, 6};
  rumbleEnabled = false;
  ASSERT_TRUE(LoadSaveSettings(SettingsMode::Save));
  // Index 2 becomes pad3, and the other places get no line because they still hold the defaults.
  // The new lines follow the old text, which stays the same byte for byte.
  EXPECT_EQ(folder.Read("config.ini"), before + "pad3=1,2,3,4,5,6\nrumble=0\n");
  SetDefaultSettings();
  LoadSaveSettings(SettingsMode::StartUpLoad);
  EXPECT_EQ(PadControls[2], (PadActionBindings{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(rumbleEnabled);
  // Each entry into play starts the bindings from their defaults, as the keys.
  PadControls[0] = {};
  LoadSaveSettings(SettingsMode::GameStartLoad);
  EXPECT_EQ(PadControls[0], kDefaultPadBindings);
  // This mode resets place 2 as well, but the pad3 line in the file sets it again; place 0 has no
  // line and so stays at the defaults.
  EXPECT_EQ(PadControls[2], (PadActionBindings{1, 2, 3, 4, 5, 6}));
}

TEST_F(SettingsTest, MarksAndContinueCodeLines) {
  struct Case {
    const char* line;
    int32_t marks;
    const char* code;
  };
  // A code of ten letters is stored in capitals; one with nine letters left after trimming, or
  // with a digit, leaves continue_code empty. marks works as a flag, so 7 is stored as 1.
  const Case cases[] = {
      {"marks=1", 1, ""},
      {"marks=7", 1, ""},
      {"marks=0", 0, ""},
      {"marks=yes", 0, ""},  // not a number: unchanged
      {"continue_code=CAAAAAAAAQ", 0, "CAAAAAAAAQ"},
      {"Continue_Code = cbyczcgab ", 0, ""},      // nine letters
      {"continue_code=cbyczcgabq", 0, "CBYCZCGABQ"},  // read as capitals
      {"continue_code=CBYCZCGAB1", 0, ""},        // a digit
      {"continue_code=", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SetDefaultSettings();
    ApplySettingsLine(c.line, true);
    EXPECT_EQ(marks, c.marks);
    EXPECT_EQ(continue_code, c.code);
  }
}

TEST_F(SettingsTest, MarksAndContinueCodeAreWrittenOnlyWhenSet) {
  SetDefaultSettings();
  const std::string plain = SettingsText(false);
  EXPECT_EQ(plain.find("marks"), std::string::npos);
  EXPECT_EQ(plain.find("continue_code"), std::string::npos);
  marks = 1;
  continue_code = "CBYCZCGABQ";
  ASSERT_TRUE(LoadSaveSettings(SettingsMode::Save));
  EXPECT_EQ(folder.Read("config.ini"), plain + "marks=1\ncontinue_code=CBYCZCGABQ\n");
  SetDefaultSettings();
  LoadSaveSettings(SettingsMode::StartUpLoad);
  EXPECT_EQ(marks, 1);
  EXPECT_EQ(continue_code, "CBYCZCGABQ");
}

TEST_F(SettingsTest, TheLobbyServerIsKeptAndWrittenOnlyWhenSet) {
  SetDefaultSettings();
  const std::string plain = SettingsText(false);
  EXPECT_EQ(plain.find("lobby"), std::string::npos);
  // Only what an address can hold is taken.
  folder.Write("config.ini", "lobby = Games.Example.LAN:24681 \r\n");
  LoadSaveSettings(SettingsMode::StartUpLoad);
  EXPECT_EQ(lobby_address, "games.example.lan:24681");
  ASSERT_TRUE(LoadSaveSettings(SettingsMode::Save));
  EXPECT_EQ(folder.Read("config.ini"), plain + "lobby=games.example.lan:24681\n");
  folder.Write("config.ini", "lobby=<a b>\r\n");
  LoadSaveSettings(SettingsMode::StartUpLoad);
  // Characters that do not fit are dropped one by one and the line is not refused: the brackets
  // and the space go, a and b stay.
  EXPECT_EQ(lobby_address, "ab");
}

TEST_F(SettingsTest, LaterLinesWinAndFpsMaxDerivesInterval) {
  folder.Write("config.ini", "music=7\r\nfps_max=50\r\nmusic=9\r\nfps_max=0\r\n");
  // The interval is 1000 / fps_max, so 50 gives 20. Lines are applied from top to bottom, and a
  // later one overwrites what an earlier one set.
  LoadSaveSettings(SettingsMode::StartUpLoad);
  EXPECT_EQ(musicVolume, 9);
  EXPECT_EQ(fps_max, 0);
  EXPECT_EQ(frameInterval, 20);  // kept from fps_max=50; not computed for 0
}

TEST_F(SettingsTest, WrittenFileReadsBackToTheSameSettings) {
  ControlKeys[2][5] = 222;
  musicVolume = 0;
  musicEnabled = false;
  soundVolume = 9;
  mono = true;
  fullscreen = false;
  beg_level = 12;
  no_sync = 0;
  fps_max = 75;
  // Has to match fps_max, because loading computes it again: 1000 / 75 is 13.3, kept as 13.
  frameInterval = 13;
  fps_show = 1;
  move_cnt = 20;
  wait_vblank = 0;
  num_of_wins = 2;
  difficulty = 3;
  ASSERT_TRUE(LoadSaveSettings(SettingsMode::Save));
  const std::string written = folder.Read("config.ini");
  EXPECT_NE(written.find("music=0\n"), std::string::npos);
  EXPECT_NE(written.find("beg_level=12\n"), std::string::npos);
  EXPECT_EQ(written.find("no_sync"), std::string::npos);
  EXPECT_EQ(written.rfind("keys1=38,40,37,39,32,17\n", 0), 0u);

  const auto keys = ControlKeys;
  // Without this reset the globals would still hold the saved values, and the checks below would
  // pass even if nothing were read.
  SetDefaultSettings();
  LoadSaveSettings(SettingsMode::StartUpLoad);
  EXPECT_EQ(ControlKeys, keys);
  EXPECT_FALSE(musicEnabled);
  EXPECT_EQ(musicVolume, 0);
  EXPECT_EQ(soundVolume, 9);
  EXPECT_TRUE(mono);
  EXPECT_FALSE(fullscreen);
  EXPECT_EQ(beg_level, 12);
  EXPECT_EQ(fps_max, 75);
  EXPECT_EQ(frameInterval, 13);
  EXPECT_EQ(fps_show, 1);
  EXPECT_EQ(move_cnt, 20);
  EXPECT_EQ(wait_vblank, 0);
  EXPECT_EQ(num_of_wins, 2);
  EXPECT_EQ(difficulty, 3);
}

TEST_F(SettingsTest, ModeThreeWritesThe3dSettingInverted) {
  mode3dEnabled = false;
  ASSERT_TRUE(LoadSaveSettings(SettingsMode::SaveToggling3d));
  EXPECT_NE(folder.Read("config.ini").find("mode3d=1\n"), std::string::npos);
  // The opposite value goes to the file alone; the running game keeps its present setting.
  EXPECT_FALSE(mode3dEnabled);
}

TEST_F(SettingsTest, NoSyncBelowOneIsZeroedAndNotWritten) {
  no_sync = -4;
  ASSERT_TRUE(LoadSaveSettings(SettingsMode::Save));
  // Saving corrects the global itself, not just the text: -4 becomes 0, and 0 is left out of the
  // file.
  EXPECT_EQ(no_sync, 0);
  EXPECT_EQ(folder.Read("config.ini").find("no_sync"), std::string::npos);
  no_sync = 2;
  ASSERT_TRUE(LoadSaveSettings(SettingsMode::Save));
  EXPECT_NE(folder.Read("config.ini").find("no_sync=2\n"), std::string::npos);
}

TEST_F(SettingsTest, ModeOneResetsOnlyKeysWinsAndDifficulty) {
  folder.Write("config.ini", "sound=4\n");
  ControlKeys[1][1] = 90;
  num_of_wins = 2;
  difficulty = 3;
  musicVolume = 3;
  // The file names sound alone, so whatever returns to its default here was reset by the mode and
  // not read.
  LoadSaveSettings(SettingsMode::GameStartLoad);
  EXPECT_EQ(ControlKeys[1][1], 38);
  EXPECT_EQ(num_of_wins, 5);
  EXPECT_EQ(difficulty, 1);
  EXPECT_EQ(musicVolume, 3);  // not named by the file: kept
  EXPECT_EQ(soundVolume, 4);

  // A battle password fixes the number of wins: neither reset nor read.
  folder.Write("config.ini", "num_of_wins=4\n");
  BattlePasswordTaken = true;
  // 2 differs from the default 5 and from the file's 4, so a wrong result tells whether the reset
  // or the read got through.
  num_of_wins = 2;
  LoadSaveSettings(SettingsMode::GameStartLoad);
  EXPECT_EQ(num_of_wins, 2);
}

TEST_F(SettingsTest, MissingFileLeavesDefaultsAndFailedWriteKeepsOldFile) {
  LoadSaveSettings(SettingsMode::StartUpLoad);
  EXPECT_EQ(musicVolume, 12);
  EXPECT_TRUE(fullscreen);
  EXPECT_EQ(wait_vblank, 1);

  folder.Write("config.ini", "difficulty=2\n");
  // The temporary file cannot be made (a folder stands in its place): the
  // write fails and the old file stays as it was.
  std::filesystem::create_directory(folder.File("config.ini.tmp"));
  // A save fills config.ini.tmp before it touches config.ini, so a failure at this point leaves
  // the old settings whole.
  EXPECT_FALSE(LoadSaveSettings(SettingsMode::Save));
  EXPECT_EQ(folder.Read("config.ini"), "difficulty=2\n");
  std::filesystem::remove(folder.File("config.ini.tmp"));
  // A write leaves no temporary file behind.
  ASSERT_TRUE(LoadSaveSettings(SettingsMode::Save));
  EXPECT_FALSE(std::filesystem::exists(folder.File("config.ini.tmp")));
}

// A config.ini that exists but cannot be read is never overwritten: the run
// uses the defaults and writes nothing, at start-up or later.
TEST_F(SettingsTest, UnreadableFileIsKeptAndNeverWritten) {
  const bool root = ::geteuid() == 0;  // root reads a file of mode 000
  struct Case {
    const char* what;
    bool folder;
  };
  for (const Case c : {Case{"a folder in its place", true}, Case{"a file of mode 000", false}}) {
    if (!c.folder && root) continue;
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder.File("config.ini"));
    const std::string saved = "music=3\nkeys1=65,66,67,68,69,70\n";
    if (c.folder) {
      std::filesystem::create_directory(folder.File("config.ini"));
    } else {
      folder.Write("config.ini", saved);
      std::filesystem::permissions(folder.File("config.ini"), std::filesystem::perms::none);
    }
    testing::internal::CaptureStderr();
    LoadSaveSettings(SettingsMode::StartUpLoad);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("config.ini cannot be read"), std::string::npos) << said;
    EXPECT_TRUE(SettingsFileKept);
    EXPECT_EQ(musicVolume, 12);  // the defaults
    EXPECT_EQ(ControlKeys[1][1], 38);
    musicVolume = 5;
    // A kept file does not count as a failed save: the call returns true although nothing is
    // written, so the result does not tell a caller that the change was not stored.
    EXPECT_TRUE(LoadSaveSettings(SettingsMode::Save));  // a change in the menus
    EXPECT_TRUE(LoadSaveSettings(SettingsMode::SaveToggling3d));
    if (c.folder) {
      EXPECT_TRUE(std::filesystem::is_directory(folder.File("config.ini")));
    } else {
      std::filesystem::permissions(folder.File("config.ini"), std::filesystem::perms::owner_read);
      EXPECT_EQ(folder.Read("config.ini"), saved);
    }
  }
  // Once the file is readable again it is read and written as usual.
  std::filesystem::remove_all(folder.File("config.ini"));
  folder.Write("config.ini", "music=3\n");
  // A start-up load that can read the file clears SettingsFileKept, which lets the save below
  // write again.
  LoadSaveSettings(SettingsMode::StartUpLoad);
  EXPECT_FALSE(SettingsFileKept);
  EXPECT_EQ(musicVolume, 3);
  ASSERT_TRUE(LoadSaveSettings(SettingsMode::Save));
  EXPECT_NE(folder.Read("config.ini").find("music=3\n"), std::string::npos);
}

// Lines are read up to a fixed length; the rest of a longer line is skipped
// and the lines after it are read as usual.
TEST_F(SettingsTest, OverLongLinesAreCutAndTheNextLinesStillRead) {
  const std::string huge(8u << 20, 'x');
  // The 12 characters of the setting plus kMaxSettingsLineBytes spaces put junk past the limit, so
  // the cut falls among the spaces and the value still reads as 2.
  const std::string padded = "difficulty=2" + std::string(kMaxSettingsLineBytes, ' ') + "junk";
  folder.Write("config.ini", "music=7\n" + huge + "\n" + padded + "\nsound=3\r\nfps_max=" + huge + "\nmono=1");
  LoadSaveSettings(SettingsMode::StartUpLoad);
  EXPECT_EQ(musicVolume, 7);
  EXPECT_EQ(difficulty, 2);  // the cut line keeps its beginning
  EXPECT_EQ(soundVolume, 3);
  EXPECT_EQ(fps_max, 60);  // a cut value is no number: unchanged
  EXPECT_TRUE(mono);       // a last line without a line break

  std::istringstream in("a\n\n" + std::string(kMaxSettingsLineBytes + 5, 'b') + "\nc");
  std::vector<std::string> lines;
  ReadSettingsLines(in, [&](std::string_view l) { lines.emplace_back(l); });
  // The 5 bytes over the limit must be dropped, not handed on as a line of their own, which would
  // make five lines. The empty line counts as one.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2].size(), kMaxSettingsLineBytes);
  EXPECT_EQ(lines[3], "c");
}

}  // namespace
}  // namespace zmx
