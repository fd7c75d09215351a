#pragma once
// The sound device on SDL2 audio: 44100 Hz, 16-bit stereo. The audio
// callback only pulls finished frames from the mix (music chunks and
// effect copies); the game thread feeds the mix under the device lock.
#include <cstdint>

#include "platform/sound_device.h"
#include "platform/sound_mix.h"

namespace zmx {

class SdlSoundDevice : public ISoundDevice {
 public:
  SdlSoundDevice() = default;
  SdlSoundDevice(const SdlSoundDevice&) = delete;
  SdlSoundDevice& operator=(const SdlSoundDevice&) = delete;
  ~SdlSoundDevice() override;

  bool Initialize() override;
  void Finalize() override;
  bool Initialized() const override { return device_ != 0; }
  uint32_t Generation() const override { return generation_; }
  void QueueMusic(const int16_t* values, size_t frameCount) override;
  size_t QueuedMusicFrames() const override;
  void FadeOutMusic(size_t frameCount) override;
  int CreateEffectCopy(std::shared_ptr<const PcmWave> wave) override;
  void StartEffectCopy(int copy, int32_t volume) override;
  bool EffectCopyPlaying(int copy) const override;

  // Frames per device buffer (the output latency).
  static constexpr uint16_t kBufferFrames = 1024;

 private:
  static void Callback(void* self, uint8_t* stream, int length);
  void Lock() const;
  void Unlock() const;

  SoundMix mix_;
  uint32_t device_ = 0;  // SDL_AudioDeviceID, 0 when closed
  uint32_t generation_ = 0;
  bool subsystem_ = false;
};

}  // namespace zmx
