#pragma once
// The settings kept in config.ini, and their reader and writer.
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display_scaling.h"

namespace zmx {

extern bool musicEnabled;
extern int32_t musicVolume;
extern bool soundEnabled;
extern int32_t soundVolume;
extern bool mono;
extern bool fullscreen;
// How the picture fills a larger window or screen (`scale`: sharp or fit).
extern ScaleMode displayScale;
extern int32_t beg_level;
extern int32_t no_sync;
extern int32_t fps_max;
extern int32_t frameInterval;
extern int32_t fps_show;
extern int32_t move_cnt;
extern int32_t wait_vblank;
extern bool mode3dEnabled;
extern int32_t num_of_wins;
extern int32_t difficulty;
// ControlKeys[player 1..4][action 1..6]; row and column 0 unused.
extern std::array<std::array<int32_t, 7>, 5> ControlKeys;

// Who plays each place: a person at the keys or a computer player of a
// skill. Kept as player1 to player4 in config.ini, a line only for a place
// that is not played by keys; an unknown word reads as keys.
enum class PlaceKind : int32_t { Keys = 0, Easy = 1, Normal = 2, Hard = 3 };
extern std::array<PlaceKind, 5> PlaceKinds;  // [place 1..4]; element 0 unused
// "keys", "easy", "normal", "hard"; and back (nothing for an unknown word).
const char* PlaceKindWord(PlaceKind kind);
std::optional<PlaceKind> PlaceKindFromWord(std::string_view word);

// 1: a small number stays on each player and its bombs (config.ini marks).
extern int32_t marks;
// The password of the furthest story stage reached (ten letters A to Z),
// offered on the password screen; empty before any.
extern std::string continue_code;
// The lobby server met by room code ("ADDRESS[:PORT]", config.ini lobby);
// empty: none.
extern std::string lobby_address;
inline constexpr size_t kMaxLobbyAddress = 100;

inline constexpr const char* kSettingsFileName = "config.ini";

// What LoadSaveSettings does with config.ini.
namespace SettingsMode {
inline constexpr int StartUpLoad = 0;     // every setting to its default, then the file
inline constexpr int GameStartLoad = 1;   // key table, wins and difficulty to their defaults, then the file
inline constexpr int Save = 2;            // write the settings
inline constexpr int SaveToggling3d = 3;  // write them with mode3d inverted
}  // namespace SettingsMode

// Loads or saves the settings as `mode` (one of SettingsMode) says.
// Returns false only when a write failed (the old file is then intact).
// A config.ini that exists but cannot be read at start-up (StartUpLoad) is
// reported on the error stream and kept: the run plays with the defaults
// and writes nothing over it.
bool LoadSaveSettings(int mode);
// Set by start-up when config.ini exists but cannot be read: the game then
// plays with the defaults and leaves the file as it is for the whole run,
// so that the settings in it are not lost.
extern bool SettingsFileKept;

// Lines longer than this are read up to it; the rest of the line is skipped.
inline constexpr size_t kMaxSettingsLineBytes = 1024;
// Reads config.ini's lines from `in` (split at LF) and hands each to `apply`.
void ReadSettingsLines(std::istream& in, const std::function<void(std::string_view)>& apply);

// Helpers shared with the readers of other text files.
std::string TrimBlanks(std::string_view s);  // cuts characters <= ' ' at both ends
std::string LowerCase(std::string_view s);
// A decimal integer with an optional sign that fits 32 bits; nothing else.
std::optional<int32_t> ParseDecimal(std::string_view s);

// Applies one line of config.ini (exposed for tests).
void ApplySettingsLine(std::string_view rawLine, bool readWins);
// The text LoadSaveSettings writes (SettingsMode::Save or SaveToggling3d).
std::string SettingsText(bool invert3d);
void SetDefaultControlKeys();  // also every place back to keys
void SetDefaultSettings();

}  // namespace zmx
