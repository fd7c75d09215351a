/*
 * Plays the contents of mix_ through an SDL audio device. SDL's audio thread enters through
 * Callback while the game thread uses the other methods, so access to mix_ is bracketed by Lock
 * and Unlock whenever the device is running. Initialize and Finalize touch it without the lock,
 * while no callback can run.
 */
#include "platform/sdl/sdl_sound_device.h"

#include <SDL.h>

namespace zmx {

SdlSoundDevice::~SdlSoundDevice() { Finalize(); }

bool SdlSoundDevice::Initialize() {
  if (device_ != 0) return true;
  if (!subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = kSoundRate;
  want.format = AUDIO_S16SYS;
  want.channels = kSoundChannels;
  want.samples = kBufferFrames;
  want.callback = [](void* self, Uint8* stream, int length) { Callback(self, stream, length); };
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware wants.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    // Undoes the subsystem start, so that a later Initialize begins from scratch.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  // SDL opens devices paused, so the mix can be emptied here before the callback first pulls from
  // it.
  mix_.Clear();
  // Counts successful opens only; the first one gives 1.
  ++generation_;
  device_ = id;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSoundDevice::Finalize() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
  }
  mix_.Clear();
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
}

void SdlSoundDevice::Callback(void* self, uint8_t* stream, int length) {
  auto* device = static_cast<SdlSoundDevice*>(self);
  // A frame is 4 bytes, two channels of 2 bytes each, so a 4096-byte buffer asks for 1024 frames.
  device->mix_.Mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 4);
}

// Does nothing while the device is closed, as there is then no audio thread to keep out.
void SdlSoundDevice::Lock() const {
  if (device_ != 0) SDL_LockAudioDevice(device_);
}
void SdlSoundDevice::Unlock() const {
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void SdlSoundDevice::QueueMusic(const int16_t* values, size_t frameCount) {
  if (device_ == 0) return;
  Lock();
  mix_.QueueMusic(values, frameCount);
  Unlock();
}

size_t SdlSoundDevice::QueuedMusicFrames() const {
  Lock();
  const size_t frames = mix_.QueuedMusicFrames();
  Unlock();
  return frames;
}

void SdlSoundDevice::FadeOutMusic(size_t frameCount) {
  if (device_ == 0) return;
  Lock();
  mix_.FadeOutMusic(frameCount);
  Unlock();
}

int SdlSoundDevice::CreateEffectCopy(std::shared_ptr<const PcmWave> wave) {
  if (device_ == 0) return -1;
  Lock();
  const int copy = mix_.CreateEffectCopy(std::move(wave));
  Unlock();
  return copy;
}

void SdlSoundDevice::StartEffectCopy(int copy, int32_t volume) {
  Lock();
  mix_.StartEffectCopy(copy, volume);
  Unlock();
}

bool SdlSoundDevice::EffectCopyPlaying(int copy) const {
  Lock();
  const bool playing = mix_.EffectCopyPlaying(copy);
  Unlock();
  return playing;
}

}  // namespace zmx
