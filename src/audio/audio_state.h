#pragma once
// The program-wide state of the music and sound subsystem: the loaded
// module, the player's song position and channels, the music renderer,
// the sound device and the sound list.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/wave_list.h"
#include "platform/sound_device.h"

namespace zmx {

inline constexpr int kModuleChannels = 32;
inline constexpr size_t kModuleHeaderSize = 96;
inline constexpr size_t kInstrumentSize = 80;

// The loaded S3M module.
struct TModuleData {
  std::array<uint8_t, kModuleHeaderSize> Header{};  // OrdNum cut at the first order 255
  std::vector<uint8_t> OrderList;
  // 80-byte headers; the sample parapointer field holds the first
  // SamplePool index, a looped sample's length field its loop end.
  std::vector<std::array<uint8_t, kInstrumentSize>> Instruments;
  std::vector<int32_t> SamplePool;  // default volume x centred sample
  std::vector<uint8_t> PatternPool;
  std::vector<uint32_t> PatternStart;
  std::vector<uint32_t> PatternLength;   // as stored in the module
  std::vector<uint32_t> PatternStored;   // bytes of it held in PatternPool
  std::array<int32_t, kModuleChannels> ChannelPan{};
  int32_t MixChannelCount = 0;
  bool FastVolumeSlides = false;
};
extern TModuleData Module;
extern bool ModuleLoaded;

// One module channel of the player.
struct TChannel {
  int32_t note = 255;  // octave * 16 + semitone; 254 note off; 255 none
  int32_t instrument = 0;
  int32_t volume = 64;
  int32_t effect = 0;
  int32_t param = 0;
  int32_t lastNote = 255;
  int32_t lastInstrument = 0;
  uint8_t newNote = 0;
  uint8_t playing = 0;
  double pos = 0.0;
  int32_t intPos = 0;
  int32_t end = 0;
  int32_t startOffset = 0;
  double step = 0.0;
  int32_t periodOffset = 0;
  int32_t portaParam = 0;
  int32_t tonePortaSpeed = 0;
  int32_t tonePortaTarget = 0;
  int32_t volSlideParam = 0;
  uint8_t vibSpeed = 0;
  uint8_t vibDepth = 0;
  int32_t vibPos = 0;
  int32_t delayNote = 0;
  int32_t delayInstrument = 0;
  int32_t delayVolume = 0;
  int32_t delayTick = 0;
  int32_t pan = 0;
  int32_t sampleBase = 0;  // SamplePool index the mixer reads from
};

// Song position and channels.
extern int32_t OrderIndex;
extern int32_t PatternRow;
extern size_t ReadPointer;
extern int32_t SongSpeed;
extern int32_t Tempo;
extern std::array<TChannel, kModuleChannels> Channels;
// Note, instrument and volume of every channel saved before a row is read
// (what a note delay sets back).
extern std::array<uint8_t, kModuleChannels> SavedNote;
extern std::array<uint8_t, kModuleChannels> SavedInstrument;
extern std::array<uint8_t, kModuleChannels> SavedVolume;

// Music renderer.
inline constexpr size_t kRenderValues = 30000;  // 15000 stereo frames
extern std::array<int16_t, kRenderValues> RenderBuffer;
extern int32_t FillIndex;
extern int32_t ChunkBytes;
extern int32_t RenderState;  // -1 no chunk rendered yet, 1 afterwards
extern uint32_t SongEndTimer;
// A module was loaded and its first chunk is not queued yet: the next
// RenderMusic fades out what the device still holds of the music before.
extern bool MusicChangePending;

// The sound device (set by the form) and the sound list.
extern ISoundDevice* SoundDevice;
extern TWaveList SoundList;
// The text of the last sound-list error ("Wave '...' not found").
extern std::string LastWaveError;

// Puts every variable above back to its value at program start (the
// sound list is emptied, SoundDevice is kept).
void ResetAudioState();

}  // namespace zmx
