// Cutting pictures into textures when packs load with the 3D presentation.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "assets/archive.h"
#include "assets/asset_refs.h"
#include "assets/packs.h"
#include "assets/texture_sheets.h"
#include "gl3d_test_support.h"
#include "platform/headless/headless_platform.h"

namespace zmx {
namespace {

using test::ArchiveBitmap;
using test::Bytes;
using test::Color15;
using test::Rgb15;
using test::TiledPicture;

// Fixture that carries a picture from a hand-built archive to its textures. A test adds pictures
// and packs to `archive`, calls `Open` to write and read the catalogue, calls `SwitchPack` to
// load, then inspects the result through `Sheet` or `ExpectParallel`. The loaded state lives in
// globals such as `TextureSheets` and `mode3dEnabled`, so tests with several cases call `SetUp`
// and `TearDown` again around each one.
class TextureSheetTest : public ::testing::Test {
 protected:
  // Runs before the test and again for each case of a looping test, so it rebuilds everything a
  // former case may have left. The pack state is reset last, which leaves the 3D presentation on;
  // a test that wants the flat one must switch it off afterwards.
  void SetUp() override {
    ResetGameState();
    GameFolder = folder.Path();
    // Destroys the old form before the new one is built; assigning alone would have both alive for
    // a moment.
    form.reset();
    form = std::make_unique<TMainForm>(hp.platform);
    // Entries pile up in the writer, so without a new one a later case would also carry the
    // pictures and packs of the earlier ones.
    archive = test::ArchiveWriter{};
    test::ResetPackStateFor3d();
    TextureSheets.clear();
  }
  // Can run twice in a row, since looping tests call it themselves and the framework calls it once
  // more at the end. That last call also cleans up when a failed assertion leaves a case early.
  void TearDown() override {
    form.reset();
    TextureSheets.clear();
    mode3dEnabled = false;
    GameFolder = ".";
  }
  // Call it after the last picture and pack are added and before `SwitchPack`. A failed assertion
  // here leaves only this helper, not the calling test.
  void Open() {
    archive.Write(std::filesystem::path(folder.Path()));
    ASSERT_EQ(ReadCatalog(), CatalogResult::Ok);
  }
  TPictureCollection& Images() { return form->ImageList; }
  // Finds the sheet by the picture's index, relying on both lists having the same order. The
  // reference points into `TextureSheets`, so don't use it after another pack switch or
  // `TearDown`.
  const TextureSheet& Sheet(const std::string& name) {
    const int i = Images().IndexOf(name);
    EXPECT_GE(i, 0) << name;
    EXPECT_EQ(TextureSheets.size(), size_t(Images().Count()));
    // For a missing picture the index -1 becomes a huge `size_t`, and `at` throws instead of
    // reading out of bounds.
    return TextureSheets.at(size_t(i));
  }
  // Every sheet's record belongs to the picture at its index: its first
  // tile holds the picture's top-left pixel.
  void ExpectParallel() {
    ASSERT_EQ(TextureSheets.size(), size_t(Images().Count()));
    for (int i = 0; i < Images().Count(); ++i) {
      ASSERT_FALSE(TextureSheets[size_t(i)].Frames.empty()) << Images()[i].Name;
      // The tile image has alpha in its top byte, so only the colour is compared. A shifted list
      // is noticed only if the pictures differ in their top-left colour, hence the distinct
      // colours in the tests that call this.
      EXPECT_EQ(TextureSheets[size_t(i)].Frames[0].Tiles[0].TileImage.At(0, 0) & 0xFFFFFF,
                Images()[i].Picture.At(0, 0))
          << Images()[i].Name;
    }
  }

  test::TempFolder folder;
  HeadlessPlatform hp;
  std::unique_ptr<TMainForm> form;
  test::ArchiveWriter archive;
};

// A 24-bit picture whose every pixel is a different colour value.
Bytes CodedPicture(int w, int h, std::vector<uint16_t>* colors) {
  colors->resize(size_t(w * h));
  // Values repeat only after 16384 pixels, far more than the largest case (64 x 64 = 4096). The
  // mask also keeps red at 15 or less, so no pixel can be the magenta key.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) (*colors)[size_t(y * w + x)] = uint16_t((y * w + x) & 0x3FFF);
  return ArchiveBitmap(w, h, *colors, 24);
}

// Recomputes each tile's source position by hand and compares every texel with the coded picture,
// so a tile taken from the wrong place shows up as a wrong colour.
TEST_F(TextureSheetTest, TilesAreCutFrameByFrameAndRowByRow) {
  struct Case {
    int w, h, fw, fh, tile, frames, tilesPerFrame;
  };
  const Case cases[] = {
      {64, 64, 32, 32, 32, 4, 1},  // four frames of one tile each
      {64, 32, 32, 32, 16, 2, 4},  // tiles inside a frame go row by row
      {48, 40, 16, 20, 4, 6, 20},  // frames taller than wide
      {68, 36, 32, 32, 8, 2, 16},  // right and bottom remainders are no frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " tile " + std::to_string(c.tile));
    SetUp();
    std::vector<uint16_t> colors;
    TiledPicture(archive, "pic", CodedPicture(c.w, c.h, &colors), c.tile, c.fw, c.fh);
    archive.Pack("pack_static", "pic\r\n");
    Open();
    SwitchPack("", "pack_static");
    const TextureSheet& s = Sheet("pic");
    ASSERT_EQ(s.Frames.size(), size_t(c.frames));
    ASSERT_EQ(s.TilesPerFrame, c.tilesPerFrame);
    ASSERT_EQ(s.TileSize, c.tile);
    ASSERT_EQ(s.Textures.size(), size_t(c.frames * c.tilesPerFrame));
    // Whole frames only: 68 / 32 gives 2 columns, and the 4 pixels left over belong to no frame.
    const int columns = c.w / c.fw;
    for (int f = 0; f < c.frames; ++f) {
      // A frame's tiles lie on one atlas page as in the frame: the frame
      // drawn whole from the page shows what its tiles show.
      const QuadTexture& firstTile = *s.Textures[size_t(f * c.tilesPerFrame)];
      for (int i = 0; i < c.tilesPerFrame; ++i) {
        const SheetTile& t = s.Frames[size_t(f)].Tiles[size_t(i)];
        EXPECT_EQ(t.TileLeft, c.tile * (i % (c.fw / c.tile)));
        // Divides by the tiles in a row, not in a column. With 16 x 20 frames and tiles of 4, a
        // row has 4 tiles, so tile 5 lies at left 4, top 4.
        EXPECT_EQ(t.TileTop, c.tile * (i / (c.fw / c.tile)));
        const QuadTexture& tex = *s.Textures[size_t(f * c.tilesPerFrame + i)];
        EXPECT_EQ(tex.AtlasPage(), firstTile.AtlasPage()) << "frame " << f << " tile " << i;
        // Tile 0 lies at the frame's origin, so taking off a tile's own offset must lead back to
        // tile 0's place on the page.
        EXPECT_EQ(tex.AtlasX() - t.TileLeft, firstTile.AtlasX()) << "frame " << f << " tile " << i;
        EXPECT_EQ(tex.AtlasY() - t.TileTop, firstTile.AtlasY()) << "frame " << f << " tile " << i;
        // Compares addresses: the tiles of a frame must share one region object, not merely equal
        // ones.
        EXPECT_EQ(&tex.Region(), &firstTile.Region());
        ASSERT_EQ(tex.Width(), c.tile);
        for (int y = 0; y < c.tile; ++y)
          for (int x = 0; x < c.tile; ++x) {
            // In the 48 x 40 case there are 3 columns, so frame 4 is column 1, row 1 and starts at
            // (16, 20); its tile 5 then starts at (20, 24).
            const int px = (f % columns) * c.fw + t.TileLeft + x, py = (f / columns) * c.fh + t.TileTop + y;
            const uint32_t want = 0xFF000000u | Rgb15(colors[size_t(py * c.w + px)]);
            ASSERT_EQ(tex.Texels()[size_t(y * c.tile + x)], want) << "frame " << f << " tile " << i;
            ASSERT_EQ(t.TileImage.At(x, y), want);
          }
      }
    }
    TearDown();
  }
}

// With one tile per frame, the texture index is the frame index. Frame 3 is column 1, row 1. Frame
// 1 settles the counting order: across first makes it the top right quarter (20, 4), down first
// would give (4, 20).
TEST_F(TextureSheetTest, FrameThreeOfAQuarteredPictureIsItsBottomRightQuarter) {
  std::vector<uint16_t> colors(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) colors[size_t(y * 64 + x)] = Color15(x < 32 ? 4 : 20, y < 32 ? 4 : 20, 9);
  TiledPicture(archive, "quarters", ArchiveBitmap(64, 64, colors), 32, 32, 32);
  archive.Pack("pack_static", "quarters\r\n");
  Open();
  SwitchPack("", "pack_static");
  const TextureSheet& s = Sheet("quarters");
  ASSERT_EQ(s.Textures.size(), 4u);
  for (uint32_t t : s.Textures[3]->Texels()) ASSERT_EQ(t, 0xFF000000u | Rgb15(Color15(20, 20, 9)));
  for (uint32_t t : s.Textures[1]->Texels()) ASSERT_EQ(t, 0xFF000000u | Rgb15(Color15(20, 4, 9)));
}

// The catalogue code is "0" here, so no keying is asked for. A 16-bit picture still loses exact
// magenta, while blue 30 instead of 31 stays opaque, and its alpha byte of 0 has no effect on
// black. A 24-bit picture takes its alpha from the byte, even for magenta. Clear texels keep their
// colour bits.
TEST_F(TextureSheetTest, AlphaComesFromTheMagentaKeyOrTheAlphaByte) {
  struct Case {
    const char* what;
    int bits;
    uint16_t color;
    uint8_t alphaByte;
    uint32_t texel;
  };
  const Case cases[] = {
      {"16-bit magenta", 16, Color15(31, 0, 31), 0, 0x00FF00FF},
      {"16-bit blue 30", 16, Color15(31, 0, 30), 0, 0xFFFF00F7},
      {"16-bit black", 16, Color15(0, 0, 0), 0, 0xFF000000},
      {"24-bit half", 24, Color15(10, 20, 30), 128, 0x80000000u | Rgb15(Color15(10, 20, 30))},
      {"24-bit clear", 24, Color15(1, 2, 3), 0, Rgb15(Color15(1, 2, 3))},
      {"24-bit opaque magenta, picture not keyed", 24, Color15(31, 0, 31), 255, 0xFFFF00FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    TiledPicture(archive, "px", ArchiveBitmap(4, 4, std::vector<uint16_t>(16, c.color), c.bits,
                                              Bytes(16, c.alphaByte)),
                 4, 0, 0, "0");
    archive.Pack("pack_static", "px\r\n");
    Open();
    SwitchPack("", "pack_static");
    EXPECT_EQ(Sheet("px").Textures.at(0)->Texels().at(5), c.texel);
    TearDown();
  }
}

// The counterpart of the last case above: the same opaque magenta, but with code "1", which clears
// the texture's alpha.
TEST_F(TextureSheetTest, KeyedPictureDropsItsOpaqueMagentaTexels) {
  TiledPicture(archive, "px", ArchiveBitmap(4, 4, std::vector<uint16_t>(16, Color15(31, 0, 31)), 24), 4, 0, 0,
               "1");
  archive.Pack("pack_static", "px\r\n");
  Open();
  SwitchPack("", "pack_static");
  const TextureSheet& s = Sheet("px");
  EXPECT_EQ(s.Frames[0].Tiles[0].TileImage.At(0, 0), 0xFFFF00FFu);  // the image keeps its alpha
  EXPECT_EQ(s.Textures[0]->Texels()[0], 0x00FF00FFu);               // the texture is keyed
}

TEST_F(TextureSheetTest, EachPresentationLoadsOnlyItsGridPicture) {
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "3D" : "flat");
    SetUp();
    // Must follow `SetUp`, which turns 3D on, and precede `SwitchPack`, which picks the grid
    // picture while loading.
    mode3dEnabled = on;
    TiledPicture(archive, "setka", test::PlainBitmap(64, 64), 32, 0, 0);
    TiledPicture(archive, "setka_3d", test::PlainBitmap(64, 64), 64, 0, 0);
    archive.Pack("pack_menu", "setka\r\nsetka_3d\r\n");
    Open();
    SwitchPack("", "pack_menu");
    EXPECT_EQ(Images().IndexOf("setka") >= 0, !on);
    EXPECT_EQ(Images().IndexOf("setka_3d") >= 0, on);
    EXPECT_EQ(Images().Count(), 1);
    TearDown();
  }
}

// The menu and help packs share b and d, so switching from one to the other removes a and c from
// between pictures that stay. A sheet not removed along with its picture would shift all later
// ones.
TEST_F(TextureSheetTest, SheetsStayParallelWhenPicturesLeave) {
  const char* names[] = {"s1", "a", "b", "c", "d", "e"};
  for (int i = 0; i < 6; ++i)
    TiledPicture(archive, names[i], test::PlainBitmap(8, 8, Color15(i * 5, 31 - i * 5, i)), 8, 0, 0);
  archive.Pack("pack_static", "s1\r\n");
  archive.Pack("pack_menu", "a\r\nb\r\nc\r\nd\r\n");
  archive.Pack("pack_help", "b\r\nd\r\ne\r\n");
  Open();
  SwitchPack("", "pack_static");
  SwitchPack("", "pack_menu");
  ExpectParallel();
  SwitchPack("pack_menu", "pack_help");
  EXPECT_EQ(Images().Count(), 4);  // s1, b, d, e
  ExpectParallel();
  SwitchPack("pack_help", "pack_menu");
  ExpectParallel();
  SwitchPack("pack_menu", "");
  EXPECT_EQ(Images().Count(), 1);
  ExpectParallel();
}

// Each bad picture sits between two good ones, so the test sees both that loading goes on and that
// the refused one leaves no sheet behind to push "after" out of step.
TEST_F(TextureSheetTest, PicturesThatCannotBeCutAreRefusedAndTheRestLoads) {
  struct Case {
    const char* what;
    int w, h, tile, fw, fh;
    const char* reason;
  };
  // 600 x 600 at 3 bytes a pixel inflates to 1,080,056 bytes.
  const Case cases[] = {
      {"too large", 600, 600, 40, 0, 0, "983140"},
      {"tile size 0", 16, 16, 0, 0, 0, "tile size is 0"},
      {"negative tile size", 16, 16, -8, 0, 0, "tile size is -8"},
      {"frames not whole tiles", 48, 48, 32, 48, 48, "not made of whole tiles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    TiledPicture(archive, "first", test::PlainBitmap(8, 8, Color15(1, 1, 1)), 8, 0, 0);
    // Each case breaks one rule only: 600 is a multiple of 40, so just the size is at fault there,
    // while a 48-pixel frame leaves 16 pixels over after one tile of 32.
    TiledPicture(archive, "bad", ArchiveBitmap(c.w, c.h, std::vector<uint16_t>(size_t(c.w * c.h), 7), 24), c.tile,
                 c.fw, c.fh);
    TiledPicture(archive, "after", test::PlainBitmap(8, 8, Color15(2, 2, 2)), 8, 0, 0);
    archive.Pack("pack_menu", "first\r\nbad\r\nafter\r\n");
    Open();
    ::testing::internal::CaptureStderr();
    SwitchPack("", "pack_menu");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("'bad'"), std::string::npos) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(Images().IndexOf("bad"), -1);
    EXPECT_GE(Images().IndexOf("after"), 0);
    ExpectParallel();
    // Freeing the pack later is not disturbed by the refused entry.
    SwitchPack("pack_menu", "");
    EXPECT_EQ(Images().Count(), 0);
    EXPECT_TRUE(TextureSheets.empty());
    TearDown();
  }
}

// World 1 is the control: the same picture stays opaque there, while world 3 clears rows 37 to 63.
TEST_F(TextureSheetTest, PlayerPicturesInWorldThreeLoseTheirLowerRows) {
  for (const int world : {1, 3}) {
    SCOPED_TRACE(world);
    SetUp();
    TiledPicture(archive, "player1_down", ArchiveBitmap(32, 64, std::vector<uint16_t>(32 * 64, 99), 24), 32, 32,
                 64);
    archive.Pack("pack_stage" + std::to_string(world), "player1_down\r\n");
    Open();
    // Set before the pack loads, because the rows are cleared as the textures are made.
    WorldNumber = world;
    SwitchPack("", "pack_stage" + std::to_string(world));
    const TextureSheet& s = Sheet("player1_down");
    ASSERT_EQ(s.TilesPerFrame, 2);
    EXPECT_EQ(Images().Find("player1_down")->FrameHeight(), 64);  // the 3D frames keep their height
    const auto& lower = s.Textures[1]->Texels();                   // rows 32 to 63
    for (int y = 0; y < 32; ++y) {
      // The lower tile starts at picture row 32, so its rows 0 to 4 stay opaque and row 5 (32 + 5
      // = 37) is the first clear one.
      const bool clear = world == 3 && 32 + y >= 37;
      ASSERT_EQ(lower[size_t(y * 32)] >> 24, clear ? 0u : 255u) << "row " << 32 + y;
    }
    for (uint32_t t : s.Textures[0]->Texels()) ASSERT_EQ(t >> 24, 255u);
    TearDown();
  }
}

}  // namespace
}  // namespace zmx
