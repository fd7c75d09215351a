/*
 * Defines the variables through which the module loader, the player and the mixer hand a song
 * along. ResetAudioState repeats the starting values by hand, so a new variable or a changed value
 * has to be entered in both places.
 */
#include "audio/audio_state.h"

namespace zmx {

TModuleData Module;
bool ModuleLoaded = false;

int32_t OrderIndex = 0;
int32_t PatternRow = 0;
size_t ReadPointer = 0;
int32_t SongSpeed = 6;
int32_t Tempo = 125;
std::array<TChannel, kModuleChannels> Channels;
std::array<uint8_t, kModuleChannels> SavedNote{};
std::array<uint8_t, kModuleChannels> SavedInstrument{};
std::array<uint8_t, kModuleChannels> SavedVolume{};

std::array<int16_t, kRenderValues> RenderBuffer{};
int32_t FillIndex = 0;
// In bytes, two to a value: 30000 is 7500 stereo frames, half of RenderBuffer.
int32_t ChunkBytes = 30000;
int32_t RenderState = -1;
uint32_t SongEndTimer = 0;
bool MusicChangePending = false;

ISoundDevice* SoundDevice = nullptr;
TWaveList SoundList;
std::string LastWaveError;

void ResetAudioState() {
  Module = TModuleData{};
  ModuleLoaded = false;
  OrderIndex = 0;
  PatternRow = 0;
  ReadPointer = 0;
  SongSpeed = 6;
  Tempo = 125;
  Channels.fill(TChannel{});
  SavedNote.fill(0);
  SavedInstrument.fill(0);
  SavedVolume.fill(0);
  RenderBuffer.fill(0);
  FillIndex = 0;
  ChunkBytes = 30000;
  RenderState = -1;
  SongEndTimer = 0;
  MusicChangePending = false;
  SoundList = TWaveList{};
  LastWaveError.clear();
}

}  // namespace zmx
