/*
 * Turns a plain description of a song, held as samples, cells, patterns and orders, into the bytes
 * of an S3M file. A test fills in an S3mModule and calls Build, which lays out header, order list,
 * pointer tables, instrument headers, packed patterns and sample data in that order. Pointers are
 * stored as byte offsets divided by 16, so each block they refer to starts on a 16-byte boundary.
 * The two functions at the end make ready-to-use samples.
 */
#pragma once
// Builds small S3M modules in memory for the audio tests.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zmx::test {

// Octave goes in the high four bits and semitone in the low four, so NoteOf(4, 0) is 64; a
// semitone above 15 would spill into the octave.
inline int NoteOf(int octave, int semitone) { return octave * 16 + semitone; }

struct S3mSample {
  int type = 1;
  bool is16 = false;
  bool looped = false;
  int loopBegin = 0;
  int loopEnd = 0;
  int volume = 64;
  int c2spd = 8363;
  std::vector<int> data;  // unsigned sample values (0..255 or 0..65535)
  int length = -1;        // stored length; -1: data.size()
};

struct S3mCell {
  int channel = 0;
  int note = -1;  // -1: no note/instrument pair; 255 with ins: instrument only
  int ins = 0;
  int vol = -1;   // -1: no volume byte
  int effect = 0; // 0: no effect bytes
  int param = 0;
};

struct S3mModule {
  int speed = 6;
  int tempo = 125;
  uint16_t flags = 0;
  uint16_t cwtv = 0x1320;
  std::array<uint8_t, 32> settings;
  std::vector<int> orders{0};
  std::vector<S3mSample> samples;
  // patterns[k][row] = cells of that row (rows past the vector are empty)
  std::vector<std::vector<std::vector<S3mCell>>> patterns{{}};

  S3mModule() {
    settings.fill(255);
    settings[0] = 0;  // left
    settings[1] = 8;  // right
  }

  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> m(96, 0);
    // Works by index, not by pointer, so it stays valid while m grows; both bytes must already
    // exist.
    auto put16 = [&](size_t at, uint32_t v) {
      m[at] = static_cast<uint8_t>(v & 0xFF);
      m[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    };
    const std::string name = "test module";
    std::copy(name.begin(), name.end(), m.begin());
    m[0x1C] = 0x1A;
    m[0x1D] = 16;
    put16(0x20, static_cast<uint32_t>(orders.size()));
    put16(0x22, static_cast<uint32_t>(samples.size()));
    put16(0x24, static_cast<uint32_t>(patterns.size()));
    put16(0x26, flags);
    put16(0x28, cwtv);
    put16(0x2A, 2);
    m[0x2C] = 'S'; m[0x2D] = 'C'; m[0x2E] = 'R'; m[0x2F] = 'M';
    m[0x30] = 64;
    m[0x31] = static_cast<uint8_t>(speed);
    m[0x32] = static_cast<uint8_t>(tempo);
    m[0x33] = 0xB0;
    for (int c = 0; c < 32; ++c) m[0x40 + c] = settings[c];
    for (int o : orders) m.push_back(static_cast<uint8_t>(o));
    const size_t insTable = m.size();
    // Reserves both pointer tables as zeros, because the offsets are known only once each block is
    // placed.
    m.resize(m.size() + 2 * samples.size() + 2 * patterns.size());
    const size_t patTable = insTable + 2 * samples.size();
    // Rounds up to a multiple of 16: with one order, sample and pattern the tables end at 101, so
    // the first instrument starts at 112 and its pointer is 7.
    auto align = [&] { m.resize((m.size() + 15) / 16 * 16, 0); };

    std::vector<size_t> insAt;
    for (size_t i = 0; i < samples.size(); ++i) {
      align();
      insAt.push_back(m.size());
      put16(insTable + 2 * i, static_cast<uint32_t>(m.size() / 16));
      m.resize(m.size() + 80, 0);
    }
    for (size_t k = 0; k < patterns.size(); ++k) {
      align();
      const size_t at = m.size();
      put16(patTable + 2 * k, static_cast<uint32_t>(at / 16));
      // Two bytes held for the packed length, filled in after the rows; that length counts these
      // two bytes, so an empty pattern stores 66.
      m.resize(at + 2, 0);
      for (int row = 0; row < 64; ++row) {
        if (static_cast<size_t>(row) < patterns[k].size()) {
          for (const S3mCell& c : patterns[k][static_cast<size_t>(row)]) {
            // The low five bits hold the channel and the top three say which fields follow: effect
            // 19 alone on channel 1 packs as 129, 19, 0.
            uint8_t what = static_cast<uint8_t>(c.channel & 31);
            if (c.note >= 0) what |= 32;
            if (c.vol >= 0) what |= 64;
            if (c.effect > 0) what |= 128;
            m.push_back(what);
            if (c.note >= 0) {
              m.push_back(static_cast<uint8_t>(c.note));
              m.push_back(static_cast<uint8_t>(c.ins));
            }
            if (c.vol >= 0) m.push_back(static_cast<uint8_t>(c.vol));
            if (c.effect > 0) {
              m.push_back(static_cast<uint8_t>(c.effect));
              m.push_back(static_cast<uint8_t>(c.param));
            }
          }
        }
        // A zero byte ends the row, and empty rows need it too, so that 64 rows are always
        // present.
        m.push_back(0);
      }
      put16(at, static_cast<uint32_t>(m.size() - at));
    }
    for (size_t i = 0; i < samples.size(); ++i) {
      const S3mSample& s = samples[i];
      align();
      const size_t data = m.size();
      for (int v : s.data) {
        m.push_back(static_cast<uint8_t>(v & 0xFF));
        if (s.is16) m.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
      }
      // Taken only after the sample bytes are appended, since growing m may move its storage.
      uint8_t* h = &m[insAt[i]];
      h[0] = static_cast<uint8_t>(s.type);
      // The 24-bit pointer is stored high byte first, then low, then middle: 0x012345 becomes 01
      // 45 23.
      h[0x0D] = static_cast<uint8_t>((data / 16) >> 16);
      h[0x0E] = static_cast<uint8_t>((data / 16) & 0xFF);
      h[0x0F] = static_cast<uint8_t>(((data / 16) >> 8) & 0xFF);
      // Counts sample values, not bytes, so 16-bit data is twice as long; an explicit length, even
      // 0, replaces the real one in the header only.
      const int length = s.length >= 0 ? s.length : static_cast<int>(s.data.size());
      h[0x10] = static_cast<uint8_t>(length & 0xFF);
      h[0x11] = static_cast<uint8_t>((length >> 8) & 0xFF);
      h[0x14] = static_cast<uint8_t>(s.loopBegin & 0xFF);
      h[0x15] = static_cast<uint8_t>((s.loopBegin >> 8) & 0xFF);
      h[0x18] = static_cast<uint8_t>(s.loopEnd & 0xFF);
      h[0x19] = static_cast<uint8_t>((s.loopEnd >> 8) & 0xFF);
      h[0x1C] = static_cast<uint8_t>(s.volume);
      h[0x1F] = static_cast<uint8_t>((s.looped ? 1 : 0) | (s.is16 ? 4 : 0));
      h[0x20] = static_cast<uint8_t>(s.c2spd & 0xFF);
      h[0x21] = static_cast<uint8_t>((s.c2spd >> 8) & 0xFF);
      h[0x4C] = 'S'; h[0x4D] = 'C'; h[0x4E] = 'R'; h[0x4F] = 'S';
    }
    align();
    return m;
  }
};

// A looped square wave: `period` frames, amplitude +-a around the centre.
inline S3mSample SquareSample(int period = 32, int cycles = 8, int a = 100) {
  S3mSample s;
  // With the defaults this gives 16 values of 228, then 16 of 28, eight times over; a must stay
  // within 127 to fit a byte.
  for (int k = 0; k < period * cycles; ++k) s.data.push_back(k % period < period / 2 ? 128 + a : 128 - a);
  s.looped = true;
  s.loopBegin = 0;
  // One past the last value, so the loop holds whole cycles and wraps without breaking the wave.
  s.loopEnd = period * cycles;
  return s;
}

// A constant 8-bit sample (unlooped unless asked).
inline S3mSample FlatSample(int value, int length, bool looped = false) {
  S3mSample s;
  s.data.assign(static_cast<size_t>(length), value);
  s.looped = looped;
  s.loopEnd = looped ? length : 0;
  return s;
}

}  // namespace zmx::test
