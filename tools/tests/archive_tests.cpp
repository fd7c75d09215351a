// Tests of the archive tool's building blocks and of the zmxpack program.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "archive.h"
#include "game_names.h"
#include "picture.h"
#include "png.h"
#include "wav.h"

namespace fs = std::filesystem;
using namespace zmx::tools;

namespace {

// The channels are either 0 or 255, the two ends of the 5-bit scale, so this picture survives
// packing and unpacking without any change. Tests can compare its pixels for equality.
Image Strip4x1() {
  Image img(4, 1);
  img.at(0, 0) = Argb(255, 255, 255, 255);
  img.at(1, 0) = Argb(255, 0, 0, 255);
  img.at(2, 0) = Argb(255, 0, 255, 0);
  img.at(3, 0) = Argb(255, 255, 0, 0);
  return img;
}

// A scratch folder per test, removed afterwards.
class ArchiveFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Test name and process id together keep tests that run in parallel processes out of each
    // other's folders.
    dir_ = fs::temp_directory_path() /
           ("zmxpack_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    // A process id can come round again, so remains of an earlier run are cleared first; a missing
    // folder is no error here.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // A failed ASSERT in a helper returns from the helper alone: the failure is recorded, but the
  // calling test goes on.
  void Put(const std::string& name, const Bytes& b) { ASSERT_TRUE(WriteFile(dir_ / name, b)); }
  void PutStr(const std::string& name, const std::string& s) { ASSERT_TRUE(WriteText(dir_ / name, s)); }
  // Runs the program through the shell and gives its exit code, or -1 when it did not exit
  // normally. Each call overwrites out.txt and err.txt, so read them with Slurp before the next
  // Run. Arguments are passed unquoted and the shell splits them at blanks.
  int Run(const std::string& args) {
    std::string cmd = std::string(ZMXPACK_BINARY) + " " + args + " >" + (dir_ / "out.txt").string() + " 2>" +
                      (dir_ / "err.txt").string();
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  // An unreadable file gives an empty string, the same as an empty file. Two missing files would
  // compare equal, so check the exit code of Run before comparing outputs.
  std::string Slurp(const std::string& name) {
    auto b = ReadFile(dir_ / name);
    return b ? std::string(b->begin(), b->end()) : std::string();
  }
  // A small archive source: two pictures (one with alpha), a sound, the level
  // file, help text, music and two packs.
  void WriteFixture() {
    Image soft(8, 2, Argb(255, 10, 20, 30));
    soft.hasAlpha = true;
    // The half-clear pixel that the layout test looks up again after packing. Together with the
    // clear one below it makes the alpha channel meaningful, so soft is stored in the 3-byte form.
    soft.at(1, 1) = Argb(128, 255, 0, 255);
    soft.at(7, 0) = Argb(0, 0, 255, 255);
    Put("strip.bmp", EncodeBmp24(Strip4x1()));
    Put("soft.bmp", EncodeBmp32(soft));
    Put("click.wav", EncodeWav16({0, 1000, -1000, 0}, 22050));
    // Written with bare LF line ends; the layout test expects CR LF when the entry is fetched from
    // the archive.
    PutStr("levels.ini", "#1\nx\ny\nz\n1\n1,10\n");
    PutStr("help.rtf", "{\\rtf1\\pard\\cf4 Hello\\par}");
    // A module reduced to its mark: zeros with SCRM at offset 0x2C, where S3M files carry it.
    Bytes s3m(0x60, 0);
    std::memcpy(&s3m[0x2C], "SCRM", 4);
    Put("tune.s3m", s3m);
    Put("menu.s3m", s3m);
    // Holds a comment, a blank line and a name with blanks around it, to exercise the list parser.
    // strip also stands in the menu pack below, so one entry belongs to two packs.
    PutStr("static.txt", "; shared\nstrip\n  click  \n\nlevels\n");
    // CR LF here against LF in static.txt, so both line ends pass through the pack reader.
    PutStr("menu.txt", "soft\r\nstrip\r\nmusic_menu\r\n");
    // Nine entries in total, a number the layout test relies on. Other tests append lines to this
    // text, so it has to end with a line break.
    PutStr("manifest.txt",
           "# fixture\n"
           "pack pack_static static.txt\n"
           "pack pack_menu menu.txt\n"
           "picture strip strip.bmp 1 1 0 0\n"
           "picture soft soft.bmp 0 1 4 2\n"
           "sound click click.wav\n"
           "levels levels levels.ini\n"
           "help help help.rtf\n"
           "music music tune.s3m\n"
           "music music_menu menu.s3m\n");
  }
  fs::path dir_;
};

}  // namespace

TEST(Picture, StripOf4x1ColoursStoredAs16BitValues) {
  auto enc = EncodeArchivePicture(Strip4x1(), PictureForm::Colour16);
  ASSERT_TRUE(enc) << enc.error();
  const Bytes& b = *enc;
  // Four pixels of 2 bytes between the 54 header bytes and the 2 closing ones.
  ASSERT_EQ(b.size(), 54u + 8u + 2u);
  EXPECT_EQ(GetU32(&b[2]), 54u + 8u + 2u);
  EXPECT_EQ(GetU16(&b[28]), 16u);
  // White, blue, green and red in turn: five set bits per channel, with red at bit 10, green at 5
  // and blue at 0.
  EXPECT_EQ(GetU16(&b[54]), 0x7FFFu);
  EXPECT_EQ(GetU16(&b[56]), 0x001Fu);
  EXPECT_EQ(GetU16(&b[58]), 0x03E0u);
  EXPECT_EQ(GetU16(&b[60]), 0x7C00u);
  auto dec = DecodeArchivePicture(b);
  ASSERT_TRUE(dec) << dec.error();
  // Equality includes alpha: the 16-bit form stores none and the decoder fills in 255, which is
  // what the strip has.
  EXPECT_EQ(dec->image.px, Strip4x1().px);
}

TEST(Picture, AlphaFormKeepsAlphaByteAndRowsBottomFirst) {
  // A row takes 4 * 3 = 12 bytes, so two rows make the 24 expected below.
  Image img(4, 2, Argb(255, 0, 0, 0));
  img.at(0, 0) = Argb(77, 255, 0, 255);  // top-left
  auto enc = EncodeArchivePicture(img, PictureForm::Colour16Alpha);
  ASSERT_TRUE(enc);
  ASSERT_EQ(enc->size(), 54u + 24u + 2u);
  // Row 1 (bottom) comes first, so the top-left pixel starts the second row.
  EXPECT_EQ(GetU16(&(*enc)[54 + 12]), 0x7C1Fu);
  // The alpha byte follows the 2 colour bytes of its pixel: 54 + 12 + 2.
  EXPECT_EQ((*enc)[54 + 14], 77);
  auto dec = DecodeArchivePicture(*enc);
  ASSERT_TRUE(dec);
  EXPECT_EQ(dec->image.at(0, 0), img.at(0, 0));
}

TEST(Picture, EightBitValuesMapToNearestChannelStep) {
  // Each table value has to lead back to its own step, or an extracted picture would change when
  // packed again.
  for (int v = 0; v < 32; ++v) EXPECT_EQ(To5Bit(kChannelScale[size_t(v)]), v);
  EXPECT_EQ(kChannelScale[3], 25);
  EXPECT_EQ(kChannelScale[29], 239);
  EXPECT_EQ(To5Bit(12), 1);  // 8 is nearer than 16
  // 13 is 5 away from 8 but 3 away from 16. For 12 above both distances are 4, and the lower step
  // is kept.
  EXPECT_EQ(To5Bit(13), 2);
}

TEST(Picture, RejectsWidthNotMultipleOf4AndDamagedEntries) {
  // 6 leaves a remainder of 2 when divided by 4; the height plays no part in this rule.
  auto bad = EncodeArchivePicture(Image(6, 2), PictureForm::Colour16);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("multiple of 4"), std::string::npos);
  Bytes good = *EncodeArchivePicture(Image(4, 4), PictureForm::Colour16);
  // The full entry has 54 + 32 + 2 = 88 bytes. With 85 the headers are still intact, so it is the
  // exact size comparison that refuses it.
  Bytes cut(good.begin(), good.end() - 3);
  EXPECT_FALSE(DecodeArchivePicture(cut));
  Bytes wrongDepth = good;
  // Byte 28 is the low byte of the bits-per-pixel field, so 16 becomes 8.
  wrongDepth[28] = 8;
  EXPECT_FALSE(DecodeArchivePicture(wrongDepth));
}

TEST(Bmp, ReadsBottomUpTopDownAndAlpha) {
  // 3 pixels of 3 bytes make 9, filled up to 12 in the file. A reader that ignored the fill would
  // shift the second row.
  Image img(3, 2, Argb(255, 1, 2, 3));  // 3 wide: rows need fill bytes
  img.at(2, 0) = Argb(255, 200, 100, 50);
  auto back = DecodeBmp(EncodeBmp24(img));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->px, img.px);
  EXPECT_FALSE(back->hasAlpha);

  Bytes flipped = EncodeBmp24(img);
  // Offset 22 holds the height. The pixel bytes stay as they were, so the row stored first, the
  // old bottom one, is now read as the top, and the marked pixel moves from row 0 to row 1.
  SetU32(flipped, 22, uint32_t(-2));  // negative height: top row first
  auto top = DecodeBmp(flipped);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->at(2, 1), img.at(2, 0));

  Image soft(4, 1, Argb(10, 1, 2, 3));
  soft.hasAlpha = true;
  // An alpha of 10 throughout is not 0, so it counts as real alpha and comes back unchanged.
  auto s = DecodeBmp(EncodeBmp32(soft));
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->hasAlpha);
  EXPECT_EQ(s->px, soft.px);

  Image clear(4, 1, Argb(0, 9, 9, 9));  // alpha 0 everywhere: no alpha at all
  auto c = DecodeBmp(EncodeBmp32(clear));
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->hasAlpha);
  EXPECT_EQ(ChA(c->at(0, 0)), 255);

  // Starts with the right two letters but ends long before a complete header.
  EXPECT_FALSE(DecodeBmp(Bytes{'B', 'M', 0, 0}));
}

TEST(Catalog, SplitAndFieldsFollowTheGameRules) {
  // CR closes a line and empty lines vanish.
  EXPECT_EQ(SplitCatalogText("a\r\n\r\nb\rc"), (std::vector<std::string>{"a", "b", "c"}));
  // LF by itself is dropped without closing a line, so a and b run together.
  EXPECT_EQ(SplitCatalogText("a\nb\n"), (std::vector<std::string>{"ab"}));
  // Fields are counted from 1. An empty field and one past the end both give an empty string, so a
  // caller cannot tell them apart.
  EXPECT_EQ(Field("a,,c", 2), "");
  EXPECT_EQ(Field("a,b", 3), "");
  EXPECT_EQ(Field("abc", 1), "abc");
  // Blanks around a field are kept, whereas the pack list below trims its names.
  EXPECT_EQ(Field("a, b ,c", 2), " b ");
  EXPECT_EQ(PackListNames("; x\r\n  one \r\n\r\ntwo"), (std::vector<std::string>{"one", "two"}));
  // LF, CR LF and CR each become CR LF, and a last line without an end gets one.
  EXPECT_EQ(ToCrLf("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd\r\n");
}

// Each case has one fault and a fragment of the message it should give, so the wording may change
// around that fragment. No file is written for these cases: the faults have to show in the text
// itself. The pair a and A shows that names are compared without regard to case.
TEST(Manifest, RejectsBadLinesWithLineNumber) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"pak x x.txt\n", "unknown kind"},
      {"picture a a.bmp 1 32 0\n", "expected"},
      {"sound a,b a.wav\n", "comma"},
      {"picture a a.bmp 7 32 0 0\n", "transparency"},
      {"picture a a.bmp 1 0 0 0\n", "tile size"},
      {"picture a a.bmp 1 32 0 0 15\n", "16 or 24"},
      {"picture a a.bmp x 32 0 0\n", "not a number"},
      {"picture a a.gif 1 32 0 0\n", "neither .bmp nor .png"},
      {"sound a.bmp a.wav\n", ".bmp"},
      {"levels lv lv.txt\n", "levels.ini"},
      {"help helptext h.rtf\n", "named 'help'"},
      {"music jingle j.s3m\n", "named 'music'"},
      {"music music_menu menu.mod\n", ".s3m"},
      {"sound a a.wav\nsound A b.wav\n", "second entry"},
      {"# only a comment\n", "no entries"},
  };
  for (const Case& c : cases) {
    auto m = ParseManifest(c.text, ".");
    ASSERT_FALSE(m) << c.text;
    EXPECT_NE(m.error().find(c.message), std::string::npos) << c.text << " -> " << m.error();
  }
  auto two = ParseManifest("\n# c\nsound a a.wav\nfoo b\n", ".");
  ASSERT_FALSE(two);
  EXPECT_NE(two.error().find("line 4"), std::string::npos);
}

// Takes the archive apart by hand before using ReadArchive, so that a mistake shared by writer and
// reader would still show. The layout is a header line, a 2-byte length, the deflated catalogue of
// that length, then the entries' data.
TEST_F(ArchiveFiles, BuildWritesExactLayoutAndCatalogue) {
  WriteFixture();
  auto m = LoadManifest(dir_ / "manifest.txt");
  ASSERT_TRUE(m) << m.error();
  auto bytes = BuildArchive(*m);
  ASSERT_TRUE(bytes) << bytes.error();
  const std::string head = "Tovrin's resource file\r\n";
  ASSERT_EQ(std::string(bytes->begin(), bytes->begin() + long(head.size())), head);
  // Length of the catalogue as stored, that is, after compression.
  size_t len = GetU16(&(*bytes)[head.size()]);
  auto text = Inflate(bytes->data() + head.size() + 2, len);
  ASSERT_TRUE(text);
  std::string cat(text->begin(), text->end());
  // rfind with position 0 can match at the very start alone, which makes it a prefix test.
  EXPECT_EQ(cat.rfind("pack_static,static.txt,0,", 0), 0u) << cat;
  EXPECT_NE(cat.find("\r\nstrip,strip.bmp,1,0,1,0,0,"), std::string::npos);
  EXPECT_NE(cat.find("\r\nsoft,soft.bmp,0,0,1,4,2,"), std::string::npos);
  EXPECT_EQ(cat.find('\n', cat.size() - 1), cat.size() - 1);  // every line closed

  auto a = ReadArchive(*bytes);
  ASSERT_TRUE(a) << a.error();
  // The data begins right behind the compressed catalogue, with no gap.
  EXPECT_EQ(a->dataStart, head.size() + 2 + len);
  // Two packs, two pictures, one sound, the level file, the help text and two pieces of music.
  ASSERT_EQ(a->catalog.size(), 9u);
  const CatalogEntry* strip = a->Find("strip");
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->kind, EntryKind::Picture);
  auto pic = DecodeArchivePicture(*a->Fetch(*strip));
  ASSERT_TRUE(pic);
  // The manifest names no depth for either picture: strip has no alpha and gets 16 bits, soft has
  // alpha and gets 24.
  EXPECT_EQ(pic->form, PictureForm::Colour16);
  auto soft = DecodeArchivePicture(*a->Fetch(*a->Find("soft")));
  ASSERT_TRUE(soft);
  EXPECT_EQ(soft->form, PictureForm::Colour16Alpha);
  EXPECT_EQ(ChA(soft->image.at(1, 1)), 128);
  // Text entries get CR LF line ends; the level file keeps its last line.
  auto lv = a->Fetch(*a->Find("levels"));
  EXPECT_EQ(std::string(lv->begin(), lv->end()), "#1\r\nx\r\ny\r\nz\r\n1\r\n1,10\r\n");
  EXPECT_EQ(a->Find("music")->kind, EntryKind::Music);
  EXPECT_EQ(a->Find("music_menu")->kind, EntryKind::Music);
  EXPECT_EQ(a->Find("help")->kind, EntryKind::Help);
  EXPECT_EQ(a->Find("click")->kind, EntryKind::Sound);
  EXPECT_EQ(a->Find("pack_menu")->kind, EntryKind::Pack);
}

// These manifests parse without error; the faults lie in the files they name and appear when
// BuildArchive reads them. Each case adds one line to a working fixture, so the message can come
// from that line alone.
TEST_F(ArchiveFiles, BuildRejectsBadInputs) {
  WriteFixture();
  struct Case {
    std::string extra;  // appended to the manifest
    std::string file, content;
    std::string message;
  } cases[] = {
      {"picture gone gone.bmp 0 32 0 0\n", "", "", "cannot open"},
      {"picture odd odd.bmp 0 2 0 0\n", "odd.bmp", std::string(), "multiple of 4"},
      {"picture big big.bmp 0 4 8 4\n", "big.bmp", std::string(), "larger than the picture"},
      {"picture tiles tiles.bmp 0 3 0 0\n", "tiles.bmp", std::string(), "tile size"},
      {"pack pack_x x.txt\n", "x.txt", "strip\nnobody\n", "'nobody'"},
      {"picture junk junk.bmp 0 4 0 0\n", "junk.bmp", "not a bitmap", "not a BMP"},
  };
  for (const Case& c : cases) {
    // Bitmap cases leave content empty and get their picture here. The 6x4 picture has tile size
    // 2, which divides both sides, so just its width is at fault. In the 4x4 tiles case, 3 does
    // not divide 4.
    if (c.file == "odd.bmp") Put(c.file, EncodeBmp24(Image(6, 4)));
    else if (c.file == "big.bmp" || c.file == "tiles.bmp") Put(c.file, EncodeBmp24(Image(4, 4)));
    else if (!c.file.empty()) PutStr(c.file, c.content);
    // Read afresh from disk for each case, so extra lines do not pile up.
    std::string base = Slurp("manifest.txt");
    auto m = ParseManifest(base + c.extra, dir_);
    ASSERT_TRUE(m) << m.error();
    auto bytes = BuildArchive(*m);
    ASSERT_FALSE(bytes) << c.extra;
    EXPECT_NE(bytes.error().find(c.message), std::string::npos) << bytes.error();
  }
}

TEST_F(ArchiveFiles, ProgramRoundTripIsByteIdenticalAndDeterministic) {
  WriteFixture();
  ASSERT_EQ(Run("create " + (dir_ / "a.dat").string() + " " + (dir_ / "manifest.txt").string()), 0) << Slurp("err.txt");
  ASSERT_EQ(Run("create " + (dir_ / "b.dat").string() + " " + (dir_ / "manifest.txt").string()), 0);
  // Two runs on the same input must agree byte for byte.
  EXPECT_EQ(Slurp("a.dat"), Slurp("b.dat"));

  ASSERT_EQ(Run("list " + (dir_ / "a.dat").string()), 0) << Slurp("err.txt");
  std::string list = Slurp("out.txt");
  EXPECT_NE(list.find("picture"), std::string::npos);
  EXPECT_NE(list.find("4x1 16-bit"), std::string::npos) << list;
  // strip is listed by both packs, and the listing names them together.
  EXPECT_NE(list.find("[pack_static pack_menu]"), std::string::npos) << list;
  EXPECT_NE(list.find("22050 Hz"), std::string::npos) << list;

  ASSERT_EQ(Run("extract " + (dir_ / "a.dat").string() + " " + (dir_ / "x").string()), 0) << Slurp("err.txt");
  auto strip = ReadFile(dir_ / "x" / "strip.bmp");
  ASSERT_TRUE(strip);
  auto img = DecodeBmp(*strip);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->px, Strip4x1().px);
  // Packs the extracted folder by its own manifest. This can match because colours settle after
  // one pass: soft's red of 10 is stored as step 1, comes out as 8, and 8 gives step 1 again.
  ASSERT_EQ(Run("create " + (dir_ / "c.dat").string() + " " + (dir_ / "x" / "manifest.txt").string()), 0)
      << Slurp("err.txt");
  EXPECT_EQ(Slurp("a.dat"), Slurp("c.dat"));

  ASSERT_EQ(Run("verify " + (dir_ / "a.dat").string()), 0) << Slurp("err.txt");
  // The small fixture lacks names the main menu needs. That is a mere notice with exit code 0, and
  // a failure under --strict.
  EXPECT_NE(Slurp("err.txt").find("missing for main menu"), std::string::npos);
  EXPECT_NE(Run("verify " + (dir_ / "a.dat").string() + " --strict"), 0);
}

TEST_F(ArchiveFiles, ProgramFailsCleanlyOnDamage) {
  WriteFixture();
  ASSERT_EQ(Run("create " + (dir_ / "a.dat").string() + " " + (dir_ / "manifest.txt").string()), 0);
  std::string good = Slurp("a.dat");
  // Flip bytes in the data area: the last entry no longer inflates.
  std::string flipped = good;
  // XOR with a nonzero value changes each of the last 6 bytes, while the length stays the same.
  for (size_t i = flipped.size() - 6; i < flipped.size(); ++i) flipped[i] = char(flipped[i] ^ 0x5A);
  PutStr("flipped.dat", flipped);
  EXPECT_EQ(Run("verify " + (dir_ / "flipped.dat").string()), 1);
  EXPECT_NE(Slurp("err.txt").find("music"), std::string::npos) << Slurp("err.txt");
  // Half the file still has a readable catalogue but lacks part of the data. verify and extract
  // fail on that, while list succeeds and marks the entries.
  PutStr("short.dat", good.substr(0, good.size() / 2));
  EXPECT_EQ(Run("verify " + (dir_ / "short.dat").string()), 1);
  EXPECT_EQ(Run("extract " + (dir_ / "short.dat").string() + " " + (dir_ / "y").string()), 1);
  EXPECT_EQ(Run("list " + (dir_ / "short.dat").string()), 0);  // lists, marking damaged entries
  EXPECT_NE(Slurp("out.txt").find("DAMAGED"), std::string::npos);
  // Replaces the 24-byte header line by one that differs in the case of its first letter, so the
  // match has to be exact.
  PutStr("header.dat", "tovrin's resource file\r\n" + good.substr(24));
  EXPECT_EQ(Run("list " + (dir_ / "header.dat").string()), 1);
  // The first line break is also the last character.
  EXPECT_EQ(Slurp("err.txt").find('\n'), Slurp("err.txt").size() - 1);  // one line
  EXPECT_EQ(Run("verify " + (dir_ / "nothing.dat").string()), 1);
  EXPECT_EQ(Run("create " + (dir_ / "z.dat").string() + " " + (dir_ / "missing.txt").string()), 1);
  // A failed create must leave no output file behind.
  EXPECT_FALSE(fs::exists(dir_ / "z.dat"));
  EXPECT_EQ(Run("frobnicate"), 1);
  EXPECT_EQ(Run("--help"), 0);
}

TEST(LevelNeeds, StagesCallForTheirWorldsPictures) {
  const std::string levels =
      "; comment\r\n#9\r\na\r\nb\r\nc\r\n3\r\n1,20\r\n5101,1\r\n6002,1\r\n#1\r\nx\r\ny\r\nz\r\n1\r\n2,4\r\n"
      "!4\r\n1\r\n6013,2\r\n";
  // Pairs, because one name can be needed in several packs; the set also folds repeated needs into
  // one.
  std::set<std::pair<std::string, std::string>> got;
  for (const NeededName& n : NeededNamesOfLevels(levels)) got.insert({n.name, n.pack});
  // Names such as boss1_left and 5019 do not occur in the level text, so they must follow from the
  // stage itself. 6013 stands only below !4 and is expected in pack_stage2.
  for (auto want : std::vector<std::pair<std::string, std::string>>{
           {"1_2", "pack_stage2"}, {"boss1_left", "pack_stage2"}, {"boss1_hvost_down", "pack_stage2"},
           {"6002", "pack_stage2"}, {"5019", "pack_stage2"}, {"5008", "pack_stage1"}, {"2_1", "pack_stage1"},
           {"6013", "pack_stage2"}}) {
    EXPECT_TRUE(got.count(want)) << want.first << " in " << want.second;
  }
  EXPECT_FALSE(got.count({"1_1", "pack_stage1"}));  // stage 1 has no bricks here
  EXPECT_FALSE(got.count({"5019", "pack_stage3"}));  // no stage of world 3 in this file
}

namespace {

// A PNG assembled chunk by chunk, for the cases the picture writer never makes.
Bytes PngFile(uint32_t w, uint32_t h, uint8_t depth, uint8_t type, const Bytes& scanlines, const Bytes& plte = {},
              const Bytes& trns = {}) {
  // The matching helpers in png.cpp have internal linkage and cannot be called from here.
  auto be32 = [](Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
  };
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto chunk = [&](const char* tag, const Bytes& data) {
    be32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), tag, tag + 4);
    out.insert(out.end(), data.begin(), data.end());
    be32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
  };
  Bytes ihdr;
  be32(ihdr, w);
  be32(ihdr, h);
  // Depth and colour type go in unchecked, so a test can ask for combinations that EncodePng does
  // not write.
  ihdr.insert(ihdr.end(), {depth, type, 0, 0, 0});
  chunk("IHDR", ihdr);
  // PNG wants the palette before tRNS, and both before the image data.
  if (!plte.empty()) chunk("PLTE", plte);
  if (!trns.empty()) chunk("tRNS", trns);
  // The caller's scanlines already contain the filter byte of each row.
  chunk("IDAT", Deflate(scanlines));
  chunk("IEND", {});
  return out;
}

}  // namespace

TEST(Png, ReadsTrueColourPaletteAndFilters) {
  Image img(5, 3, Argb(255, 1, 2, 3));
  // The last pixel of the last row, so a slip in row length or count would show.
  img.at(4, 2) = Argb(255, 250, 128, 7);
  auto rgb = DecodePng(EncodePng(img));
  ASSERT_TRUE(rgb) << rgb.error();
  EXPECT_EQ(rgb->px, img.px);
  EXPECT_FALSE(rgb->hasAlpha);
  img.at(0, 0) = Argb(90, 10, 20, 30);
  auto rgba = DecodePng(EncodePng(img, true));
  ASSERT_TRUE(rgba);
  EXPECT_EQ(rgba->px, img.px);
  EXPECT_TRUE(rgba->hasAlpha);

  // 2-bit palette, two rows with the Sub and Paeth filters, index 1 half clear.
  Bytes plte = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  // Each row is a filter byte and one byte holding four 2-bit indices, the leftmost in the high
  // bits.
  Bytes rows = {1, 0b00011011, 4, 0b11100100};
  // The alpha list has two values for four colours, so indices 2 and 3 have to come out opaque.
  auto pal = DecodePng(PngFile(4, 2, 2, 3, rows, plte, {255, 128}));
  ASSERT_TRUE(pal) << pal.error();
  // Row 0 (Sub on one byte: unchanged): indices 0 1 2 3.
  EXPECT_EQ(pal->at(0, 0), Argb(255, 0, 0, 0));
  EXPECT_EQ(pal->at(1, 0), Argb(128, 255, 0, 0));
  EXPECT_EQ(pal->at(3, 0), Argb(255, 0, 0, 255));
  // Row 1 (Paeth with a = c = 0 predicts b, the byte above): 0b11100100 + 0b00011011 = 0xFF -> all index 3.
  EXPECT_EQ(pal->at(0, 1), Argb(255, 0, 0, 255));
  EXPECT_TRUE(pal->hasAlpha);

  // 13 bytes is the right row length here, 1 + 2 * 3 * 2, so the depth is the one thing wrong.
  EXPECT_FALSE(DecodePng(PngFile(2, 2, 16, 2, Bytes(2 * 13, 0))));  // 16 bits a channel
  // Two rows of 1 + 2 * 3 bytes would need 14.
  EXPECT_FALSE(DecodePng(PngFile(2, 2, 8, 2, Bytes(5, 0))));        // image data too short
  Bytes cut = EncodePng(img);
  // Removes the 12-byte IEND chunk and 8 bytes of IDAT, whose stated length then runs past the
  // end.
  cut.resize(cut.size() - 20);
  EXPECT_FALSE(DecodePng(cut));
}

TEST_F(ArchiveFiles, PngPicturesGoInUnderTheirBmpName) {
  WriteFixture();
  Image img(4, 2, Argb(255, 0, 255, 0));
  Put("green.png", EncodePng(img));
  auto m = ParseManifest(Slurp("manifest.txt") + "picture green green.png 0 2 0 0\n", dir_);
  ASSERT_TRUE(m) << m.error();
  auto bytes = BuildArchive(*m);
  ASSERT_TRUE(bytes) << bytes.error();
  auto a = ReadArchive(*bytes);
  ASSERT_TRUE(a);
  const CatalogEntry* e = a->Find("green");
  ASSERT_TRUE(e);
  // The catalogue carries the .bmp name although the source was a .png, since the entry itself is
  // stored as a bitmap.
  EXPECT_EQ(e->file, "green.bmp");
  EXPECT_EQ(e->kind, EntryKind::Picture);
  auto pic = DecodeArchivePicture(*a->Fetch(*e));
  ASSERT_TRUE(pic);
  // Pure green sits at the ends of the scale, so the pixels match exactly.
  EXPECT_EQ(pic->image.px, img.px);
}
