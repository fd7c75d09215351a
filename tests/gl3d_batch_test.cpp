// The quad batch: what each picture draw queues, and the scene the
// software device composes from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "assets/archive.h"
#include "assets/asset_refs.h"
#include "assets/packs.h"
#include "assets/texture_sheets.h"
#include "gl3d_test_support.h"
#include "platform/headless/headless_platform.h"
#include "render/picture_draw.h"
#include "render/presentation.h"
#include "test_support.h"

namespace zmx {
namespace {

using test::ArchiveBitmap;
using test::Bytes;
using test::Color15;
using test::PlainBitmap;
using test::Rgb15;
using test::TiledPicture;

// The three channels differ, so a blend that mixed them up would show in the result.
constexpr uint32_t kBehind = 0x123456;

// Each test builds a small archive in a temporary folder, loads it in 3D mode, queues quads
// through the game's draw calls and lets FlushQuadBatch compose them on the back buffer. The form,
// the pictures and the batch are tied to global state, so both ends of a test put that state back.
class QuadBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    GameFolder = folder.Path();
    // Assigning the new form directly would construct it while the old one still existed and
    // destroy the old one afterwards. This matters because one test calls SetUp again for each of
    // its cases.
    form.reset();
    form = std::make_unique<TMainForm>(hp.platform);
    archive = test::ArchiveWriter{};
    test::ResetPackStateFor3d();
    QuadBatch.clear();
    // QuadCount is the number of records in use and QuadCapacity the length of the array, so both
    // have to go back to zero together with the emptied QuadBatch.
    QuadCount = QuadCapacity = 0;
    DisplayOptions o;
    o.mode3d = true;
    hp.display.Open(o);
    Back().Fill(kBehind);
  }
  void TearDown() override {
    form.reset();
    mode3dEnabled = false;
    GameFolder = ".";
  }
  // The pictures named in the list must already have been added to the archive. The order is
  // fixed: the pack is recorded, the file written, the catalog read from it, and only then the
  // pack switched in. A failed assertion returns from this helper alone, not from the test that
  // called it.
  void Load(const std::string& list, const std::string& pack = "pack_static") {
    archive.Pack(pack, list);
    archive.Write(std::filesystem::path(folder.Path()));
    ASSERT_EQ(ReadCatalog(), CatalogResult::Ok);
    SwitchPack("", pack);
  }
  Surface& Back() { return form->Display.BackBuffer(); }
  SoftwareQuadRenderer& Device() { return hp.display.quads; }
  int Index(const char* name) { return form->ImageList.IndexOf(name); }

  test::TempFolder folder;
  // Declared before the form, which is built on its platform: members are destroyed in reverse
  // order, so the platform outlives the form.
  HeadlessPlatform hp;
  std::unique_ptr<TMainForm> form;
  test::ArchiveWriter archive;
};

// Two frames of 32 x 32 side by side: red and blue.
Bytes TwoFrames() {
  std::vector<uint16_t> c(64 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) c[size_t(y * 64 + x)] = x < 32 ? Color15(31, 0, 0) : Color15(0, 0, 31);
  return ArchiveBitmap(64, 32, c);
}
const uint32_t kRed = Rgb15(Color15(31, 0, 0)), kBlue = Rgb15(Color15(0, 0, 31));

TEST_F(QuadBatchTest, APictureDrawQueuesOneQuadPerTileOfItsFrame) {
  struct Case {
    int tile;
    int quads;
  };
  // The frame is 32 x 32, so tiles of 32, 16 and 8 pixels cut it into 1, 4 and 16 quads.
  for (const Case c : {Case{32, 1}, Case{16, 4}, Case{8, 16}}) {
    SCOPED_TRACE(c.tile);
    // The framework has already run this once; each case needs an empty archive and a fresh form.
    // The matching TearDown at the end of the loop may run again afterwards, since resetting an
    // empty form does nothing.
    SetUp();
    TiledPicture(archive, "pic", TwoFrames(), c.tile, 32, 32);
    Load("pic\r\n");
    QuadCount = 0;
    DrawPicture(Back(), "pic", 1, 100, 50);
    ASSERT_EQ(QuadCount, c.quads);
    const int across = 32 / c.tile;
    for (int i = 0; i < c.quads; ++i) {
      const Quad& q = QuadBatch[size_t(i)];
      EXPECT_EQ(q.sheet, Index("pic"));
      // Textures are numbered through the whole sheet, frame after frame. With tiles of 16, frame
      // 0 owns textures 0 to 3 and frame 1 owns 4 to 7.
      EXPECT_EQ(q.texture, c.quads + i);  // frame 1's textures
      EXPECT_EQ(q.smooth, 0);
      // Tiles run row by row. With tiles of 16, tile 3 is in column 1 of row 1, so its corner is
      // at 116, 66.
      const float left = float(100 + c.tile * (i % across)), top = float(50 + c.tile * (i / across));
      // The corners come in the order top left, top right, bottom left, bottom right. Each tile is
      // a texture of its own, so its coordinates run from 0 to 1.
      const float xs[4] = {left, left + c.tile, left, left + c.tile};
      const float ys[4] = {top, top, top + c.tile, top + c.tile};
      const float us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
      for (int k = 0; k < 4; ++k) {
        const QuadVertex& v = q.vertices[k];
        EXPECT_EQ(v.x, xs[k]);
        EXPECT_EQ(v.y, ys[k]);
        EXPECT_EQ(v.tu, us[k]);
        EXPECT_EQ(v.tv, vs[k]);
        EXPECT_EQ(v.z, 1.0f);
        EXPECT_EQ(v.rhw, 1.0f);
        EXPECT_EQ(v.diffuse, 0x00FFFFFFu);
        EXPECT_EQ(v.specular, 0u);
      }
    }
    // A frame or picture outside the collection queues nothing.
    DrawPicture(Back(), "pic", 2, 0, 0);
    // An unknown name, a frame past the last one and a sheet index out of range must all leave the
    // count alone, or the flush would meet a record without a texture.
    DrawPicture(Back(), "nothing", 0, 0, 0);
    AddPictureQuads(99, 0, 0, 0);
    EXPECT_EQ(QuadCount, c.quads);
    TearDown();
  }
}

TEST_F(QuadBatchTest, LaterDrawsCoverEarlierOnes) {
  TiledPicture(archive, "pic", TwoFrames(), 16, 32, 32);
  Load("pic\r\n");
  for (const bool redFirst : {true, false}) {
    SCOPED_TRACE(redFirst);
    Back().Fill(kBehind);
    QuadCount = 0;
    DrawPicture(Back(), "pic", redFirst ? 0 : 1, 10, 10);
    DrawPicture(Back(), "pic", redFirst ? 1 : 0, 20, 20);
    EXPECT_EQ(QuadCount, 8);
    // Until this call the draws have only queued records; the back buffer still holds the fill
    // colour.
    FlushQuadBatch();
    const uint32_t first = redFirst ? kRed : kBlue, second = redFirst ? kBlue : kRed;
    EXPECT_EQ(Back().At(12, 12), first);
    // The first picture covers 10 to 41 on both axes and the second 20 to 51. Pixel 25 lies in
    // both, 51 is the last of the second and 52 the first outside.
    EXPECT_EQ(Back().At(25, 25), second);  // the overlap
    EXPECT_EQ(Back().At(51, 51), second);
    EXPECT_EQ(Back().At(52, 52), kBehind);
    EXPECT_EQ(Back().At(9, 9), kBehind);
  }
}

TEST_F(QuadBatchTest, TexelAlphaBlendsOverWhatIsBehind) {
  // Pictures are a multiple of 4 pixels wide: 4 x 2, the right half black.
  const uint16_t m = Color15(31, 0, 31), w = Color15(31, 31, 31), k = Color15(0, 0, 0);
  // Stored row by row: magenta, white, black, black, then white and three blacks. The alpha bytes
  // of the first picture follow the same order, so the 128 belongs to the white texel at 0, 1.
  std::vector<uint16_t> c = {m, w, k, k, w, k, k, k};
  TiledPicture(archive, "pic", ArchiveBitmap(4, 2, c, 24, Bytes{255, 255, 0, 0, 128, 0, 0, 0}), 2, 0, 0);
  TiledPicture(archive, "keyed", ArchiveBitmap(4, 2, c), 2, 0, 0);
  Load("pic\r\nkeyed\r\n");
  QuadCount = 0;
  DrawPicture(Back(), "pic", 0, 0, 0);
  DrawPicture(Back(), "keyed", 0, 8, 0);
  FlushQuadBatch();
  EXPECT_EQ(Back().At(0, 0), kBehind);    // opaque magenta, keyed out
  EXPECT_EQ(Back().At(1, 0), 0xFFFFFFu);  // opaque white
  // Half white over 0x12, 0x34, 0x56.
  const uint32_t half = Back().At(0, 1);
  // Each channel is white times 128 plus the background times 127, over 255. For 0x12 that is
  // 34926 / 255, so 136; the other two give 153 and 170. One unit of difference is allowed for
  // rounding.
  const uint32_t want[3] = {(255 * 128 + 0x12 * 127) / 255, (255 * 128 + 0x34 * 127) / 255,
                            (255 * 128 + 0x56 * 127) / 255};
  for (int n = 0; n < 3; ++n) EXPECT_NEAR(int((half >> (16 - 8 * n)) & 255), int(want[n]), 1);
  EXPECT_EQ(Back().At(1, 1), kBehind);  // alpha 0
  EXPECT_EQ(Back().At(8, 0), kBehind);  // 16-bit magenta
  EXPECT_EQ(Back().At(9, 0), 0xFFFFFFu);
  EXPECT_EQ(Back().At(9, 1), 0u);       // 16-bit black is opaque
}

TEST_F(QuadBatchTest, DimScreenIsOneFilteredQuadIn3DAnd80BlitsFlat) {
  // A grid cell: white frame line on the left and top, magenta elsewhere.
  std::vector<uint16_t> cell(64 * 64, Color15(31, 0, 31));
  // One assignment fills both the top row and the left column of the cell.
  for (int i = 0; i < 64; ++i) cell[size_t(i)] = cell[size_t(i * 64)] = Color15(31, 31, 31);
  TiledPicture(archive, "setka", ArchiveBitmap(64, 64, cell), 64, 0, 0);
  TiledPicture(archive, "setka_3d", ArchiveBitmap(64, 64, cell), 64, 0, 0);
  Load("setka\r\nsetka_3d\r\n");

  QuadCount = 0;
  DimScreen(Back());
  ASSERT_EQ(QuadCount, 1);
  const Quad& q = QuadBatch[0];
  EXPECT_EQ(q.sheet, Index("setka_3d"));
  EXPECT_EQ(q.texture, 0);
  EXPECT_EQ(q.smooth, 1);
  EXPECT_EQ(q.vertices[3].x, 640.0f);
  EXPECT_EQ(q.vertices[3].y, 480.0f);
  EXPECT_EQ(q.vertices[3].tu, 1.0f);
  FlushQuadBatch();
  ASSERT_EQ(Device().lastScene.size(), 1u);
  EXPECT_EQ(Device().lastScene[0].filter, TextureFilter::Linear);
  // The 64 x 64 cell is stretched to 640 x 480, so this pixel falls near texel 32, 32, far from
  // the white line, where filtering mixes in keyed texels only.
  EXPECT_EQ(Back().At(320, 240), kBehind);  // inside a cell of the stretched grid

  // The flat presentation blits "setka" over the whole screen, 10 x 8.
  form.reset();
  // The same archive is loaded again with 3D off, so the pictures are now drawn straight to the
  // surface and the batch stays empty.
  form = std::make_unique<TMainForm>(hp.platform);
  mode3dEnabled = false;
  CatalogOwners.clear();
  SwitchPack("", "pack_static");
  Back().Fill(kBehind);
  QuadCount = 0;
  DimScreen(Back());
  EXPECT_EQ(QuadCount, 0);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 10; ++j) {
      EXPECT_EQ(Back().At(64 * j + 5, 64 * i), 0xFFFFFFu) << i << "," << j;
      EXPECT_EQ(Back().At(64 * j + 5, 64 * i + 5), kBehind);
    }
}

TEST_F(QuadBatchTest, TheFilterIsSetOnlyWhenItChanges) {
  TiledPicture(archive, "pic", TwoFrames(), 32, 32, 32);
  TiledPicture(archive, "setka_3d", PlainBitmap(8, 8), 8, 0, 0);
  Load("pic\r\nsetka_3d\r\n");
  QuadCount = 0;
  DrawPicture(Back(), "pic", 0, 0, 0);
  DrawPicture(Back(), "pic", 1, 0, 0);
  DimScreen(Back());
  DimScreen(Back());
  DrawPicture(Back(), "pic", 0, 0, 0);
  FlushQuadBatch();
  EXPECT_EQ(Device().lastScene.size(), 5u);
  // The five quads want point, point, linear, linear, point: three runs, and one filter setting
  // for each.
  EXPECT_EQ(Device().filterChanges, 3);
}

TEST_F(QuadBatchTest, AFrameWithoutDrawingRendersAnEmptyScene) {
  QuadCount = 0;
  FlushQuadBatch();
  // A flush with nothing queued still runs a whole scene, and that scene must leave the target as
  // it was.
  EXPECT_EQ(Device().scenes, 1);
  EXPECT_TRUE(Device().lastScene.empty());
  for (uint32_t p : Back().Pixels()) ASSERT_EQ(p, kBehind);
}

TEST_F(QuadBatchTest, RecordsAreReusedAndTheArrayOnlyGrows) {
  TiledPicture(archive, "pic", TwoFrames(), 32, 32, 32);
  Load("pic\r\n");
  const int frames[] = {5, 2, 7, 0};
  // The array grows to 5, stays there for 2 quads, grows to 7 and keeps its 7 records for a frame
  // that draws nothing. Only QuadCount tells how many of them belong to the current frame.
  const int capacity[] = {5, 5, 7, 7};
  for (int f = 0; f < 4; ++f) {
    QuadCount = 0;
    for (int n = 0; n < frames[f]; ++n) DrawPicture(Back(), "pic", n & 1, n, n);
    EXPECT_EQ(QuadCount, frames[f]);
    EXPECT_EQ(QuadCapacity, capacity[f]);
    EXPECT_EQ(QuadBatch.size(), size_t(capacity[f]));
  }
}

TEST_F(QuadBatchTest, BackdropFloorRepeatsAndMatchesTheFlatBackdrop) {
  std::vector<uint16_t> floor(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) floor[size_t(y * 64 + x)] = Color15(x / 2, y / 2, (x + y) & 15);
  TiledPicture(archive, "0000_1", ArchiveBitmap(64, 64, floor), 64, 0, 0);
  TiledPicture(archive, "1_top", PlainBitmap(640, 64, Color15(3, 9, 3)), 64, 0, 0);
  TiledPicture(archive, "1_bottom", PlainBitmap(640, 32, Color15(9, 3, 3)), 32, 0, 0);
  TiledPicture(archive, "1_left", PlainBitmap(64, 384, Color15(3, 3, 9)), 64, 0, 0);
  TiledPicture(archive, "1_right", PlainBitmap(64, 384, Color15(9, 9, 3)), 64, 0, 0);
  // The world is set before the pack is loaded and the backdrop queued, to agree with the pieces
  // whose names begin with 1.
  WorldNumber = 1;
  Load("0000_1\r\n1_top\r\n1_bottom\r\n1_left\r\n1_right\r\n", "pack_stage1");
  // The floor alone: its tile shows in every cell, the clipped ones too.
  QuadCount = 0;
  AddBackdropQuad();
  ASSERT_EQ(QuadCount, 1);
  const Quad& q = QuadBatch[0];
  EXPECT_EQ(q.sheet, Index("0000_1"));
  EXPECT_EQ(q.smooth, 0);
  EXPECT_EQ(q.vertices[0].x, 16.0f);
  EXPECT_EQ(q.vertices[0].y, 20.0f);
  EXPECT_EQ(q.vertices[3].x, 656.0f);
  EXPECT_EQ(q.vertices[3].y, 532.0f);
  // The quad is 640 x 512 pixels, so 10 and 8 repeats keep the 64-pixel tile at its own size. Its
  // right 16 columns and lower 52 rows lie off the screen.
  EXPECT_EQ(q.vertices[3].tu, 10.0f);
  EXPECT_EQ(q.vertices[3].tv, 8.0f);
  FlushQuadBatch();
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 10; ++i)
      for (const auto& [x, y] : {std::pair{0, 0}, std::pair{7, 9}, std::pair{40, 11}, std::pair{23, 2}})
        EXPECT_EQ(Back().At(16 + 64 * i + x, 20 + 64 * j + y), Rgb15(floor[size_t(y * 64 + x)]))
            << "cell " << i << "," << j;
  EXPECT_EQ(Back().At(15, 100), kBehind);
  EXPECT_EQ(Back().At(100, 19), kBehind);

  // With the frame pieces, the same picture as the flat backdrop.
  Back().Fill(kBehind);
  QuadCount = 0;
  DrawBackdrop(Back());
  // A 640 x 64 top in tiles of 64 takes 10 quads, the 640 x 32 bottom in tiles of 32 takes 20, and
  // each 64 x 384 side takes 6. With the floor that makes 43.
  EXPECT_EQ(QuadCount, 1 + 10 + 20 + 6 + 6);  // floor, top, bottom (tiles of 32), left, right
  FlushQuadBatch();
  // This has to be a copy, because the back buffer belongs to the form that is destroyed next.
  const Surface quads = Back();

  form.reset();
  form = std::make_unique<TMainForm>(hp.platform);
  mode3dEnabled = false;
  CatalogOwners.clear();
  SwitchPack("", "pack_stage1");
  // Filled with the same background as the back buffer, so that places neither backdrop covers
  // compare equal as well.
  Surface flat(640, 480, kBehind);
  DrawBackdrop(flat);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(quads.At(x, y), flat.At(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace zmx

namespace zmx {
namespace {

// Runs the real start-up once flat and once in 3D. The flat run must leave the device's viewport
// and depth range at zero and make the playfield surface; the 3D run must do the reverse.
TEST(Gl3dDevice, StartUpSetsTheDeviceUpInsteadOfThePlayfieldLayer) {
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "3D" : "flat");
    test::TempFolder folder;
    folder.Write("resource.dat", test::EmptyLevelsArchive());
    folder.Write("config.ini", std::string("wait_vblank=0\nmode3d=") + (on ? "1\n" : "0\n"));
    test::HeadlessGame game(folder.Path());
    game.form->FormCreate();
    ASSERT_TRUE(StartupDone);
    const SoftwareQuadRenderer& device = game.hp.display.quads;
    EXPECT_EQ(game.hp.display.lastOptions.mode3d, on);
    EXPECT_EQ(game.hp.display.QuadRenderer() != nullptr, on);
    EXPECT_EQ(PlayfieldSurface == nullptr, on);
    EXPECT_EQ(device.viewportWidth, on ? 640 : 0);
    EXPECT_EQ(device.viewportHeight, on ? 480 : 0);
    EXPECT_EQ(device.minZ, on ? -20000.0f : 0.0f);
    EXPECT_EQ(device.maxZ, on ? 20000.0f : 0.0f);
    // Every drawn frame is one scene in 3D, none when flat.
    game.RunFor(200);
    EXPECT_EQ(device.scenes > 0, on);
    // Holds in both runs, since a flat game queues nothing and keeps the two in step.
    EXPECT_EQ(QuadCapacity, int32_t(QuadBatch.size()));
    // The flag is global and outlives the game object, so it is cleared for whatever runs next.
    mode3dEnabled = false;
  }
}

}  // namespace
}  // namespace zmx
