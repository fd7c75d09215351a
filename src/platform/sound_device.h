#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace zmx {

// Output format of the sound device: 44100 frames per second, 16-bit
// signed samples, 2 channels interleaved (left, right).
inline constexpr int kSoundRate = 44100;
inline constexpr int kSoundChannels = 2;

// A sound effect ready for the device: interleaved stereo frames at the
// device's rate, shared by every copy that plays it.
struct PcmWave {
  std::vector<int16_t> values;  // 2 values per frame
  size_t FrameCount() const { return values.size() / 2; }
};

// The sound output. The game does all the mixing of the music itself and
// hands the finished chunks to the device, which plays them back to back
// in the order given. Effects are one-shot copies of a PcmWave, each with
// its own gain. Finalize drops every queued chunk and every copy; copy
// handles of an earlier initialisation are then worthless (Generation()
// tells them apart).
class ISoundDevice {
 public:
  virtual ~ISoundDevice() = default;
  virtual bool Initialize() = 0;  // false: no sound this run
  virtual void Finalize() = 0;
  virtual bool Initialized() const = 0;
  // Counts the initialisations; copy handles belong to one of them.
  virtual uint32_t Generation() const { return 0; }

  // The defaults below are those of a device that plays nothing: it takes
  // no music (its queue always reads as full, so no chunk is rendered for
  // it) and makes no effect copies.

  // Appends a copy of frameCount stereo frames to the music queue.
  virtual void QueueMusic(const int16_t* /*values*/, size_t /*frameCount*/) {}
  // Frames of music queued and not yet played.
  virtual size_t QueuedMusicFrames() const { return std::numeric_limits<size_t>::max(); }
  // Ends the queued music at the output: its next frameCount frames (or
  // fewer, when less is queued) fall linearly to silence and the rest of
  // it is dropped. Music queued afterwards follows the fade; effects play
  // on untouched.
  virtual void FadeOutMusic(size_t /*frameCount*/) {}

  // A new, silent effect copy of the wave; -1 when the device is not
  // initialised or makes no copies.
  virtual int CreateEffectCopy(std::shared_ptr<const PcmWave> /*wave*/) { return -1; }
  // Plays the copy from its start once, at volume hundredths of a
  // decibel (0 full level, negative quieter; positive values are capped
  // at 0).
  virtual void StartEffectCopy(int /*copy*/, int32_t /*volume*/) {}
  virtual bool EffectCopyPlaying(int /*copy*/) const { return false; }
};

}  // namespace zmx
