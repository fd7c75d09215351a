/*
 * Cuts pictures into numbered frames, draws them, and keeps the pictures in a list searched by
 * name. Draw gets its rectangle from FrameRect and passes it to DrawRect, which chooses a keyed or
 * plain blit. Find relies on the linear search in IndexOf.
 */
#include "platform/picture_collection.h"

namespace zmx {

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Folds ASCII letters only; other bytes must match exactly.
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

int TPictureCollectionItem::Columns() const {
  const int fw = FrameWidth();
  // Whole frames only: width 100 with 32-pixel frames gives 3; a zero frame width gives 0 instead
  // of dividing by zero.
  return fw > 0 ? Picture.Width() / fw : 0;
}

int TPictureCollectionItem::Rows() const {
  const int fh = FrameHeight();
  return fh > 0 ? Picture.Height() / fh : 0;
}

std::optional<Rect> TPictureCollectionItem::FrameRect(int frame) const {
  const int columns = Columns();
  if (frame < 0 || frame >= PatternCount() || columns <= 0) return std::nullopt;
  // With 3 columns of 32x32 frames, frame 4 starts at (32, 32).
  return Rect{(frame % columns) * FrameWidth(), (frame / columns) * FrameHeight(), FrameWidth(),
              FrameHeight()};
}

void TPictureCollectionItem::Draw(Surface& target, int x, int y, int frame) const {
  if (auto r = FrameRect(frame)) DrawRect(target, *r, x, y);
}

void TPictureCollectionItem::DrawRect(Surface& target, Rect from, int x, int y) const {
  if (Transparent) target.BlitKeyed(Picture, from, x, y, TransparentColor);
  else target.Blit(Picture, from, x, y);
}

TPictureCollectionItem& TPictureCollection::Add() {
  // Separate allocations keep returned references valid while the vector grows, until that item is
  // deleted.
  items_.push_back(std::make_unique<TPictureCollectionItem>());
  return *items_.back();
}

int TPictureCollection::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameTextIgnoringCase(items_[i]->Name, name)) return int(i);
  return -1;
}

TPictureCollectionItem* TPictureCollection::Find(std::string_view name) {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : items_[size_t(i)].get();
}

void TPictureCollection::Delete(int index) {
  if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

}  // namespace zmx
