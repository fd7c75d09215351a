#pragma once
// PNG files: output for previews and contact sheets, input for pictures.
#include "image.h"

namespace zmx::tools {

Bytes EncodePng(const Image& img, bool withAlpha = false);

// Reads a non-interlaced PNG of 8 bits a channel (grey, grey and alpha,
// RGB, RGBA) or of 1 to 8 bits a palette index (with its tRNS alpha).
// hasAlpha is set when some pixel is not fully opaque.
Result<Image> DecodePng(const Bytes& file);

}  // namespace zmx::tools
