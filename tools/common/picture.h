#pragma once
// Picture entries of resource.dat: a bitmap file whose pixels are 16-bit
// colour values (red bits 10-14, green 5-9, blue 0-4), either 2 bytes a pixel
// or 3 bytes (colour value plus an alpha byte), no row padding, bottom row
// first, and 2 bytes after the pixels that the size field counts.
#include <array>
#include <cstdint>

#include "image.h"

namespace zmx::tools {

enum class PictureForm { Colour16 = 16, Colour16Alpha = 24 };

// 5-bit channel value -> 8-bit, Round(v * 8.23).
extern const std::array<uint8_t, 32> kChannelScale;

// Nearest 5-bit value for an 8-bit channel (exact inverse of kChannelScale
// on its 32 values).
int To5Bit(int v8);
uint16_t PackColour(uint32_t argb);

// Fails when the width is not a multiple of 4 or the size is out of range.
Result<Bytes> EncodeArchivePicture(const Image& img, PictureForm form);

struct DecodedPicture {
  Image image;  // colours scaled to 8 bits; alpha from the entry (255 for 16-bit)
  PictureForm form = PictureForm::Colour16;
};
// Checks the headers and the sizes and decodes every pixel.
Result<DecodedPicture> DecodeArchivePicture(const Bytes& entry);

}  // namespace zmx::tools
