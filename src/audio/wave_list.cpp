/*
 * Turns the bytes of a wave file into stereo frames at the device rate and plays them as copies on
 * a sound device. Add parses a sound once and keeps the frames behind a shared pointer, from which
 * Play has device copies made as they are needed. The copy numbers held by an item mean something
 * only within one device generation, so Play compares generations before it uses them.
 */
#include "audio/wave_list.h"

#include <algorithm>
#include <cmath>

#include "app/settings.h"

namespace zmx {

namespace {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Longest sound the list takes: a minute at the device rate.
constexpr size_t kMaxWaveFrames = size_t{60} * kSoundRate;

}  // namespace

std::optional<PcmWave> ParseWave(const std::vector<uint8_t>& b) {
  if (b.size() < 12 || std::string_view(reinterpret_cast<const char*>(b.data()), 4) != "RIFF" ||
      std::string_view(reinterpret_cast<const char*>(b.data() + 8), 4) != "WAVE")
    return std::nullopt;
  int channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string_view id(reinterpret_cast<const char*>(b.data() + at), 4);
    const size_t size = Le32(b.data() + at + 4);
    const size_t body = at + 8;
    // The size is read from the file and may exceed the bytes left. The loop condition guarantees
    // body <= b.size(), so the subtraction cannot wrap.
    const size_t held = std::min(size, b.size() - body);
    if (id == "fmt ") {
      if (held < 16 || Le16(b.data() + body) != 1) return std::nullopt;  // PCM only
      channels = Le16(b.data() + body + 2);
      rate = Le32(b.data() + body + 4);
      bits = Le16(b.data() + body + 14);
    } else if (id == "data") {
      data = b.data() + body;
      dataSize = held;  // a short data chunk keeps what is there
    }
    if (size > b.size() - body) break;
    // Chunks start at even offsets: a body of 5 bytes is followed by one pad byte, so the walk
    // moves on by 6.
    at = body + size + (size & 1);
  }
  if (!data || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate == 0 || rate > 384000)
    return std::nullopt;

  const size_t width = static_cast<size_t>(bits / 8) * static_cast<size_t>(channels);
  const size_t frames = dataSize / width;
  auto sampleAt = [&](size_t frame, int side) -> double {
    const int ch = channels == 2 ? side : 0;
    const uint8_t* p = data + frame * width + static_cast<size_t>(ch * bits / 8);
    // 8-bit samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512; 16-bit
    // samples are signed already.
    return bits == 16 ? static_cast<int16_t>(Le16(p)) : (p[0] - 128) * 256;
  };

  PcmWave wave;
  // An empty data chunk counts as a readable, silent wave. Leaving here also keeps frames - 1
  // below from wrapping.
  if (frames == 0) return wave;
  const double ratio = static_cast<double>(rate) / kSoundRate;
  const size_t outFrames = std::min(kMaxWaveFrames, static_cast<size_t>(std::ceil(frames / ratio)));
  wave.values.resize(outFrames * 2);
  for (size_t k = 0; k < outFrames; ++k) {
    // At 22050 Hz the ratio is 0.5, so output frame 3 reads position 1.5, halfway between source
    // frames 1 and 2. Past the last source frame both neighbours are clamped to it, which holds
    // its value.
    const double src = k * ratio;
    const size_t i = static_cast<size_t>(src);
    const double f = src - static_cast<double>(i);
    for (int side = 0; side < 2; ++side) {
      const double a = sampleAt(std::min(i, frames - 1), side);
      const double c = sampleAt(std::min(i + 1, frames - 1), side);
      const double v = a + (c - a) * f;
      wave.values[k * 2 + static_cast<size_t>(side)] =
          static_cast<int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
    }
  }
  return wave;
}

bool TWaveList::Add(std::string_view name, const std::vector<uint8_t>& wavBytes) {
  // Tested before parsing, so a name already held gives true even when the new bytes are
  // unreadable.
  if (Find(name)) return true;
  std::optional<PcmWave> wave = ParseWave(wavBytes);
  if (!wave) return false;
  TWaveItem item;
  item.Name = std::string(name);
  item.Wave = std::make_shared<const PcmWave>(std::move(*wave));
  items_.push_back(std::move(item));
  return true;
}

// The pointer aims into items_; an Add that makes the vector grow invalidates it.
TWaveItem* TWaveList::Find(std::string_view name) {
  const std::string wanted = LowerCase(name);
  for (TWaveItem& item : items_)
    if (LowerCase(item.Name) == wanted) return &item;
  return nullptr;
}

bool TWaveList::Play(TWaveItem& item, ISoundDevice& device) {
  if (!device.Initialized()) return false;
  if (item.copiesGeneration != device.Generation()) {
    item.copies.clear();  // the device was set up anew: its copies are gone
    item.copiesGeneration = device.Generation();
  }
  for (int copy : item.copies) {
    if (!device.EffectCopyPlaying(copy)) {
      device.StartEffectCopy(copy, item.Volume);
      return true;
    }
  }
  // Reached when every copy known is still sounding. A negative number is not stored, so the next
  // Play can try again.
  const int copy = device.CreateEffectCopy(item.Wave);
  if (copy < 0) return false;
  item.copies.push_back(copy);
  device.StartEffectCopy(copy, item.Volume);
  return true;
}

}  // namespace zmx
