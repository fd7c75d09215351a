/*
 * Passes music and effects to a software mix while initialised, and ignores them otherwise. Render
 * is what makes time pass: sound is mixed when the caller asks for it.
 */
#include "platform/headless/headless_sound_device.h"

namespace zmx {

bool HeadlessSoundDevice::Initialize() {
  ++InitializeCount;
  if (FailInitialize) return false;
  // A repeated call while running keeps the mix and the generation; a start after Finalize raises
  // the generation, which tells callers that the device began anew.
  if (!initialized_) {
    mix_.Clear();
    ++generation_;
    initialized_ = true;
  }
  return true;
}

void HeadlessSoundDevice::Finalize() {
  ++FinalizeCount;
  mix_.Clear();
  initialized_ = false;
}

void HeadlessSoundDevice::QueueMusic(const int16_t* values, size_t frameCount) {
  if (initialized_) mix_.QueueMusic(values, frameCount);
}

size_t HeadlessSoundDevice::QueuedMusicFrames() const { return mix_.QueuedMusicFrames(); }

void HeadlessSoundDevice::FadeOutMusic(size_t frameCount) {
  if (initialized_) mix_.FadeOutMusic(frameCount);
}

int HeadlessSoundDevice::CreateEffectCopy(std::shared_ptr<const PcmWave> wave) {
  if (!initialized_) return -1;
  return mix_.CreateEffectCopy(std::move(wave));
}

void HeadlessSoundDevice::StartEffectCopy(int copy, int32_t volume) {
  if (initialized_) mix_.StartEffectCopy(copy, volume);
}

bool HeadlessSoundDevice::EffectCopyPlaying(int copy) const { return mix_.EffectCopyPlaying(copy); }

void HeadlessSoundDevice::Render(size_t frameCount) {
  const size_t at = Output.size();
  // Two values per frame: 100 frames add 200. The zeros are the silence of an uninitialised
  // device. Resizing may move the buffer, so the pointer is taken afterwards.
  Output.resize(at + frameCount * 2, 0);
  if (initialized_) mix_.Mix(Output.data() + at, frameCount);
}

}  // namespace zmx
