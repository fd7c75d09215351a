#pragma once
// PCM wave files.
#include <cstdint>
#include <vector>

#include "bytes.h"

namespace zmx::tools {

Bytes EncodeWav16(const std::vector<int16_t>& samples, int rate, int channels = 1);

struct WavInfo {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  size_t frames = 0;
};
// Checks a RIFF/WAVE file holding uncompressed PCM.
Result<WavInfo> InspectWav(const Bytes& file);

}  // namespace zmx::tools
