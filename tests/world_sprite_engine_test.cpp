/*
 * Drives the sprite engine with small sprites and checks the pixels, draw counts and order lists
 * that come out. A sprite made by Create is stepped by Engine().Move and painted by Engine().Draw;
 * once killed it stays in both until FreeKilledSprites deletes it. AddPicture has to register a
 * picture before a sprite can load it by name. ProbeSprite is used where a test must know which
 * sprites were moved, drawn or deleted. Tests that read pixels start from a surface filled with 0,
 * so any colour found was painted by the engine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/surface.h"
#include "world/sprite_engine.h"
#include "world_test_support.h"

namespace zmx {
namespace {

using test::WorldFixture;

// Counts its draws and logs its moves and its end.
class ProbeSprite : public TMyImageSprite {
 public:
  ProbeSprite(TSpriteEngine& engine, std::string name, std::vector<std::string>* log, int* freed = nullptr)
      : TMyImageSprite(engine), name_(std::move(name)), log_(log), freed_(freed) {}
  ~ProbeSprite() override {
    if (freed_) ++*freed_;
  }
  void Move(int moveCount) override {
    TMyImageSprite::Move(moveCount);
    if (log_) log_->push_back(name_);
    if (spawnOnMove) {
      // Cleared before Create, so one request yields one new sprite. The newcomer's own flag
      // starts false, so no chain builds up.
      spawnOnMove = false;
      Engine().Create<ProbeSprite>(name_ + "+", log_);
    }
  }
  void Draw(Surface& target) override {
    // Counts the call before the base class looks for a frame to paint, so a count of 1 can go
    // with an unchanged surface.
    ++draws;
    TMyImageSprite::Draw(target);
  }
  int draws = 0;
  bool spawnOnMove = false;

 private:
  std::string name_;
  std::vector<std::string>* log_;
  int* freed_;
};

class SpriteEngineTest : public ::testing::Test, public WorldFixture {};

TEST_F(SpriteEngineTest, NewSpriteDefaults) {
  TMyImageSprite* s = Engine().Create<TMyImageSprite>();
  EXPECT_TRUE(s->Visible);
  EXPECT_EQ(int32_t(s->Z), 0);
  // The far-off start keeps a sprite that was not yet placed outside the screen: a box 64 wide
  // ends at -936.
  EXPECT_EQ(s->X, -1000.0);
  EXPECT_EQ(s->Y, -1000.0);
  EXPECT_EQ(s->Picture, nullptr);
  EXPECT_EQ(s->FrameCount, 0);
  EXPECT_FALSE(s->Looped);
  EXPECT_EQ(Engine().Count(), 1);
}

TEST_F(SpriteEngineTest, DrawsOnlyVisibleSpritesWhoseBoxMeetsTheScreen) {
  AddPicture("dot", 32, 32);
  struct Case {
    double x, y;
    int w, h;
    bool visible, drawn;
  };
  // The box is the truncated position plus Width and Height, and a shared edge does not count as
  // meeting. At x = -32 the right edge is -32 + 32 = 0, so nothing is drawn; at 639 the box still
  // covers the last of 640 columns.
  const Case cases[] = {
      {-1000, -1000, 64, 64, true, false},  // never placed
      {-32, 100, 32, 32, true, false},      // right edge touches x = 0
      {-31.5, 100, 32, 32, true, true},     // Trunc(-31.5) = -31: one column on screen
      {640, 100, 32, 32, true, false},
      {639, 100, 32, 32, true, true},
      {100, 480, 32, 32, true, false},
      {100, 479, 32, 32, true, true},
      {100, 100, 32, 0, true, true},        // no height, edge inside: still drawn
      {100, 100, 32, 32, false, false},     // invisible
  };
  std::vector<ProbeSprite*> sprites;
  for (const Case& c : cases) {
    ProbeSprite* s = Engine().Create<ProbeSprite>("p", nullptr);
    s->LoadPicture("dot");
    s->FrameCount = 1;
    s->X = c.x;
    s->Y = c.y;
    s->Width = c.w;
    s->Height = c.h;
    s->Visible = c.visible;
    sprites.push_back(s);
  }
  Surface screen(640, 480);
  Engine().Draw(screen);
  // Counts are compared instead of pixels because the zero-height sprite and the invisible one
  // share a position and a picture.
  for (size_t i = 0; i < sprites.size(); ++i)
    EXPECT_EQ(sprites[i]->draws, cases[i].drawn ? 1 : 0) << "case " << i;
}

TEST_F(SpriteEngineTest, NeverPlacedSpriteLeavesTheScreenUntouched) {
  AddPicture("big", 64, 64, 1, 0xff0000);
  TMyImageSprite* s = Engine().Create<TMyImageSprite>();
  s->LoadPicture("big");
  s->Width = s->Height = 64;
  s->FrameCount = 1;
  Surface screen(640, 480, 0);
  Engine().Draw(screen);
  for (uint32_t px : screen.Pixels()) ASSERT_EQ(px, 0u);
  // The same sprite placed on the screen does draw.
  s->X = 10;
  s->Y = 10;
  Engine().Draw(screen);
  EXPECT_EQ(screen.At(10, 10), 0xff0000u);
}

TEST_F(SpriteEngineTest, FrameIsCentredInTheBoxWithDivisionTowardZero) {
  AddPicture("pic", 32, 32, 1, 0x00ff00);
  struct Case {
    int boxW, boxH;
    int left, top;  // where the frame lands for a box at (100, 100)
  };
  // The offset is (box - frame) / 2, cut toward zero. For a 16 x 8 box that is -8 and -12, giving
  // 92 and 88. For a width of 31, -1 / 2 is 0, where rounding down would give -1 and a left edge
  // of 99.
  const Case cases[] = {
      {64, 64, 116, 116},  // 32 in 64: 16 pixels in
      {32, 32, 100, 100},
      {16, 8, 92, 88},     // larger than its box: spills on all sides
      {31, 29, 100, 99},   // (31-32) div 2 = 0, (29-32) div 2 = -1
      {32, 0, 100, 84},    // no height: centred vertically on Y
  };
  for (const Case& c : cases) {
    // A local engine for each case keeps the frames of earlier cases off the pixels checked here.
    TSpriteEngine engine;
    TMyImageSprite* s = engine.Create<TMyImageSprite>();
    s->LoadPicture("pic");
    s->FrameCount = 1;
    s->X = 100.9;  // Trunc
    s->Y = 100.2;
    s->Width = c.boxW;
    s->Height = c.boxH;
    Surface screen(640, 480, 0);
    engine.Draw(screen);
    EXPECT_EQ(screen.At(c.left, c.top), 0x00ff00u) << c.boxW << "x" << c.boxH;
    EXPECT_EQ(screen.At(c.left - 1, c.top), 0u) << c.boxW << "x" << c.boxH;
    EXPECT_EQ(screen.At(c.left, c.top - 1), 0u) << c.boxW << "x" << c.boxH;
    EXPECT_EQ(screen.At(c.left + 31, c.top + 31), 0x00ff00u) << c.boxW << "x" << c.boxH;
  }
}

TEST_F(SpriteEngineTest, AnimationStep) {
  struct Case {
    const char* what;
    int32_t frameCount;
    double framePos, frameRate;
    bool looped;
    int moveCount;
    double wantPos, wantRate;
  };
  // One step adds FrameRate * moveCount to FramePos. Looped: 3.5 + 0.1 * 16 = 5.1, less 4 frames
  // is 1.1; backwards, 0.5 - 1.6 = -1.1, plus 4 is 2.9. Non-looped: a result outside the range is
  // set to 0 or FrameCount - 1 and the rate to 0, so without frames it ends at -1.
  const Case cases[] = {
      {"non-looped jumps to its last frame", 4, 0.0, 1000.0, false, 16, 3.0, 0.0},
      {"non-looped without frames stops at -1", 0, 0.0, 1000.0, false, 16, -1.0, 0.0},
      {"non-looped running backwards stops at 0", 4, 0.5, -0.1, false, 16, 0.0, 0.0},
      {"non-looped inside its range runs on", 4, 0.0, 0.1, false, 16, 1.6, 0.1},
      {"looped wraps round", 4, 3.5, 0.1, true, 16, 1.1, 0.1},
      {"looped wraps several turns", 4, 0.0, 1.0, true, 16, 0.0, 1.0},
      {"looped backwards wraps to the top", 4, 0.5, -0.1, true, 16, 2.9, -0.1},
      {"looped without frames stays at 0", 0, 2.0, 0.5, true, 16, 0.0, 0.5},
  };
  for (const Case& c : cases) {
    TMyImageSprite* s = Engine().Create<TMyImageSprite>();
    s->FrameCount = c.frameCount;
    s->FramePos = c.framePos;
    s->FrameRate = c.frameRate;
    s->Looped = c.looped;
    s->Move(c.moveCount);
    // 0.1 has no exact binary form, so the position gets a tolerance. The rate is either untouched
    // or set to 0 and can be compared exactly.
    EXPECT_NEAR(s->FramePos, c.wantPos, 1e-9) << c.what;
    EXPECT_EQ(s->FrameRate, c.wantRate) << c.what;
  }
}

TEST_F(SpriteEngineTest, NonLoopedFastAnimationStaysOnItsLastFrame) {
  AddPicture("anim", 8, 8, 4, 0x000100);  // frame k has colour 0x100 + k
  TMyImageSprite* s = Engine().Create<TMyImageSprite>();
  s->LoadPicture("anim");
  s->X = s->Y = 50;
  s->Width = s->Height = 8;
  s->FirstFrame = 0;
  s->FrameCount = 4;
  s->FrameRate = 1000.0;
  for (int step = 0; step < 3; ++step) {
    // The first step would reach 16000 and is held at 3 with the rate cleared; the other two show
    // that it stays there.
    Engine().Move(16);
    EXPECT_EQ(s->CurrentFrame(), 3);
    Surface screen(640, 480, 0);
    Engine().Draw(screen);
    EXPECT_EQ(screen.At(50, 50), 0x000103u);
  }
}

TEST_F(SpriteEngineTest, FrameMinusOneDrawsNothing) {
  AddPicture("anim", 8, 8, 4, 0x000100);
  ProbeSprite* s = Engine().Create<ProbeSprite>("p", nullptr);
  s->LoadPicture("anim");
  s->X = s->Y = 50;
  s->Width = s->Height = 8;
  s->FrameCount = 0;
  s->FrameRate = 1000.0;
  Engine().Move(16);
  EXPECT_EQ(s->CurrentFrame(), -1);
  Surface screen(640, 480, 0);
  Engine().Draw(screen);
  EXPECT_EQ(s->draws, 1);  // its box is on screen, but no frame -1 exists
  for (uint32_t px : screen.Pixels()) ASSERT_EQ(px, 0u);
}

TEST_F(SpriteEngineTest, FirstFrameOffsetsTheFrameDrawn) {
  AddPicture("anim", 8, 8, 4, 0x000100);
  TMyImageSprite* s = Engine().Create<TMyImageSprite>();
  s->LoadPicture("anim");
  s->X = s->Y = 0;
  s->Width = s->Height = 8;
  s->FirstFrame = 2;
  s->FramePos = 1.9;
  Surface screen(640, 480, 0);
  Engine().Draw(screen);
  // FirstFrame 2 plus the whole part of 1.9 is frame 3, coloured 0x100 + 3.
  EXPECT_EQ(screen.At(0, 0), 0x000103u);
  s->FirstFrame = 4;  // past the picture's frames: nothing
  Surface other(640, 480, 0);
  Engine().Draw(other);
  EXPECT_EQ(other.At(0, 0), 0u);
}

// Returns a copy of the list in painting order, so the last entry ends up on top.
std::vector<TMyImageSprite*> Order(TSpriteEngine& e) { return e.DrawOrder(); }

TEST_F(SpriteEngineTest, EqualZGoesBeneathTheSpritesAlreadyThere) {
  AddPicture("red", 16, 16, 1, 0xff0000);
  AddPicture("blue", 16, 16, 1, 0x0000ff);
  TMyImageSprite* a = Engine().Create<TMyImageSprite>();
  TMyImageSprite* b = Engine().Create<TMyImageSprite>();
  for (auto [s, pic] : {std::pair{a, "red"}, std::pair{b, "blue"}}) {
    s->LoadPicture(pic);
    s->X = s->Y = 20;
    s->Width = s->Height = 16;
    s->FrameCount = 1;
  }
  a->Z = 5;
  b->Z = 5;
  EXPECT_EQ(Order(Engine()), (std::vector<TMyImageSprite*>{b, a}));
  Surface screen(640, 480, 0);
  Engine().Draw(screen);
  EXPECT_EQ(screen.At(20, 20), 0xff0000u);  // the first given Z 5 is on top
}

TEST_F(SpriteEngineTest, ZChangeReinsertsBeforeTheFirstGreaterOrEqual) {
  TSpriteEngine& e = Engine();
  TMyImageSprite* s1 = e.Create<TMyImageSprite>();
  TMyImageSprite* s3a = e.Create<TMyImageSprite>();
  TMyImageSprite* s3b = e.Create<TMyImageSprite>();
  TMyImageSprite* s5 = e.Create<TMyImageSprite>();
  s1->Z = 1;
  s5->Z = 5;
  s3a->Z = 3;
  s3b->Z = 3;
  // New sprites enter in front, so the list starts as s5, s3b, s3a, s1. Setting s1, s5 and s3a
  // turns it into s3b, s1, s3a, s5; the last change then puts s3b before s3a, the first entry with
  // 3 or more.
  EXPECT_EQ(Order(e), (std::vector<TMyImageSprite*>{s1, s3b, s3a, s5}));
  TMyImageSprite* moving = e.Create<TMyImageSprite>();  // enters at Z 0, first
  EXPECT_EQ(Order(e).front(), moving);
  moving->Z = 3;
  EXPECT_EQ(Order(e), (std::vector<TMyImageSprite*>{s1, moving, s3b, s3a, s5}));
  // Setting the value it already has leaves it where it is.
  s3a->Z = 3;
  // Had the equal value caused a reinsert, s3a would now stand before moving.
  EXPECT_EQ(Order(e), (std::vector<TMyImageSprite*>{s1, moving, s3b, s3a, s5}));
  s1->Z = 100;
  s5->Z = -1;
  EXPECT_EQ(Order(e), (std::vector<TMyImageSprite*>{s5, moving, s3b, s3a, s1}));
  // Z reads back as set, also when copied from another sprite.
  moving->Z = s1->Z;
  EXPECT_EQ(int32_t(moving->Z), 100);
  EXPECT_EQ(Order(e), (std::vector<TMyImageSprite*>{s5, s3b, s3a, moving, s1}));
}

TEST_F(SpriteEngineTest, KillTwiceFreesOnceAfterThePass) {
  std::vector<std::string> log;
  int freed = 0;
  ProbeSprite* a = Engine().Create<ProbeSprite>("a", &log, &freed);
  Engine().Create<ProbeSprite>("b", &log, &freed);
  a->Kill();
  // The second Kill must not queue the sprite again, or FreeKilledSprites would delete it twice.
  a->Kill();
  EXPECT_TRUE(a->IsDead());
  EXPECT_EQ(Engine().KilledCount(), 1);
  // Killed sprites are still moved until freed.
  Engine().Move(16);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(freed, 0);
  Engine().FreeKilledSprites();
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(Engine().Count(), 1);
  EXPECT_EQ(Engine().DrawOrder().size(), 1u);
  Engine().FreeKilledSprites();
  EXPECT_EQ(freed, 1);
}

TEST_F(SpriteEngineTest, MovePassRunsInCreationOrderOverTheCountAtItsStart) {
  std::vector<std::string> log;
  ProbeSprite* a = Engine().Create<ProbeSprite>("a", &log);
  ProbeSprite* b = Engine().Create<ProbeSprite>("b", &log);
  ProbeSprite* c = Engine().Create<ProbeSprite>("c", &log);
  // Drawing order is the reverse; the move pass ignores it.
  a->Z = 30;
  b->Z = 20;
  c->Z = 10;
  // The new sprite raises the count to 4 during the pass, yet the pass ends after the 3 it began
  // with. a+ stands last in creation order and gets its first move in the next pass.
  a->spawnOnMove = true;
  Engine().Move(16);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Engine().Count(), 4);
  log.clear();
  Engine().Move(16);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "a+"}));
}

TEST_F(SpriteEngineTest, RemoveAllSpritesFreesEverySprite) {
  int freed = 0;
  for (int i = 0; i < 5; ++i) Engine().Create<ProbeSprite>("s", nullptr, &freed);
  // This sprite is already queued for deletion, so RemoveAllSprites has to drop that entry too;
  // otherwise the later FreeKilledSprites would touch freed memory.
  Engine().Items(0)->Kill();
  Engine().RemoveAllSprites();
  EXPECT_EQ(freed, 5);
  EXPECT_EQ(Engine().Count(), 0);
  EXPECT_TRUE(Engine().DrawOrder().empty());
  Engine().FreeKilledSprites();  // nothing left to free twice
  EXPECT_EQ(freed, 5);
}

// A sprite whose move empties the engine.
class ClearingSprite : public TMyImageSprite {
 public:
  using TMyImageSprite::TMyImageSprite;
  void Move(int moveCount) override {
    TMyImageSprite::Move(moveCount);
    Engine().RemoveAllSprites();
  }
};

TEST_F(SpriteEngineTest, RemoveAllSpritesDuringThePassWaitsForItsEnd) {
  std::vector<std::string> log;
  int freed = 0;
  Engine().Create<ClearingSprite>();
  Engine().Create<ProbeSprite>("b", &log, &freed);
  Engine().Move(16);
  // Inside a pass removal acts like Kill: b is still moved after the clearing sprite, and it is
  // deleted later by FreeKilledSprites.
  EXPECT_EQ(log, (std::vector<std::string>{"b"}));
  EXPECT_EQ(freed, 0);
  Engine().FreeKilledSprites();
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(Engine().Count(), 0);
}

TEST_F(SpriteEngineTest, PictureLookupByNameIgnoresCaseAndReportsMissingNames) {
  AddPicture("Bomb", 32, 32);
  TMyImageSprite* s = Engine().Create<TMyImageSprite>();
  EXPECT_NE(s->LoadPicture("bomb"), nullptr);
  EXPECT_TRUE(Engine().MissingPictures().empty());
  // A name that is not found yields null and is noted in MissingPictures instead of stopping the
  // run.
  EXPECT_EQ(s->LoadPicture("no_such_picture"), nullptr);
  EXPECT_EQ(s->Picture, nullptr);
  EXPECT_EQ(Engine().MissingPictures().count("no_such_picture"), 1u);
  // Without a picture the sprite moves and draws nothing, without failing.
  s->X = s->Y = 0;
  s->Width = s->Height = 32;
  s->FrameCount = 1;
  Engine().Move(16);
  Surface screen(640, 480, 0);
  Engine().Draw(screen);
  EXPECT_EQ(screen.At(0, 0), 0u);
}

}  // namespace
}  // namespace zmx
