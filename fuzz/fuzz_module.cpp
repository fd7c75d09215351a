// S3M modules: loading, then a few rows of playback.
#include <cstdint>
#include <vector>

#include "audio/mixer.h"
#include "audio/module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (zmx::LoadModuleFromBytes(std::vector<uint8_t>(data, data + size)))
    for (int row = 0; row < 16; ++row) zmx::RenderRow(0, 64);
  return 0;
}
