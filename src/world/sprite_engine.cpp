#include "world/sprite_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/main_form.h"
#include "app/settings.h"
#include "platform/picture_collection.h"
#include "platform/surface.h"
#include "render/presentation.h"

namespace zmx {

namespace {

// Trunc of a pixel position, kept inside a range where the box arithmetic
// cannot overflow; anything that far out is off the screen either way.
int32_t TruncPixel(double v) {
  if (!(v > -1.0e8)) return -100000000;  // also NaN
  if (v > 1.0e8) return 100000000;
  return int32_t(std::trunc(v));
}

}  // namespace

// ---- SpriteZ ----

SpriteZ& SpriteZ::operator=(int32_t v) {
  if (v == value_) return *this;
  TSpriteEngine& engine = owner_.Engine();
  engine.RemoveFromDrawList(&owner_);
  value_ = v;
  engine.InsertSorted(&owner_);
  return *this;
}

// ---- TMyImageSprite ----

TMyImageSprite::TMyImageSprite(TSpriteEngine& engine) : engine_(engine) { engine.Add(this); }

void TMyImageSprite::Move(int moveCount) {
  FramePos += FrameRate * moveCount;
  if (Looped) {
    if (FrameCount <= 0) {
      FramePos = 0.0;
    } else {
      FramePos -= std::trunc(FramePos / FrameCount) * FrameCount;
      if (FramePos < 0.0) FramePos += FrameCount;
    }
  } else {
    // Either end stops the animation; one that stops past its last frame
    // keeps FrameCount - 1 even when that is -1 (no frames: nothing drawn).
    if (FramePos >= FrameCount) {
      FramePos = FrameCount - 1;
      FrameRate = 0.0;
    } else if (FramePos < 0.0) {
      FramePos = 0.0;
      FrameRate = 0.0;
    }
  }
}

int32_t TMyImageSprite::CurrentFrame() const {
  // FramePos stays within the frame range through Move; a value set from
  // outside is clamped only so the conversion is defined.
  const double p = std::clamp(FramePos, -1.0e9, 1.0e9);
  return int32_t(std::trunc(p)) + FirstFrame;
}

int32_t TMyImageSprite::PictureFrames() const { return Picture ? Picture->PatternCount() : 0; }

void TMyImageSprite::Draw(Surface& target) { DrawFrame(target, CurrentFrame()); }

void TMyImageSprite::DrawFrame(Surface& target, int32_t frame) {
  if (!Picture) return;
  if (frame < 0 || frame >= Picture->PatternCount()) return;
  const int32_t left = TruncPixel(X) + (Width - Picture->FrameWidth()) / 2;
  const int32_t top = TruncPixel(Y) + (Height - Picture->FrameHeight()) / 2;
  if (mode3dEnabled) {
    // The quad batch draws it later in the frame; it knows pictures by
    // their number in the collection.
    if (!MainForm) return;
    const TPictureCollection& pictures = MainForm->ImageList;
    for (int i = 0; i < pictures.Count(); ++i) {
      if (&pictures[i] == Picture) {
        AddPictureQuads(i, frame, left, top + QuadShiftY);
        return;
      }
    }
    return;
  }
  Picture->Draw(target, left, top, frame);
}

void TMyImageSprite::Kill() {
  if (dead_) return;
  dead_ = true;
  engine_.Killed(this);
}

TPictureCollectionItem* TMyImageSprite::LoadPicture(std::string_view name) {
  Picture = engine_.FindPicture(name);
  return Picture;
}

// ---- TSpriteEngine ----

TSpriteEngine::~TSpriteEngine() {
  for (TMyImageSprite* s : children_) delete s;
}

void TSpriteEngine::Add(TMyImageSprite* sprite) {
  children_.push_back(sprite);
  InsertSorted(sprite);
}

void TSpriteEngine::InsertSorted(TMyImageSprite* sprite) {
  const int32_t z = sprite->Z;
  auto at = std::lower_bound(drawList_.begin(), drawList_.end(), z,
                             [](const TMyImageSprite* s, int32_t key) { return int32_t(s->Z) < key; });
  drawList_.insert(at, sprite);
}

void TSpriteEngine::RemoveFromDrawList(TMyImageSprite* sprite) {
  // The sprite lies among those of its Z; search only that run.
  const int32_t z = sprite->Z;
  auto first = std::lower_bound(drawList_.begin(), drawList_.end(), z,
                                [](const TMyImageSprite* s, int32_t key) { return int32_t(s->Z) < key; });
  auto it = std::find(first, drawList_.end(), sprite);
  if (it != drawList_.end()) drawList_.erase(it);
}

void TSpriteEngine::Move(int moveCount) {
  ++movePasses_;
  // Sprites created during the pass are appended behind `count` and wait
  // for the next pass; killed sprites stay in place until freed.
  const size_t count = children_.size();
  for (size_t i = 0; i < count && i < children_.size(); ++i) children_[i]->Move(moveCount);
  --movePasses_;
}

void TSpriteEngine::Draw(Surface& target) {
  const int32_t w = target.Width(), h = target.Height();
  for (TMyImageSprite* s : drawList_) {
    if (!s->Visible) continue;
    const int32_t left = TruncPixel(s->X), top = TruncPixel(s->Y);
    // A box meets the screen when the two overlap; a box of no height
    // (the menu pointer's) still counts when its edge lies inside.
    if (left < w && left + s->Width > 0 && top < h && top + s->Height > 0) s->Draw(target);
  }
}

void TSpriteEngine::FreeKilledSprites() {
  if (killed_.empty() || movePasses_ > 0) return;
  std::vector<TMyImageSprite*> doomed;
  doomed.swap(killed_);
  auto isDead = [](const TMyImageSprite* s) { return s->IsDead(); };
  children_.erase(std::remove_if(children_.begin(), children_.end(), isDead), children_.end());
  drawList_.erase(std::remove_if(drawList_.begin(), drawList_.end(), isDead), drawList_.end());
  for (TMyImageSprite* s : doomed) delete s;
}

void TSpriteEngine::RemoveAllSprites() {
  if (movePasses_ > 0) {
    for (TMyImageSprite* s : children_) s->Kill();
    return;
  }
  std::vector<TMyImageSprite*> all;
  all.swap(children_);
  drawList_.clear();
  killed_.clear();
  for (TMyImageSprite* s : all) delete s;
}

TPictureCollectionItem* TSpriteEngine::FindPicture(std::string_view name) {
  TPictureCollectionItem* item = MainForm ? MainForm->ImageList.Find(name) : nullptr;
  if (!item && missing_.find(name) == missing_.end()) {
    missing_.emplace(name);
    std::fprintf(stderr, "Image '%.*s' not found\n", int(name.size()), name.data());
  }
  return item;
}

}  // namespace zmx
