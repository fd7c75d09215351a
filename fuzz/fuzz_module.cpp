// S3M modules: loading, then up to three seconds of playback, row by row
// as the music renderer mixes them.
#include <cstdint>
#include <vector>

#include "audio/audio_state.h"
#include "audio/mixer.h"
#include "audio/module.h"
#include "audio/player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!zmx::LoadModuleFromBytes(std::vector<uint8_t>(data, data + size))) return 0;
  int64_t frames = 0;
  for (int row = 0; row < 4096 && frames < 3 * 44100; ++row) {
    zmx::SkipMissingPatterns();
    if (zmx::OrderIndex >= zmx::OrdNum()) break;
    const int32_t n = zmx::RowFrames();
    if (n <= 0 || 2 * size_t(n) > zmx::kRenderValues) break;  // the renderer never mixes such a row
    zmx::RenderRow(0, n);
    frames += n;
  }
  return 0;
}
