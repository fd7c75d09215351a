#include "platform/texture_atlas.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace zmx {

namespace {

struct Shelf {
  int y = 0, height = 0, used = 0;  // used: texels taken from the left
  int regions = 0;                  // rectangles on it not yet freed
};

struct PageSpace {
  int width = 0, height = 0;
  bool shared = true;  // an ordinary page that takes further rectangles
  std::vector<Shelf> shelves;
  int top = 0;      // first row below the last shelf
  int regions = 0;  // rectangles reserved and not yet freed
};

struct AtlasState {
  std::mutex lock;
  uint64_t nextPage = 1;
  std::map<uint64_t, PageSpace> pages;  // ordered: older pages are filled first
  std::vector<uint64_t> released;
};

AtlasState& State() {
  static AtlasState state;
  return state;
}

// A place for w x h on the page, or false. A shelf takes rectangles no
// taller than itself and not much shorter, so that short tiles do not use
// up the rows of tall frames.
bool PlaceOnPage(PageSpace& page, int w, int h, int& x, int& y) {
  if (w > page.width || h > page.height) return false;
  for (Shelf& s : page.shelves) {
    if (h <= s.height && 2 * h >= s.height && s.used + w <= page.width) {
      x = s.used;
      y = s.y;
      s.used += w;
      ++s.regions;
      return true;
    }
  }
  if (page.top + h > page.height) return false;
  page.shelves.push_back({page.top, h, w, 1});
  x = 0;
  y = page.top;
  page.top += h;
  return true;
}

}  // namespace

AtlasRegion::~AtlasRegion() {
  AtlasState& st = State();
  std::lock_guard g(st.lock);
  auto it = st.pages.find(page_);
  if (it == st.pages.end()) return;
  PageSpace& page = it->second;
  if (--page.regions == 0) {
    st.pages.erase(it);
    st.released.push_back(page_);
    return;
  }
  // A shelf left empty takes new rectangles from its left edge again; empty
  // shelves at the bottom give their rows back to shelves of any height.
  for (Shelf& s : page.shelves)
    if (s.y == y_ && --s.regions == 0) s.used = 0;
  while (!page.shelves.empty() && page.shelves.back().regions == 0) {
    page.top = page.shelves.back().y;
    page.shelves.pop_back();
  }
}

std::shared_ptr<const AtlasRegion> ReserveAtlasRegion(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  AtlasState& st = State();
  std::lock_guard g(st.lock);
  int x = 0, y = 0;
  for (auto& [id, page] : st.pages) {
    if (page.shared && PlaceOnPage(page, width, height, x, y)) {
      ++page.regions;
      return std::make_shared<const AtlasRegion>(id, page.width, page.height, x, y, width, height);
    }
  }
  const uint64_t id = st.nextPage++;
  PageSpace& page = st.pages[id];
  page.shared = width <= kAtlasPageSize && height <= kAtlasPageSize;
  page.width = page.shared ? kAtlasPageSize : width;
  page.height = page.shared ? kAtlasPageSize : height;
  PlaceOnPage(page, width, height, x, y);
  ++page.regions;
  return std::make_shared<const AtlasRegion>(id, page.width, page.height, x, y, width, height);
}

std::vector<uint64_t> TakeReleasedAtlasPages() {
  AtlasState& st = State();
  std::lock_guard g(st.lock);
  std::vector<uint64_t> out;
  out.swap(st.released);
  return out;
}

int LiveAtlasPages() {
  AtlasState& st = State();
  std::lock_guard g(st.lock);
  return int(st.pages.size());
}

}  // namespace zmx
