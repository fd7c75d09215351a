#pragma once
// The sprite engine and the base class of every game sprite.
//
// The engine owns its sprites. A sprite is created with `new` through
// TSpriteEngine::Create (its constructor enters it into the engine as the
// last child) and ends only through Kill (freed by FreeKilledSprites after
// the move pass) or RemoveAllSprites. Nothing else deletes a sprite.
//
// Two lists are kept: the children in creation order (the move pass walks
// them) and the drawing list sorted by Z, low first (the draw pass walks
// it). A sprite entering the drawing list, on creation or when its Z
// changes, goes before the first sprite whose Z is greater or equal, so of
// two sprites with equal Z the one placed last is drawn beneath.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zmx {

class Surface;
class TPictureCollectionItem;
class TSpriteEngine;
class TMyImageSprite;

// The drawing-order key of a sprite. Reads as a plain integer; assigning a
// different value re-sorts the sprite in its engine's drawing list at once.
class SpriteZ {
 public:
  explicit SpriteZ(TMyImageSprite& owner) : owner_(owner) {}
  SpriteZ(const SpriteZ&) = delete;
  operator int32_t() const { return value_; }
  SpriteZ& operator=(int32_t v);
  SpriteZ& operator=(const SpriteZ& other) { return *this = int32_t(other); }

 private:
  friend class TSpriteEngine;
  TMyImageSprite& owner_;
  int32_t value_ = 0;
};

class TMyImageSprite {
 public:
  // Enters the sprite into the engine as its last child: visible, Z 0,
  // at (-1000, -1000), every other field cleared.
  explicit TMyImageSprite(TSpriteEngine& engine);
  TMyImageSprite(const TMyImageSprite&) = delete;
  TMyImageSprite& operator=(const TMyImageSprite&) = delete;

  // The animation step; every subclass runs it first in its own Move.
  virtual void Move(int moveCount);
  // Draws the current frame centred in the sprite's box.
  virtual void Draw(Surface& target);
  // Draws the given frame of the picture centred in the sprite's box;
  // a frame outside the picture draws nothing.
  void DrawFrame(Surface& target, int32_t frame);

  // Marks the sprite dead; the first call queues it for FreeKilledSprites,
  // later calls do nothing. A killed sprite stays readable until freed.
  void Kill();
  bool IsDead() const { return dead_; }
  TSpriteEngine& Engine() const { return engine_; }

  // Looks a picture up by name in the form's picture collection and makes
  // it the sprite's picture (nullptr when missing; see FindPicture).
  TPictureCollectionItem* LoadPicture(std::string_view name);
  // Number of frames of the current picture (0 without a picture).
  int32_t PictureFrames() const;
  // The frame drawn now: Trunc(FramePos) + FirstFrame.
  int32_t CurrentFrame() const;

  double X = -1000.0;
  double Y = -1000.0;
  SpriteZ Z{*this};
  int32_t Width = 0;
  int32_t Height = 0;
  bool Visible = true;
  TPictureCollectionItem* Picture = nullptr;
  int32_t FirstFrame = 0;
  int32_t FrameCount = 0;
  double FramePos = 0.0;
  double FrameRate = 0.0;
  bool Looped = false;
  double Col = 0.0;
  double Row = 0.0;
  // Rows further down the 3D presentation draws the sprite than the flat
  // one does. Drawing alone reads it: play and its checksums never do.
  int32_t QuadShiftY = 0;

 protected:
  friend class TSpriteEngine;
  virtual ~TMyImageSprite() = default;

 private:
  TSpriteEngine& engine_;
  bool dead_ = false;
};

class TSpriteEngine {
 public:
  TSpriteEngine() = default;
  ~TSpriteEngine();
  TSpriteEngine(const TSpriteEngine&) = delete;
  TSpriteEngine& operator=(const TSpriteEngine&) = delete;

  // Creates a sprite of class T owned by this engine.
  template <class T, class... Args>
  T* Create(Args&&... args) {
    return new T(*this, std::forward<Args>(args)...);
  }

  // One move pass: every sprite in creation order, over the number of
  // sprites present when the pass starts.
  void Move(int moveCount);
  // Draws every visible sprite whose box meets the target, in Z order.
  void Draw(Surface& target);
  // Frees the sprites killed since the last call.
  void FreeKilledSprites();
  // Frees every sprite at once. Called from inside a move pass it kills
  // them all instead, and FreeKilledSprites frees them after the pass.
  void RemoveAllSprites();

  int Count() const { return int(children_.size()); }
  // The i-th sprite in creation order.
  TMyImageSprite* Items(int i) const { return children_[size_t(i)]; }
  // The drawing list, low Z first.
  const std::vector<TMyImageSprite*>& DrawOrder() const { return drawList_; }
  int KilledCount() const { return int(killed_.size()); }

  // Finds a picture of MainForm's picture collection by name (any letter
  // case). A missing name is the error "Image '<name>' not found": it is
  // written to stderr the first time that name is asked for, and nullptr
  // is returned, so the sprite keeps no picture and draws nothing.
  TPictureCollectionItem* FindPicture(std::string_view name);
  const std::set<std::string, std::less<>>& MissingPictures() const { return missing_; }

 private:
  friend class TMyImageSprite;
  friend class SpriteZ;
  void Add(TMyImageSprite* sprite);
  void InsertSorted(TMyImageSprite* sprite);
  void RemoveFromDrawList(TMyImageSprite* sprite);
  void Killed(TMyImageSprite* sprite) { killed_.push_back(sprite); }

  std::vector<TMyImageSprite*> children_;  // creation order; owning
  std::vector<TMyImageSprite*> drawList_;  // sorted by Z
  std::vector<TMyImageSprite*> killed_;
  std::set<std::string, std::less<>> missing_;
  int movePasses_ = 0;  // >0 while a move pass runs
};

}  // namespace zmx
