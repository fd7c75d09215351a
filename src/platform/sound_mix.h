#pragma once
// The mix a sound device plays: the queued music chunks plus every
// effect copy at its own gain, summed and limited to 16 bits. Both the
// SDL device (from its audio callback) and the headless device (into
// memory) use it, so they sound the same.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/sound_device.h"

namespace zmx {

// Linear gain of a volume in hundredths of a decibel, capped at 1.
double GainOfVolume(int32_t volume);

class SoundMix {
 public:
  void Clear();  // drops every chunk and copy
  void QueueMusic(const int16_t* values, size_t frameCount);
  size_t QueuedMusicFrames() const { return queuedFrames_; }
  // See ISoundDevice::FadeOutMusic.
  void FadeOutMusic(size_t frameCount);
  int CreateEffectCopy(std::shared_ptr<const PcmWave> wave);
  void StartEffectCopy(int copy, int32_t volume);
  bool EffectCopyPlaying(int copy) const;
  size_t EffectCopyCount() const { return copies_.size(); }
  // Writes frameCount stereo frames of the mix and advances it.
  void Mix(int16_t* out, size_t frameCount);

 private:
  struct Copy {
    std::shared_ptr<const PcmWave> wave;
    size_t frame = 0;
    double gain = 1.0;
    bool playing = false;
  };
  std::deque<std::vector<int16_t>> chunks_;
  size_t chunkPos_ = 0;  // value index into chunks_.front()
  size_t queuedFrames_ = 0;
  std::vector<Copy> copies_;
  std::vector<int32_t> acc_;
};

}  // namespace zmx
