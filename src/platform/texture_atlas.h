#pragma once
// Pages that many textures share: a device keeps one large texture per page
// instead of one per quad texture, so that a frame binds a page or two
// rather than a texture per quad. Every quad texture is placed on a page
// when it is made; a picture's frame is placed whole, with its tiles side
// by side as in the frame, so that a device can draw the frame in one quad.
//
// Rectangles are packed in shelves (rows of rectangles of about the same
// height). A rectangle stays reserved while its last reference lives; a
// shelf whose rectangles have all gone is used again, and a page goes, its
// id queued for the devices to drop their copies, when no rectangle on it
// is left. Pictures come and go by pack, so their shelves empty together
// and the next pack fills them: the pictures of a screen stay on few pages.
#include <cstdint>
#include <memory>
#include <vector>

namespace zmx {

// The side of an ordinary page. A rectangle larger than that gets a page of
// its own size.
inline constexpr int kAtlasPageSize = 2048;

// A reserved rectangle of a page, in texels from the page's top-left corner.
class AtlasRegion {
 public:
  AtlasRegion(uint64_t page, int pageWidth, int pageHeight, int x, int y, int width, int height)
      : page_(page), pageWidth_(pageWidth), pageHeight_(pageHeight), x_(x), y_(y), width_(width), height_(height) {}
  ~AtlasRegion();
  AtlasRegion(const AtlasRegion&) = delete;
  AtlasRegion& operator=(const AtlasRegion&) = delete;

  uint64_t Page() const { return page_; }  // unique for the run, never 0
  int PageWidth() const { return pageWidth_; }
  int PageHeight() const { return pageHeight_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  uint64_t page_;
  int pageWidth_, pageHeight_, x_, y_, width_, height_;
};

// Reserves a rectangle of width x height texels (each at least 1; smaller
// values are taken as 1).
std::shared_ptr<const AtlasRegion> ReserveAtlasRegion(int width, int height);

// Ids of pages that have gone since the last call; each device drops its
// copy of them.
std::vector<uint64_t> TakeReleasedAtlasPages();

// The pages in use now, for tests and benchmarks.
int LiveAtlasPages();

}  // namespace zmx
