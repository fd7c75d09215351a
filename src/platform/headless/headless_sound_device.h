#pragma once
// A sound device without sound hardware: it mixes exactly what a real
// device would play, on request, into memory.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sound_device.h"
#include "platform/sound_mix.h"

namespace zmx {

class HeadlessSoundDevice : public ISoundDevice {
 public:
  bool Initialize() override;
  void Finalize() override;
  bool Initialized() const override { return initialized_; }
  uint32_t Generation() const override { return generation_; }
  void QueueMusic(const int16_t* values, size_t frameCount) override;
  size_t QueuedMusicFrames() const override;
  void FadeOutMusic(size_t frameCount) override;
  int CreateEffectCopy(std::shared_ptr<const PcmWave> wave) override;
  void StartEffectCopy(int copy, int32_t volume) override;
  bool EffectCopyPlaying(int copy) const override;

  // Plays frameCount frames: appends them to Output (silence while the
  // device is not initialised).
  void Render(size_t frameCount);
  size_t EffectCopyCount() const { return mix_.EffectCopyCount(); }

  std::vector<int16_t> Output;  // interleaved stereo, everything played
  bool FailInitialize = false;  // makes Initialize fail, as a missing device would
  int InitializeCount = 0;
  int FinalizeCount = 0;

 private:
  SoundMix mix_;
  bool initialized_ = false;
  uint32_t generation_ = 0;
};

}  // namespace zmx
