#pragma once
// PNG output (8-bit RGB or RGBA, no interlace) for previews and contact sheets.
#include "image.h"

namespace zmx::tools {

Bytes EncodePng(const Image& img, bool withAlpha = false);

}  // namespace zmx::tools
