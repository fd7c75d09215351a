#pragma once
// Loading of the background music, an S3M module.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zmx {

// Fetches the module in force (MusicLineInForce), parses it into
// Module and resets the player, and opens the sound device if it is not
// open yet. An open device stays open: the music it
// still holds fades out when the new module's first chunk is queued (see
// RenderMusic), and effects play on. When there is no music line or the
// module cannot be read, ModuleLoaded stays false and the music still held
// fades out at once.
void LoadModule();

// The parsing and reset part of LoadModule for a module already in
// memory. False (ModuleLoaded false) for a module shorter than its
// 96-byte header; any other damage is skipped over: parts that lie
// outside the module read as empty (no sample, empty pattern, silence).
bool LoadModuleFromBytes(const std::vector<uint8_t>& bytes);

// Is this catalogue line a music line? (cut at its first ';', trimmed,
// field 1 trimmed is "music" and it contains ".s3m")
bool IsMusicLine(std::string_view line);
// Is this catalogue line a module of its own, one a pack may list or the
// game asks for by name? (cut at its first ';', trimmed, field 1 trimmed
// begins with "music_" and it contains ".s3m")
bool IsOwnModuleLine(std::string_view line);
// The entry name of the battle module, played in a battle game.
inline constexpr std::string_view kBattleModuleName = "music_battle";

// The catalogue line of the module that plays now, the first found of:
// 1. in a battle game in play, the "music_battle" module;
// 2. the first module of its own that the pack in force (PackInForce)
//    lists, in catalogue order;
// 3. the last music line, the shared module.
// nullptr when there is none of them.
const std::string* MusicLineInForce();
// The inflated module of MusicLineInForce; nullopt when there is none or
// it cannot be fetched.
std::optional<std::vector<uint8_t>> FetchMusicModule();

// Fades out the music the sound device holds (kMusicFadeFrames), leaving
// its effects alone.
void FadeOutQueuedMusic();

// Header fields of the loaded module.
int32_t OrdNum();
int32_t InsNum();
int32_t PatNum();

// What the player needs of instrument i (1-based).
struct TSampleInfo {
  bool valid = false;  // an instrument of type 1 with sample data
  int32_t base = 0;    // first SamplePool index
  int32_t length = 0;  // frames (the loop end for a looped sample)
  int32_t loopBegin = 0;
  bool looped = false;
  int32_t c2spd = 8363;
};
TSampleInfo InstrumentSample(int32_t instrument);

}  // namespace zmx
