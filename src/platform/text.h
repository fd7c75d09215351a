#pragma once
// Plain text on a surface with a small built-in bitmap font: the frame rate
// and the version line.
#include <string_view>

#include "platform/surface.h"

namespace zmx {

// `size` is the nominal point size: 8 draws glyphs 5 x 7, larger sizes
// scale them up by whole pixels. No background is drawn.
void TextOut(Surface& s, int x, int y, std::string_view text, uint32_t color, int size);
int TextWidth(std::string_view text, int size);

}  // namespace zmx
