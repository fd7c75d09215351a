#pragma once
// The picture collection: named pictures, each cut into frames of
// PatternWidth x PatternHeight laid over it from the top-left corner and
// numbered row by row. Lookup by name ignores letter case.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/surface.h"

namespace zmx {

class TPictureCollectionItem {
 public:
  std::string Name;
  Surface Picture;
  bool Transparent = true;
  uint32_t TransparentColor = 0;  // 0x00RRGGBB; black until set
  int PatternWidth = 0;           // 0: the picture's width
  int PatternHeight = 0;          // 0: the picture's height
  bool SystemMemory = false;

  int Width() const { return Picture.Width(); }
  int Height() const { return Picture.Height(); }
  int FrameWidth() const { return PatternWidth > 0 ? PatternWidth : Picture.Width(); }
  int FrameHeight() const { return PatternHeight > 0 ? PatternHeight : Picture.Height(); }
  int Columns() const;
  int Rows() const;
  int PatternCount() const { return Columns() * Rows(); }
  // The rectangle of a frame inside the picture; nullopt outside 0..count-1.
  std::optional<Rect> FrameRect(int frame) const;

  // Draws one frame with its top-left corner at (x, y), keyed by the
  // transparent colour when Transparent. A frame number outside the
  // picture draws nothing.
  void Draw(Surface& target, int x, int y, int frame) const;
  // Draws the part `from` of the picture (not a frame) at (x, y).
  void DrawRect(Surface& target, Rect from, int x, int y) const;
};

class TPictureCollection {
 public:
  TPictureCollectionItem& Add();
  int Count() const { return int(items_.size()); }
  TPictureCollectionItem& operator[](int i) { return *items_[size_t(i)]; }
  const TPictureCollectionItem& operator[](int i) const { return *items_[size_t(i)]; }
  // Index of the first picture with that name (any letter case), or -1.
  int IndexOf(std::string_view name) const;
  TPictureCollectionItem* Find(std::string_view name);
  void Delete(int index);
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TPictureCollectionItem>> items_;
};

bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace zmx
