// Pack switching: what is loaded, kept and freed as the mode and the world
// change, and how the entries are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "assets/archive.h"
#include "assets/asset_refs.h"
#include "assets/level_file.h"
#include "assets/pack_sounds.h"
#include "assets/packs.h"
#include "packs_test_archive.h"
#include "platform/headless/headless_platform.h"

namespace zmx {
namespace {

using test::ArchiveBitmap;
using test::Bytes;
using test::Color15;
using test::PlainBitmap;

// Each test writes an archive into a temporary folder, reads its catalogue and switches packs,
// either through LoadPacksForMode, which goes by ScreenMode and WorldNumber, or directly with
// SwitchPack(old, new), where an empty name stands for no pack. Results are read from shared
// state: the form's picture list in its order, CatalogOwners with the pack that holds each
// catalogue line, PackSounds, LevelLines and the picture references. To tell a kept picture from
// one read again, a test paints this colour into its first pixel, and a fresh read brings the
// archive's own pixel back.
constexpr uint32_t kMark = 0x123456;

class PackSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    GameFolder = folder.Path();
    form = std::make_unique<TMainForm>(hp.platform);
    // Zero means that no mode or world is loaded yet. Values left by the test before would name a
    // pack to free or keep that this archive doesn't have.
    LoadedMode = LoadedWorld = 0;
    mode3dEnabled = false;
    musicEnabled = false;
    PackSounds.clear();
    LevelLines.clear();
    LevelLineCount = 0;
    // The references are global pointers into a form's picture list. The previous test's form is
    // destroyed by now, so they must not be followed or compared again.
    ClearPictureRefs();
    CatalogLines.clear();
    CatalogOwners.clear();
  }
  void TearDown() override {
    // The form was built on hp.platform, so it goes while hp is still alive.
    form.reset();
    mode3dEnabled = false;
    GameFolder = ".";
  }

  // Call this after the last entry is queued and before the first switch, because packs and
  // pictures are found through the catalogue. A failed ASSERT in a helper leaves only the helper,
  // and the test itself runs on.
  void Open() {
    archive.Write(std::filesystem::path(folder.Path()));
    ASSERT_EQ(ReadCatalog(), CatalogResult::Ok);
  }
  // Mode 1 takes pack_menu, 4 pack_help, 5 pack_password, and 2 takes pack_stage followed by the
  // world number. Mode 3 has no pack in these archives, so the tests use it to leave a pack
  // without loading another.
  void Enter(int mode, int world = 0) {
    ScreenMode = uint8_t(mode);
    WorldNumber = world;
    LoadPacksForMode();
  }

  TPictureCollection& Images() { return form->ImageList; }
  std::vector<std::string> Names() {
    std::vector<std::string> n;
    for (int i = 0; i < Images().Count(); ++i) n.push_back(Images()[i].Name);
    return n;
  }
  // Marks a loaded picture, so that a fresh read of it would show.
  void Mark(const std::string& name) { ASSERT_TRUE(Images().Find(name)); Images().Find(name)->Picture.Set(0, 0, kMark); }
  // A picture that isn't loaded counts as unmarked. A test that wants to show a fresh read must
  // therefore check first that the picture is there.
  bool Marked(const std::string& name) {
    auto* p = Images().Find(name);
    return p && p->Picture.At(0, 0) == kMark;
  }
  // Tells two cases apart: an empty string is a catalogue line that no pack holds, "?" is a name
  // with no line at all. Names are trimmed because a line may pad them.
  std::string OwnerOf(const std::string& name) {
    for (size_t i = 0; i < CatalogLines.size(); ++i)
      if (TrimBlanks(GetField(CatalogLines[i], 1)) == name) return CatalogOwners[i];
    return "?";
  }

  test::TempFolder folder;
  HeadlessPlatform hp;
  std::unique_ptr<TMainForm> form;
  test::ArchiveWriter archive;
};

TEST_F(PackSwitchTest, SharedPictureSurvivesMenuToPassword) {
  archive.Picture("shared", PlainBitmap(4, 4));
  archive.Picture("menu_only", PlainBitmap(4, 4));
  archive.Picture("passw_only", PlainBitmap(4, 4));
  archive.Picture("help_only", PlainBitmap(4, 4));
  archive.Pack("pack_menu", "menu_only\r\nshared\r\n");
  archive.Pack("pack_password", "shared\r\npassw_only\r\n");
  archive.Pack("pack_help", "help_only\r\n");
  Open();

  Enter(1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"menu_only", "shared"}));
  EXPECT_EQ(OwnerOf("shared"), "pack_menu");
  Mark("shared");

  // The switch frees "menu_only", keeps "shared" in its place and appends "passw_only". Ownership
  // of "shared" passes to the new pack, and so the following switch to the help pack can free it.
  Enter(5);
  EXPECT_EQ(Names(), (std::vector<std::string>{"shared", "passw_only"}));
  EXPECT_TRUE(Marked("shared"));  // neither deleted nor read again
  EXPECT_EQ(OwnerOf("shared"), "pack_password");
  EXPECT_EQ(OwnerOf("menu_only"), "");
  EXPECT_EQ(LoadedMode, 5);

  Enter(4);
  EXPECT_EQ(Names(), std::vector<std::string>{"help_only"});
  EXPECT_EQ(OwnerOf("shared"), "");
}

TEST_F(PackSwitchTest, PlayKeepsItsPackUntilTheWorldChanges) {
  archive.Picture("0000_1", PlainBitmap(4, 4));
  archive.Picture("0000_2", PlainBitmap(4, 4));
  archive.Picture("stone", PlainBitmap(4, 4));
  archive.Picture("menu_pic", PlainBitmap(4, 4));
  archive.Pack("pack_stage1", "0000_1\r\nstone\r\n");
  archive.Pack("pack_stage2", "stone\r\n0000_2\r\n");
  archive.Pack("pack_menu", "menu_pic\r\n");
  Open();

  Enter(2, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"0000_1", "stone"}));
  Mark("0000_1");
  Mark("stone");
  // Without the archive any read would fail loudly.
  std::filesystem::rename(std::filesystem::path(folder.Path()) / "resource.dat", std::filesystem::path(folder.Path()) / "away.dat");
  Enter(2, 1);
  EXPECT_TRUE(hp.messageBox.shown.empty());
  EXPECT_TRUE(Marked("0000_1"));
  std::filesystem::rename(std::filesystem::path(folder.Path()) / "away.dat", std::filesystem::path(folder.Path()) / "resource.dat");

  // The mode stays 2 and only the world changes, which is enough to switch. "stone" is in both
  // stage packs and is kept; "0000_1" is freed and "0000_2" is read.
  Enter(2, 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"stone", "0000_2"}));
  EXPECT_TRUE(Marked("stone"));
  EXPECT_EQ(OwnerOf("0000_1"), "");
  EXPECT_EQ(OwnerOf("stone"), "pack_stage2");
  EXPECT_EQ(LoadedWorld, 2);

  Enter(1);
  EXPECT_EQ(Names(), std::vector<std::string>{"menu_pic"});
  EXPECT_EQ(LoadedMode, 1);

  // Play without a world has no pack.
  Enter(2, 0);
  EXPECT_TRUE(Names().empty());
  EXPECT_TRUE(hp.messageBox.shown.empty());
}

TEST_F(PackSwitchTest, PackListSyntax) {
  archive.Picture("a", PlainBitmap(4, 4));
  archive.Picture("b", PlainBitmap(4, 4));
  archive.Picture("c", PlainBitmap(4, 4));
  archive.Pack("pack_clean", "a\r\nb\r\nc");
  // Comes out as a, b, c: lines are trimmed, blank ones and those starting with ";" are skipped,
  // an unknown name is passed over, and the LF after "c" is dropped before the CR closes the line.
  archive.Pack("pack_messy", "\r\n  a  \r\n\r\n;b\r\n; a comment\r\n\tb\r\n   \r\nnot_in_catalogue\r\n c\n\r\n");
  archive.Pack("pack_lf_only", "a\nb\nc\n");
  Open();

  SwitchPack("", "pack_clean");
  const auto clean = Names();
  EXPECT_EQ(clean, (std::vector<std::string>{"a", "b", "c"}));
  SwitchPack("pack_clean", "");
  EXPECT_TRUE(Names().empty());
  SwitchPack("", "pack_messy");
  EXPECT_EQ(Names(), clean);
  EXPECT_EQ(OwnerOf("not_in_catalogue"), "?");
  // A list with LF line ends is one unclosed line: nothing.
  SwitchPack("pack_messy", "pack_lf_only");
  EXPECT_TRUE(Names().empty());
  // A pack without a catalogue line frees the old pack and loads nothing.
  SwitchPack("", "pack_clean");
  SwitchPack("pack_clean", "pack_nowhere");
  EXPECT_TRUE(Names().empty());
  EXPECT_TRUE(hp.messageBox.shown.empty());
}

TEST_F(PackSwitchTest, PlayerFrameHeightFollowsTheWorld) {
  // 32 x 128 pictures whose catalogue lines ask for frames 32 x 50.
  archive.Picture("player1_down", PlainBitmap(32, 128), "1", "32", "50");
  archive.Picture("player10_down", PlainBitmap(32, 128), "1", "32", "50");
  archive.Picture("stone", PlainBitmap(32, 128), "1", "32", "50");
  // The packs list the same three pictures, so whatever is read again at a switch is read again
  // because of its name and not because a pack lacks it.
  for (int w = 1; w <= 4; ++w) archive.Pack("pack_stage" + std::to_string(w), "player1_down\r\nplayer10_down\r\nstone\r\n");
  Open();

  struct Case {
    int world, player, other;
  };
  // World 3 cuts player pictures into frames 36 high, the others into 64, whatever the catalogue
  // asks for; 128 / 36 gives 3 whole frames and 128 / 64 gives 2. The order changes the height
  // both ways, and the last step, 2 to 4, keeps it and still expects a fresh read.
  for (const Case& c : {Case{1, 64, 50}, Case{3, 36, 50}, Case{2, 64, 50}, Case{4, 64, 50}}) {
    SCOPED_TRACE(c.world);
    Enter(2, c.world);
    ASSERT_TRUE(Images().Find("player1_down"));
    EXPECT_EQ(Images().Find("player1_down")->PatternHeight, c.player);
    EXPECT_EQ(Images().Find("player1_down")->PatternCount(), 128 / c.player);
    // "player10_down" has no "_" as its eighth character.
    EXPECT_EQ(Images().Find("player10_down")->PatternHeight, c.other);
    EXPECT_EQ(Images().Find("stone")->PatternHeight, c.other);
    if (c.world != 1) {
      EXPECT_TRUE(Marked("stone"));          // shared by the two stage packs
      EXPECT_FALSE(Marked("player1_down"));  // player pictures are always read again
    }
    Mark("stone");
    Mark("player1_down");
  }
}

// The name must start with "player" in lower case and have "_" as its eighth character. "player1_"
// is just long enough, "player1" is one short, and "player10_left" has "0" in that place.
TEST(PackNames, PlayerPictures) {
  EXPECT_TRUE(IsPlayerPicture("player1_left"));
  EXPECT_TRUE(IsPlayerPicture("player4_outP"));
  EXPECT_TRUE(IsPlayerPicture("player1_"));
  EXPECT_FALSE(IsPlayerPicture("player1"));
  EXPECT_FALSE(IsPlayerPicture("player10_left"));
  EXPECT_FALSE(IsPlayerPicture("Player1_left"));
  EXPECT_FALSE(IsPlayerPicture("shadow_player"));
}

TEST_F(PackSwitchTest, GridPictureOfTheOtherPresentationIsSkipped) {
  archive.Picture("setka", PlainBitmap(32, 32));
  archive.Picture("setka_3d", PlainBitmap(32, 32));
  archive.Pack("pack_menu", "setka\r\nsetka_3d\r\n");
  Open();

  SwitchPack("", "pack_menu");
  EXPECT_EQ(Names(), std::vector<std::string>{"setka"});
  EXPECT_FALSE(Images().Find("setka")->SystemMemory);
  // The pack is emptied before the flag changes, because the choice between the two grid pictures
  // is made while a pack loads.
  SwitchPack("pack_menu", "");

  mode3dEnabled = true;
  SwitchPack("", "pack_menu");
  EXPECT_EQ(Names(), std::vector<std::string>{"setka_3d"});
  EXPECT_TRUE(Images().Find("setka_3d")->SystemMemory);
}

TEST_F(PackSwitchTest, TransparencyAndFrameFields) {
  // Magenta, black, cyan and white.
  const Bytes bmp = ArchiveBitmap(4, 1, {Color15(31, 0, 31), 0, Color15(0, 31, 31), Color15(31, 31, 31)});
  struct Case {
    std::string code;
    bool transparent;
    uint32_t key;
    int keptPixel;  // the pixel the draw leaves alone, -1 for none
  };
  // The code picks the colour left undrawn: 0 none, 1 magenta, 2 black, 3 cyan, and 7, which has
  // no colour of its own, falls back to black. Keys are full 24-bit colours, so they match only
  // because a channel of 31 is scaled to exactly 255.
  const std::vector<Case> cases = {{"0", false, 0, -1},
                                   {"1", true, Rgb(255, 0, 255), 0},
                                   {"2", true, 0, 1},
                                   {"3", true, Rgb(0, 255, 255), 2},
                                   {"7", true, 0, 1}};
  std::string list;
  for (const Case& c : cases) {
    archive.Picture("t" + c.code, bmp, c.code);
    list += "t" + c.code + "\r\n";
  }
  struct Frames {
    std::string name, w, h;
    int pw, ph, count;
  };
  // Frame sizes on a 32 x 16 picture. Zero, an empty field or text that is no number means the
  // whole picture. 16 x 8 gives 2 x 2 = 4 frames, while 12 x 12 gives 2 x 1 = 2 and the strip left
  // over belongs to no frame.
  const std::vector<Frames> frames = {{"whole", "0", "0", 32, 16, 1},
                                      {"quarters", "16", "8", 16, 8, 4},
                                      {"remainder", "12", "12", 12, 12, 2},
                                      {"garbled", "x1", "", 32, 16, 1}};
  for (const Frames& f : frames) {
    archive.Picture(f.name, PlainBitmap(32, 16), "1", f.w, f.h);
    list += f.name + "\r\n";
  }
  archive.Pack("pack_menu", list);
  Open();
  Enter(1);

  const uint32_t grey = Rgb(100, 100, 100);
  const uint32_t drawn[4] = {Rgb(255, 0, 255), 0, Rgb(0, 255, 255), Rgb(255, 255, 255)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto* item = Images().Find("t" + c.code);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Transparent, c.transparent);
    EXPECT_EQ(item->TransparentColor, c.key);
    // The target is two pixels wider than the picture and filled with a grey that the picture
    // doesn't contain. Drawing at x = 1 leaves a column on each side that shows any pixel written
    // outside.
    Surface target(6, 1, grey);
    item->Draw(target, 1, 0, 0);
    EXPECT_EQ(target.At(0, 0), grey);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(target.At(x + 1, 0), x == c.keptPixel ? grey : drawn[x]) << x;
    EXPECT_EQ(target.At(5, 0), grey);
  }
  for (const Frames& f : frames) {
    SCOPED_TRACE(f.name);
    auto* item = Images().Find(f.name);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->PatternWidth, f.pw);
    EXPECT_EQ(item->PatternHeight, f.ph);
    EXPECT_EQ(item->PatternCount(), f.count);
  }
  // Frames are numbered along the row first: with two to a row, frame 3 is column 1 of row 1, so
  // it starts at 16, 8.
  EXPECT_EQ(Images().Find("quarters")->FrameRect(3)->x, 16);
  EXPECT_EQ(Images().Find("quarters")->FrameRect(3)->y, 8);
}

TEST_F(PackSwitchTest, BackdropPiecesLiveInSystemMemory) {
  const std::vector<std::string> pieces = {"0000_4", "4_top", "4_bottom", "4_left", "4_right"};
  const std::vector<std::string> others = {"stone", "0000_5", "5_top", "4_middle"};
  std::string list;
  for (const auto& n : pieces) archive.Picture(n, PlainBitmap(4, 4)), list += n + "\r\n";
  for (const auto& n : others) archive.Picture(n, PlainBitmap(4, 4)), list += n + "\r\n";
  archive.Pack("pack_stage4", list);
  archive.Pack("pack_menu", list);
  Open();

  Enter(2, 4);
  for (const auto& n : pieces) EXPECT_TRUE(Images().Find(n)->SystemMemory) << n;
  for (const auto& n : others) EXPECT_FALSE(Images().Find(n)->SystemMemory) << n;
  // The stage pack is freed first, as pictures shared with the menu pack would be kept along with
  // their old setting. ScreenMode and WorldNumber still say play in world 4, so the result shows
  // that the name of the pack being loaded decides.
  SwitchPack("pack_stage4", "");
  SwitchPack("", "pack_menu");
  for (const auto& n : pieces) EXPECT_FALSE(Images().Find(n)->SystemMemory) << n;
}

TEST_F(PackSwitchTest, ReferencesAfterStageAndHelpPacks) {
  for (const char* n : {"filler", "scoreboard", "frag2", "0000_1", "1_top", "1_left", "help_symbols_red",
                        "help_top", "fon_out", "other"})
    archive.Picture(n, PlainBitmap(4, 4));
  archive.Pack("pack_stage1", "filler\r\nscoreboard\r\nfrag2\r\n0000_1\r\n1_top\r\n1_left\r\n");
  archive.Pack("pack_stage9", "scoreboard\r\n");
  archive.Pack("pack_help", "other\r\nhelp_symbols_red\r\nhelp_top\r\nfon_out\r\n");
  Open();

  Enter(2, 1);
  EXPECT_EQ(ScoreBoardPic, Images().Find("scoreboard"));
  // Without this line the check above would also pass with both sides null.
  EXPECT_NE(ScoreBoardPic, nullptr);
  EXPECT_EQ(TimeBoardPic, nullptr);  // not in the pack: no reference
  EXPECT_EQ(FragPics[2], Images().Find("frag2"));
  EXPECT_EQ(FragPics[1], nullptr);
  // The list follows the pack's order: filler, scoreboard and frag2 take places 0 to 2, so the
  // floor picture is at 3. An index that isn't found is -1.
  EXPECT_EQ(BackdropFloorIndex, 3);
  EXPECT_EQ(BackdropFloorPic, &Images()[3]);
  EXPECT_EQ(BackdropTopPic, Images().Find("1_top"));
  EXPECT_EQ(BackdropRightPic, nullptr);

  Enter(4);
  // The stage pictures are gone, and so are the references to them.
  EXPECT_EQ(ScoreBoardPic, nullptr);
  EXPECT_EQ(BackdropFloorIndex, -1);
  EXPECT_EQ(HelpSymbolIndex[1], Images().IndexOf("help_symbols_red"));
  EXPECT_EQ(HelpSymbolIndex[1], 1);
  EXPECT_EQ(HelpSymbolPics[1], Images().Find("help_symbols_red"));
  EXPECT_EQ(HelpSymbolPics[0], nullptr);
  EXPECT_EQ(HelpSymbolIndex[0], -1);
  EXPECT_EQ(HelpTopPic, Images().Find("help_top"));
  EXPECT_EQ(HelpBottomPic, nullptr);
  EXPECT_EQ(HelpBackPic, Images().Find("fon_out"));

  Enter(2, 9);  // the last world's pack is not looked into
  EXPECT_NE(Images().Find("scoreboard"), nullptr);
  EXPECT_EQ(ScoreBoardPic, nullptr);
  EXPECT_EQ(HelpTopPic, nullptr);
}

TEST_F(PackSwitchTest, SoundsAndLevelLinesStay) {
  const Bytes wav = {'R', 'I', 'F', 'F', 1, 2, 3};
  archive.Sound("explosion", wav);
  // This name is padded in the catalogue and plain in the pack list. Both are trimmed before they
  // are compared, and the sound is stored under the trimmed name.
  archive.Line(" bonus,bonus.wav," + archive.AddEntry(Bytes{9}));  // padded name
  archive.Level("levels", "[1]\r\nrow=1,2 ; note\r\n");
  archive.Pack("pack_menu", "explosion\r\nbonus\r\nlevels\r\n");
  Open();

  Enter(1);
  ASSERT_EQ(PackSounds.size(), 2u);
  EXPECT_EQ(PackSounds[0].Name, "explosion");
  EXPECT_EQ(PackSounds[0].Wave, wav);
  EXPECT_EQ(PackSounds[1].Name, "bonus");
  EXPECT_EQ(LevelLines, (std::vector<std::string>{"[1]", "row=1,2"}));
  EXPECT_EQ(LevelLineCount, 2);

  Enter(3);
  // Leaving a pack clears the owner of its sounds but not the sounds themselves. As the entries
  // then look unloaded, coming back to the menu appends both again, and 2 become 4.
  EXPECT_EQ(PackSounds.size(), 2u);
  EXPECT_EQ(LevelLineCount, 2);
  EXPECT_EQ(OwnerOf("explosion"), "");
  Enter(1);  // loaded again: added once more
  EXPECT_EQ(PackSounds.size(), 4u);
}

TEST(LevelFile, Lines) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // Text after ";" is cut, the rest trimmed, and lines left empty are skipped. Unlike the
  // catalogue and the pack lists, a last line without CR is dropped even when no LF follows it.
  const std::vector<Case> cases = {
      {"[stage1]\r\nrow=1 ; comment\r\n  ; all comment\r\n\r\n", {"[stage1]", "row=1"}},
      {"a\r\nlast", {"a"}},             // a last line without CR is dropped
      {"a\r\n\nb\n\r\n", {"a", "b"}},   // LF is ignored
      {"x\ny\r", {"xy"}},
      {"  padded\t\r", {"padded"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    SetLevelLines(c.text);
    EXPECT_EQ(LevelLines, c.lines);
    EXPECT_EQ(LevelLineCount, int32_t(c.lines.size()));
  }
}

TEST_F(PackSwitchTest, DamagedEntriesAreSkipped) {
  archive.Picture("good", PlainBitmap(4, 4));
  // The entries fail at different stages: data that won't inflate, a place past the end, an offset
  // that is no number, and a stream that inflates to something other than a bitmap. "good" stands
  // last in the pack so that it loads only if the failures before it don't end the loop.
  archive.Line("garbage,garbage.bmp,1,0,32,0,0," + archive.AddStream(Bytes{1, 2, 3, 4, 5, 6}));
  archive.Line("past_end,past_end.bmp,1,0,32,0,0,99999,40");
  archive.Line("no_number,no_number.bmp,1,0,32,0,0,x,40");
  archive.Line("not_a_bitmap,nab.bmp,1,0,32,0,0," + archive.AddEntry(Bytes{1, 2, 3}));
  archive.Line("bad_sound,bad.wav," + archive.AddStream(Bytes{7, 7, 7}));
  archive.Line("bad_level,levels.ini,abc,1");
  archive.Pack("pack_menu",
               "garbage\r\npast_end\r\nno_number\r\nnot_a_bitmap\r\nbad_sound\r\nbad_level\r\ngood\r\n");
  archive.Line("pack_broken,broken.txt," + archive.AddStream(Bytes{0x78, 0x9C, 1, 2}));
  archive.Line("pack_nonsense,nonsense.txt,zz,4");
  Open();
  // Lines set beforehand show that a level entry that can't be read leaves the old ones in place.
  LevelLines = {"kept"};
  LevelLineCount = 1;

  Enter(1);
  EXPECT_EQ(Names(), std::vector<std::string>{"good"});
  EXPECT_TRUE(PackSounds.empty());
  EXPECT_EQ(LevelLines, std::vector<std::string>{"kept"});
  for (const char* n : {"garbage", "past_end", "no_number", "not_a_bitmap", "bad_sound", "bad_level"})
    EXPECT_EQ(OwnerOf(n), "") << n;
  EXPECT_TRUE(hp.messageBox.shown.empty());

  // The old pack is freed even though the list of the new one can't be read, so a failed switch
  // ends with no pictures.
  SwitchPack("pack_menu", "pack_broken");
  EXPECT_TRUE(Names().empty());
  SwitchPack("pack_broken", "pack_nonsense");
  EXPECT_TRUE(Names().empty());
}

TEST_F(PackSwitchTest, StaticEntriesStayWithTheStaticPack) {
  archive.Picture("common", PlainBitmap(4, 4));
  archive.Picture("menu_pic", PlainBitmap(4, 4));
  archive.Pack("pack_static", "common\r\n");
  archive.Pack("pack_menu", "common\r\nmenu_pic\r\nmenu_pic\r\n");
  Open();

  SwitchPack("", "pack_static");
  // "common" already belongs to pack_static, which isn't the pack being left, so the menu pack
  // neither reads it again nor takes it over. Leaving the menu therefore frees only "menu_pic",
  // which was loaded once although it is listed twice.
  Enter(1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"common", "menu_pic"}));
  EXPECT_EQ(OwnerOf("common"), "pack_static");
  Enter(3);
  EXPECT_EQ(Names(), std::vector<std::string>{"common"});
}

TEST_F(PackSwitchTest, MusicSettingSurvivesTheSwitch) {
  archive.Picture("p", PlainBitmap(4, 4));
  archive.Pack("pack_menu", "p\r\n");
  Open();
  // The archive holds no module at all, and still the setting must come through the switch
  // unchanged, on as well as off.
  musicEnabled = true;
  Enter(1);
  EXPECT_TRUE(musicEnabled);
  musicEnabled = false;
  Enter(3);
  EXPECT_FALSE(musicEnabled);
}

TEST(PictureItems, EmptyItemDrawsNothing) {
  // What a picture loaded while resource.dat had gone looks like.
  TPictureCollectionItem item;
  item.Name = "lost";
  // The frame size is set although there are no pixels. The count comes from the picture's own
  // size and so is 0, and Draw must leave the target alone for frame 0 as for one out of range.
  item.PatternWidth = 32;
  item.PatternHeight = 32;
  Surface target(8, 8, Rgb(1, 2, 3));
  item.Draw(target, 0, 0, 0);
  item.Draw(target, -4, -4, 3);
  EXPECT_EQ(item.PatternCount(), 0);
  EXPECT_EQ(target.Pixels(), std::vector<uint32_t>(64, Rgb(1, 2, 3)));
}

}  // namespace
}  // namespace zmx
