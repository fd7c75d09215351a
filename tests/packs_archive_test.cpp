// The archive reader: catalogue, fields, entries and picture conversion.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "assets/archive.h"
#include "packs_test_archive.h"
#include "platform/headless/headless_platform.h"

namespace zmx {
namespace {

using test::ArchiveBitmap;
using test::ArchiveWriter;
using test::Bytes;
using test::Color15;

// Runs the archive reader against small resource.dat files written into a temporary folder. A test
// queues lines and entries in an ArchiveWriter, Write puts the file where GameFolder points, and
// ReadCatalog fills the global catalogue and ArchiveDataStart, which the later fetches depend on.
// FetchEntry counts its offset from ArchiveDataStart, while the locator text for
// LoadPictureFromArchive holds the place in the file. Catalogue and open archive are global, so
// the fixture clears the one before a test and closes the other after it.
class ArchiveReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    GameFolder = folder.Path();
    CatalogLines.clear();
    CatalogOwners.clear();
    CatalogCount = 0;
  }
  void TearDown() override {
    // The reader holds its archive open between calls. It is closed here, before the folder member
    // is destroyed, so that no later test reads entries from this test's file.
    CloseArchive();
    GameFolder = ".";
  }

  // Loads a picture through its catalogue line's offset and size.
  std::optional<Surface> LoadByLine(int line) {
    // A picture line keeps its offset in field 8 and its size in field 9. With a data start of 60,
    // an offset of 100 and a size of 40 the locator begins "160/40,". A wrong line number makes
    // at() throw, which fails the test.
    const std::string& l = CatalogLines.at(size_t(line));
    return LoadPictureFromArchive(std::to_string(ArchiveDataStart + std::stoll(GetField(l, 8))) + "/" +
                                  GetField(l, 9) + "," + GetField(l, 2));
  }

  test::TempFolder folder;
  ArchiveWriter archive;
};

// Only CR closes a line, and LF is dropped wherever it stands. Text left over at the end counts as
// a line unless its last byte is an LF, so "a,1\nb,2" gives "a,1b,2" while the same text with a
// final LF gives nothing.
TEST_F(ArchiveReaderTest, CatalogueLineEnds) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"a,1\r\nb,2", {"a,1", "b,2"}},                 // last line without CR kept
      {"a,1\r\nb,2\n", {"a,1"}},                      // last line ended by LF alone is lost
      {"a,1\nb,2\n", {}},                             // LF-only text never closes a line
      {"a,1\nb,2", {"a,1b,2"}},                       // ... and reads as one line
      {"a,1\rb,2\r", {"a,1", "b,2"}},                 // CR alone
      {"\r\n\r\na,1\r\r\n\r\nb,2\r\n\r\n", {"a,1", "b,2"}},  // blank lines and CR LF pairs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    archive.Write(std::filesystem::path(folder.Path()), &c.text);
    ASSERT_EQ(ReadCatalog(), CatalogResult::Ok);
    EXPECT_EQ(CatalogLines, c.lines);
    EXPECT_EQ(CatalogCount, int32_t(c.lines.size()));
    // Owners run parallel to the lines: one empty string for each, since no pack holds anything
    // right after a read.
    EXPECT_EQ(CatalogOwners, std::vector<std::string>(c.lines.size()));
  }
}

TEST_F(ArchiveReaderTest, DataStartFollowsCatalogueLength) {
  archive.Line("x,x.txt,0,1");
  archive.Write(std::filesystem::path(folder.Path()));
  ASSERT_EQ(ReadCatalog(), CatalogResult::Ok);
  // Entry data begins after the header, four more bytes and the packed catalogue: 22 header bytes
  // and 30 packed ones give 22 + 4 + 30 = 56.
  const auto packedLength = test::Deflate(archive.CatalogText()).size();
  EXPECT_EQ(ArchiveDataStart, int64_t(archive.header.size() + 4 + packedLength));
}

TEST_F(ArchiveReaderTest, HeaderChecks) {
  EXPECT_EQ(ReadCatalog(), CatalogResult::NotFound);

  archive.Line("keep,k.txt,0,1");
  archive.Write(std::filesystem::path(folder.Path()));
  // A good catalogue is loaded first so that the refused archives below have something to spoil.
  ASSERT_EQ(ReadCatalog(), CatalogResult::Ok);

  for (const char* header : {"tovrin's resource file", "TOVRIN'S RESOURCE FILE", "Tovrin's resource fil",
                             "Tovrin's resource files"}) {
    SCOPED_TRACE(header);
    ArchiveWriter other;
    other.header = header;
    other.Line("other,o.txt,0,1");
    other.Write(std::filesystem::path(folder.Path()));
    EXPECT_EQ(ReadCatalog(), CatalogResult::Corrupted);
    EXPECT_EQ(CatalogLines, std::vector<std::string>{"keep,k.txt,0,1"});  // left as it was
  }
}

// Fields count from 1. An empty field, one past the end of the line and number 0 all come back as
// an empty string, so a caller can't tell a missing field from an empty one.
TEST(ArchiveFields, GetField) {
  struct Case {
    std::string line;
    int n;
    std::string field;
  };
  const std::vector<Case> cases = {
      {"name,,3", 2, ""},          // two commas in a row
      {"name,,3", 3, "3"},
      {"name,file", 3, ""},        // a single comma: no field 3
      {"name,", 2, ""},            // a field beyond the last comma
      {"whole line", 1, "whole line"},
      {"whole line", 2, ""},
      {" a , b ,c", 1, " a "},     // blanks belong to the field
      {" a , b ,c", 2, " b "},
      {"a,b,c", 3, "c"},
      {"a,b,c", 0, ""},
      {"", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + " #" + std::to_string(c.n));
    EXPECT_EQ(GetField(c.line, c.n), c.field);
  }
}

TEST_F(ArchiveReaderTest, SixteenBitPictureConverts) {
  const Bytes bmp = ArchiveBitmap(4, 1, {0x7FFF, 0x001F, 0x03E0, 0x7C00});
  const auto converted = ConvertArchivePicture(bmp);
  ASSERT_TRUE(converted);
  ASSERT_GE(converted->size(), 54u + 12u);
  EXPECT_EQ((*converted)[28], 24);
  const uint32_t size = (*converted)[2] | (*converted)[3] << 8 | (*converted)[4] << 16 | (*converted)[5] << 24;
  EXPECT_EQ(size, 56u + 12u);
  // Source colours hold five bits a channel with red on top, and the result stores blue first:
  // 0x001F, blue alone, becomes 255, 0, 0.
  const Bytes pixels(converted->begin() + 54, converted->begin() + 54 + 12);
  EXPECT_EQ(pixels, (Bytes{255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
  // Header bytes other than depth and size are kept.
  EXPECT_TRUE(std::equal(bmp.begin() + 6, bmp.begin() + 28, converted->begin() + 6));

  archive.Picture("p", bmp);
  archive.Write(std::filesystem::path(folder.Path()));
  ASSERT_EQ(ReadCatalog(), CatalogResult::Ok);
  const auto s = LoadByLine(0);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->Width(), 4);
  ASSERT_EQ(s->Height(), 1);
  EXPECT_EQ(s->At(0, 0), Rgb(255, 255, 255));
  EXPECT_EQ(s->At(1, 0), Rgb(0, 0, 255));
  EXPECT_EQ(s->At(2, 0), Rgb(0, 255, 0));
  EXPECT_EQ(s->At(3, 0), Rgb(255, 0, 0));
}

TEST(ArchiveColours, ChannelScale) {
  // The values are pinned one by one because the usual formulas differ: v * 8 + v / 4 gives 24 for
  // 3 instead of 25, and 255 * v / 31 rounded gives 90 for 11 instead of 91.
  const int expected[32] = {0,   8,   16,  25,  33,  41,  49,  58,  66,  74,  82,  91,  99,  107, 115, 123,
                            132, 140, 148, 156, 165, 173, 181, 189, 198, 206, 214, 222, 230, 239, 247, 255};
  for (int v = 0; v < 32; ++v) EXPECT_EQ(ScaleChannel(v), expected[v]) << v;
}

// Colours that vary over the picture, with rows told apart.
std::vector<uint16_t> Pattern(int w, int h) {
  std::vector<uint16_t> c(size_t(w * h));
  // The multiplier scatters neighbouring indexes over the 15 colour bits, with the same result in
  // each run. Index 1 gives 2654435761 >> 7, whose low 15 bits are 0x6EF3.
  for (size_t i = 0; i < c.size(); ++i) c[i] = uint16_t((i * 2654435761u) >> 7) & 0x7FFF;
  return c;
}

// Works out a pixel without the converter, relying only on ScaleChannel, which has its own test.
// 0x6EF3 splits into red 27, green 23 and blue 19, which scale to 222, 189 and 156.
uint32_t Expected(uint16_t v) {
  return Rgb(ScaleChannel((v >> 10) & 31), ScaleChannel((v >> 5) & 31), ScaleChannel(v & 31));
}

TEST_F(ArchiveReaderTest, TwentyFourBitIgnoresThirdByte) {
  const auto colors = Pattern(8, 4);
  Bytes zeros(32, 0), varied(32);
  // None of the 32 values is 0, as i * 37 + 1 first reaches a multiple of 256 at i = 83. So each
  // pixel of "b" differs from "a" in its third byte, and equal surfaces show that this byte has no
  // effect.
  for (size_t i = 0; i < varied.size(); ++i) varied[i] = uint8_t(i * 37 + 1);
  archive.Picture("a", ArchiveBitmap(8, 4, colors, 24, zeros));
  archive.Picture("b", ArchiveBitmap(8, 4, colors, 24, varied));
  archive.Picture("c", ArchiveBitmap(8, 4, colors, 16));
  archive.Write(std::filesystem::path(folder.Path()));
  ASSERT_EQ(ReadCatalog(), CatalogResult::Ok);
  const auto a = LoadByLine(0), b = LoadByLine(1), c = LoadByLine(2);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->Pixels(), b->Pixels());
  EXPECT_EQ(a->Pixels(), c->Pixels());
  EXPECT_EQ(a->At(0, 0), Expected(colors[0]));
}

TEST_F(ArchiveReaderTest, LargeTwentyFourBitPictureHasNoSeams) {
  // 160 x 160 pixels of 3 bytes: 76,800 bytes, so the 65,536-byte block
  // ends inside a pixel.
  const int w = 160, h = 160;
  // 65,536 / 3 leaves 1, so pixel 21,845 has one byte in the first block and two in the next. Rows
  // are 480 bytes, a multiple of 4, so no padding shifts this.
  const auto colors = Pattern(w, h);
  archive.Picture("big", ArchiveBitmap(w, h, colors, 24));
  archive.Write(std::filesystem::path(folder.Path()));
  ASSERT_EQ(ReadCatalog(), CatalogResult::Ok);
  const auto s = LoadByLine(0);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->Width(), w);
  ASSERT_EQ(s->Height(), h);
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (s->At(x, y) != Expected(colors[size_t(y * w + x)])) ++wrong;
  EXPECT_EQ(wrong, 0);
}

TEST_F(ArchiveReaderTest, DamagedEntriesReadAsMissing) {
  const Bytes good = test::DeflateBytes(Bytes{1, 2, 3, 4});
  Bytes garbage = {0x12, 0x34, 0x56, 0x78, 0x9A};
  Bytes truncated(good.begin(), good.begin() + long(good.size() / 2));
  Bytes badChecksum = good;
  // The final byte is part of the checksum that closes the stream, so the compressed data itself
  // stays whole and only the checksum comparison can refuse this entry.
  badChecksum.back() ^= 0xFF;
  // A few kilobytes that inflate past the entry limit, and one at it.
  const Bytes bomb = test::DeflateBytes(Bytes(kMaxEntryBytes + 1, 0));
  const Bytes atLimit = test::DeflateBytes(Bytes(kMaxEntryBytes, 7));
  const std::string goodAt = archive.AddStream(good);
  const std::string bombAt = archive.AddStream(bomb);
  const std::string atLimitAt = archive.AddStream(atLimit);
  const std::string garbageAt = archive.AddStream(garbage);
  const std::string truncatedAt = archive.AddStream(truncated);
  const std::string checksumAt = archive.AddStream(badChecksum);
  archive.Line("x,x.txt,0,1");
  archive.Write(std::filesystem::path(folder.Path()));
  ASSERT_EQ(ReadCatalog(), CatalogResult::Ok);

  // AddStream returns "offset,size", the text that ends a catalogue line, so GetField can split
  // it. No catalogue line names these streams; FetchEntry works from the numbers alone.
  auto fetch = [](const std::string& where) {
    return FetchEntry(std::stoll(GetField(where, 1)), std::stoll(GetField(where, 2)));
  };
  ASSERT_TRUE(fetch(goodAt));
  EXPECT_EQ(*fetch(goodAt), (Bytes{1, 2, 3, 4}));
  EXPECT_FALSE(fetch(garbageAt));
  EXPECT_FALSE(fetch(truncatedAt));
  EXPECT_FALSE(fetch(checksumAt));
  EXPECT_FALSE(fetch(bombAt));
  ASSERT_TRUE(fetch(atLimitAt));
  EXPECT_EQ(fetch(atLimitAt)->size(), kMaxEntryBytes);
  EXPECT_FALSE(LoadPictureFromArchive(std::to_string(ArchiveDataStart + std::stoll(GetField(bombAt, 1))) + "/" +
                                      GetField(bombAt, 2) + ",a.bmp"));
  EXPECT_FALSE(FetchEntry(1 << 20, 10));  // past the end of the file
  EXPECT_FALSE(FetchEntry(-5, 10));
  EXPECT_FALSE(FetchPackList(1 << 20, 10));

  const std::string start = std::to_string(ArchiveDataStart);
  // The first locator is well formed but cuts the stream to 5 bytes; the others have letters in a
  // number, no offset, no size or a place past the end. Each must give an empty result, not an
  // exception.
  for (const std::string& locator : std::vector<std::string>{start + "/5,a.bmp", "12x/5,a.bmp", "/5,a.bmp", "100,a.bmp",
                                     std::to_string(1 << 20) + "/5,a.bmp", start + "/zz,a.bmp"}) {
    SCOPED_TRACE(locator);
    EXPECT_FALSE(LoadPictureFromArchive(locator));
  }
  // A stream that inflates but is no bitmap.
  EXPECT_FALSE(LoadPictureFromArchive(std::to_string(ArchiveDataStart + std::stoll(GetField(goodAt, 1))) + "/" +
                                      GetField(goodAt, 2) + ",a.bmp"));
}

TEST_F(ArchiveReaderTest, MissingArchiveAtPictureLoadIsReported) {
  HeadlessPlatform hp;
  TMainForm form(hp.platform);
  archive.Picture("p", test::PlainBitmap(4, 4));
  archive.Write(std::filesystem::path(folder.Path()));
  ASSERT_EQ(ReadCatalog(), CatalogResult::Ok);
  ASSERT_TRUE(LoadByLine(0));
  EXPECT_TRUE(hp.messageBox.shown.empty());

  // Without an archive held open, a missing file is reported.
  CloseArchive();
  std::filesystem::remove(std::filesystem::path(folder.Path()) / "resource.dat");
  EXPECT_FALSE(LoadByLine(0));
  EXPECT_EQ(hp.messageBox.shown, std::vector<std::string>{"Error: Not found resource file \"\"!"});
}

// The archive read at start-up stays the one read for the whole run: a
// resource.dat removed, or replaced by another archive whose entries lie
// elsewhere (as a package upgrade does), changes nothing that is loaded.
TEST_F(ArchiveReaderTest, ArchiveReplacedOrRemovedWhileRunningIsNotSeen) {
  HeadlessPlatform hp;
  TMainForm form(hp.platform);
  archive.Picture("p", test::PlainBitmap(4, 4));
  archive.Write(std::filesystem::path(folder.Path()));
  ASSERT_EQ(ReadCatalog(), CatalogResult::Ok);
  const std::string line = CatalogLines[0];
  const auto offset = ParseDecimal(GetField(line, 8)), size = ParseDecimal(GetField(line, 9));
  ASSERT_TRUE(offset && size);
  const auto before = FetchEntry(*offset, *size);
  ASSERT_TRUE(before);

  const std::filesystem::path file = std::filesystem::path(folder.Path()) / "resource.dat";
  for (const char* change : {"replaced", "removed"}) {
    SCOPED_TRACE(change);
    // The old file is removed before another is written, so the new archive is a separate file.
    // Writing over the old one could change the bytes under a reader that still has it open.
    std::filesystem::remove(file);
    if (std::string(change) == "replaced") {
      // Another archive: a larger first entry moves every offset.
      ArchiveWriter other;
      other.Picture("q", test::PlainBitmap(64, 64));
      other.Picture("p", test::PlainBitmap(8, 8));
      other.Write(std::filesystem::path(folder.Path()));
    }
    EXPECT_EQ(FetchEntry(*offset, *size), before);
    EXPECT_TRUE(LoadByLine(0));
  }
  EXPECT_TRUE(hp.messageBox.shown.empty());
}

}  // namespace
}  // namespace zmx
