#pragma once
// Draws a frame of a named picture of the form's picture collection.
#include <string>
#include <string_view>
#include <vector>

namespace zmx {

class Surface;

// One picture draw, as recorded for inspection.
struct DrawRecord {
  std::string name;
  int frame, x, y;
  bool operator==(const DrawRecord&) const = default;
};
// While set, every DrawPicture call is appended here as well (a loaded
// picture or not); tests and replays read it.
extern std::vector<DrawRecord>* DrawLog;

// Draws frame `frame` of the picture at (x, y). A picture that is not
// loaded draws nothing.
void DrawPicture(Surface& target, std::string_view name, int frame, int x, int y);
// The same, with the picture's transparency switched off.
void DrawPictureOpaque(Surface& target, std::string_view name, int frame, int x, int y);

}  // namespace zmx
