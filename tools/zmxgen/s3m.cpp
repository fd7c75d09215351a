/*
 * Serialises a song into one S3M byte buffer, front to back. The header, order list and zeroed
 * pointer tables go first, then the instrument headers, the packed patterns and the sample data.
 * Offsets are known only once a block is reached, so each block starts on a 16-byte boundary and
 * its position divided by 16 is written back into the space reserved earlier.
 */
#include "s3m.h"

#include <algorithm>

namespace zmx::gen {

using tools::Bytes;
using tools::PutU16;
using tools::PutU32;

namespace {

void Align16(Bytes& b) {
  while (b.size() % 16) b.push_back(0);
}
// Overwrites two bytes, low byte first; both must already exist in the buffer.
void SetU16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
// Always appends n bytes: longer names are cut without a terminator, shorter ones padded with
// zeros.
void PutName(Bytes& b, const std::string& s, size_t n) {
  for (size_t i = 0; i < n; ++i) b.push_back(i < s.size() ? uint8_t(s[i]) : 0);
}

Bytes PackPattern(const S3mPattern& p) {
  Bytes b = {0, 0};
  for (const auto& row : p.rows) {
    for (size_t c = 0; c < row.size() && c < 32; ++c) {
      const S3mEvent& e = row[c];
      // Every event that passes sets at least one flag below, so its first byte is never 0, which
      // would end the row. A param without an effect is dropped.
      if (e.empty()) continue;
      uint8_t w = uint8_t(c);
      if (e.note != 255 || e.instrument) w |= 32;
      if (e.volume >= 0) w |= 64;
      if (e.effect) w |= 128;
      b.push_back(w);
      if (w & 32) {
        b.push_back(uint8_t(e.note));
        b.push_back(uint8_t(e.instrument));
      }
      if (w & 64) b.push_back(uint8_t(std::clamp(e.volume, 0, 64)));
      if (w & 128) {
        b.push_back(uint8_t(e.effect));
        b.push_back(uint8_t(e.param));
      }
    }
    b.push_back(0);
  }
  // The length counts its own two bytes: 64 empty rows give 66.
  SetU16(b, 0, uint32_t(b.size()));
  return b;
}

}  // namespace

Bytes WriteS3m(const S3mSong& s) {
  Bytes b;
  PutName(b, s.title, 28);
  b.push_back(0x1A);
  b.push_back(16);  // S3M module
  PutU16(b, 0);
  size_t ordNum = s.order.size() + 1;  // the list ends with 255
  // Keeps the list even: 3 orders give 4 entries, 4 orders give 6, the last two being 255.
  if (ordNum % 2) ++ordNum;
  PutU16(b, uint32_t(ordNum));
  PutU16(b, uint32_t(s.samples.size()));
  PutU16(b, uint32_t(s.patterns.size()));
  PutU16(b, 0);       // flags
  PutU16(b, 0x1320);  // tracker version
  PutU16(b, 2);       // unsigned samples
  tools::PutText(b, "SCRM");
  b.push_back(64);                    // global volume
  b.push_back(uint8_t(s.speed));
  b.push_back(uint8_t(s.tempo));
  b.push_back(0x80 | 48);             // stereo, master volume
  b.push_back(16);                    // click removal channels
  b.push_back(0);                     // no panning table
  b.resize(0x40, 0);
  for (int c = 0; c < 32; ++c) b.push_back(c < int(s.channelPan.size()) ? uint8_t(s.channelPan[size_t(c)]) : 255);
  for (int o : s.order) b.push_back(uint8_t(o));
  while (b.size() < 0x60 + ordNum) b.push_back(255);
  size_t insPtrs = b.size();
  b.resize(b.size() + 2 * s.samples.size(), 0);
  size_t patPtrs = b.size();
  b.resize(b.size() + 2 * s.patterns.size(), 0);

  std::vector<size_t> insAt;
  for (size_t i = 0; i < s.samples.size(); ++i) {
    Align16(b);
    insAt.push_back(b.size());
    SetU16(b, insPtrs + 2 * i, uint32_t(b.size() / 16));
    const S3mSample& smp = s.samples[i];
    b.push_back(1);
    PutName(b, smp.name, 12);
    b.insert(b.end(), {0, 0, 0});  // sample parapointer, filled in below
    // Length and loop points count samples, not bytes.
    PutU32(b, uint32_t(smp.data.size()));
    PutU32(b, uint32_t(smp.loopBegin < 0 ? 0 : smp.loopBegin));
    PutU32(b, uint32_t(smp.loopBegin < 0 ? 0 : smp.data.size()));
    b.push_back(uint8_t(smp.volume));
    b.push_back(0);
    b.push_back(0);
    b.push_back(uint8_t((smp.loopBegin >= 0 ? 1 : 0) | 4));  // looped, 16-bit
    PutU32(b, uint32_t(smp.c2spd));
    b.resize(b.size() + 12, 0);
    PutName(b, smp.name, 28);
    tools::PutText(b, "SCRS");
  }
  for (size_t k = 0; k < s.patterns.size(); ++k) {
    Align16(b);
    SetU16(b, patPtrs + 2 * k, uint32_t(b.size() / 16));
    Bytes p = PackPattern(s.patterns[k]);
    b.insert(b.end(), p.begin(), p.end());
  }
  for (size_t i = 0; i < s.samples.size(); ++i) {
    Align16(b);
    size_t para = b.size() / 16;
    // The 24-bit pointer stores its high byte first, then the low word: offset 0x123450 becomes 01
    // 45 23.
    b[insAt[i] + 0x0D] = uint8_t(para >> 16);
    SetU16(b, insAt[i] + 0x0E, uint32_t(para & 0xFFFF));
    // Shifts signed to unsigned: -32768 becomes 0, and silence 32768.
    for (int16_t v : s.samples[i].data) PutU16(b, uint16_t(int32_t(v) + 32768));
  }
  return b;
}

}  // namespace zmx::gen
