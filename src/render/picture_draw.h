#pragma once
// Draws a frame of a named picture of the form's picture collection.
#include <string_view>

namespace zmx {

class Surface;

// Draws frame `frame` of the picture at (x, y). A picture that is not
// loaded draws nothing.
void DrawPicture(Surface& target, std::string_view name, int frame, int x, int y);
// The same, with the picture's transparency switched off.
void DrawPictureOpaque(Surface& target, std::string_view name, int frame, int x, int y);

}  // namespace zmx
