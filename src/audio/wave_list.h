#pragma once
// The sound list: named sound effects, played as further copies on the
// sound device.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound_device.h"

namespace zmx {

// Reads a RIFF/WAVE file (PCM, 8 or 16 bits, 1 or 2 channels, any rate)
// and converts it to the device's 44100 Hz stereo frames (linear
// interpolation). nullopt for anything else or a damaged file.
std::optional<PcmWave> ParseWave(const std::vector<uint8_t>& bytes);

struct TWaveItem {
  std::string Name;
  std::shared_ptr<const PcmWave> Wave;
  int32_t Volume = 0;  // hundredths of a decibel, 0 = full level
  // Device copies made for this item, valid for copiesGeneration.
  std::vector<int> copies;
  uint32_t copiesGeneration = 0;
};

class TWaveList {
 public:
  // Adds a sound from the bytes of a wave file. A name already held keeps
  // its first sound. False (nothing added) when the wave cannot be read.
  bool Add(std::string_view name, const std::vector<uint8_t>& wavBytes);
  // The item of that name, compared without regard to letter case.
  TWaveItem* Find(std::string_view name);
  size_t Count() const { return items_.size(); }
  TWaveItem& Item(size_t i) { return items_[i]; }
  // Starts a copy of the item on the device: a finished copy is reused,
  // otherwise a further one is made. False when the device cannot play.
  static bool Play(TWaveItem& item, ISoundDevice& device);

 private:
  std::vector<TWaveItem> items_;
};

}  // namespace zmx
