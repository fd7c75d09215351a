/*
 * Builds 16-bit PCM wave files and reads the format and length of existing ones. The writer puts a
 * fixed 44-byte header before the samples. The reader walks the chunks and stops at the first data
 * chunk, which must follow an accepted format chunk.
 */
#include "wav.h"

#include <cstring>

namespace zmx::tools {

Bytes EncodeWav16(const std::vector<int16_t>& s, int rate, int channels) {
  Bytes b;
  uint32_t data = uint32_t(s.size() * 2);
  PutText(b, "RIFF");
  // Counts what follows this field: the 44 header bytes less the first 8, plus the samples.
  PutU32(b, 36 + data);
  PutText(b, "WAVEfmt ");
  PutU32(b, 16);
  PutU16(b, 1);
  PutU16(b, uint32_t(channels));
  PutU32(b, uint32_t(rate));
  PutU32(b, uint32_t(rate * channels * 2));
  PutU16(b, uint32_t(channels * 2));
  PutU16(b, 16);
  PutText(b, "data");
  PutU32(b, data);
  for (int16_t v : s) PutU16(b, uint16_t(v));
  return b;
}

Result<WavInfo> InspectWav(const Bytes& f) {
  using R = Result<WavInfo>;
  if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) || std::memcmp(f.data() + 8, "WAVE", 4)) {
    return R::Fail("not a RIFF/WAVE file");
  }
  WavInfo w;
  bool fmt = false;
  size_t at = 12;
  while (at + 8 <= f.size()) {
    uint32_t len = GetU32(&f[at + 4]);
    if (len > f.size() - at - 8) return R::Fail("wave chunk runs past the end of the file");
    const uint8_t* c = &f[at + 8];
    if (!std::memcmp(&f[at], "fmt ", 4)) {
      if (len < 16) return R::Fail("wave format chunk too short");
      if (GetU16(c) != 1) return R::Fail("wave data is not uncompressed PCM");
      w.channels = int(GetU16(c + 2));
      w.rate = int(GetU32(c + 4));
      w.bits = int(GetU16(c + 14));
      if (w.channels < 1 || w.channels > 2 || (w.bits != 8 && w.bits != 16) || w.rate < 4000 || w.rate > 96000) {
        return R::Fail("wave format outside mono/stereo, 8/16 bits, 4-96 kHz");
      }
      fmt = true;
    } else if (!std::memcmp(&f[at], "data", 4)) {
      if (!fmt) return R::Fail("wave data before its format chunk");
      // The format check keeps the divisor at 1 or more. 16-bit stereo has 4 bytes a frame, so 400
      // bytes give 100 frames.
      w.frames = len / size_t(w.channels * w.bits / 8);
      return w;
    }
    // Chunks start on even offsets, so an odd length is followed by one fill byte.
    at += 8 + len + (len & 1);
  }
  return R::Fail("wave file without data chunk");
}

}  // namespace zmx::tools
