/*
 * Holds the game's settings as globals and moves them to and from a text file of name=value lines.
 * A load sets defaults first, then feeds the file line by line through ReadSettingsLines to
 * ApplySettingsLine, which changes a global only when a line makes sense. A save turns the globals
 * back into text with SettingsText and replaces the file in one step. If the file could not be
 * read at start-up, SettingsFileKept blocks later saves so that it is not overwritten.
 */
#include "app/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/game_state.h"
#include "app/pad_settings.h"
#include "net/address.h"
#include "platform/file_util.h"

namespace zmx {

bool musicEnabled;
int32_t musicVolume;
bool soundEnabled;
int32_t soundVolume;
bool mono;
bool fullscreen;
ScaleMode displayScale;
int32_t beg_level;
int32_t no_sync;
int32_t fps_max;
int32_t frameInterval;
int32_t fps_show;
int32_t move_cnt;
int32_t wait_vblank;
bool mode3dEnabled;
int32_t num_of_wins;
int32_t difficulty;
// Indexed by player 1 to 4, then action 1 to 6. Column 0 of those rows is set to 0 and is neither
// read from the file nor written to it.
std::array<std::array<int32_t, 7>, 5> ControlKeys;
bool SettingsFileKept;
std::array<PlaceKind, 5> PlaceKinds;
int32_t marks;
std::string continue_code;
std::string lobby_address;

namespace {

// Rows and columns count from 0 here but from 1 in ControlKeys, hence the - 1 on both when they
// are copied.
constexpr int32_t kDefaultKeys[4][6] = {
    {38, 40, 37, 39, 32, 17},
    {104, 98, 100, 102, 101, 96},
    {112, 113, 114, 115, 116, 117},
    {49, 50, 51, 52, 53, 54},
};

// Setting names in the order they are tried; the first prefix match wins.
enum class Key { Keys, Music, Sound, Mono, Fullscreen, BegLevel, NoSync, FpsMax, FpsShow,
                 MoveCnt, WaitVBlank, Mode3d, NumOfWins, Difficulty, Player, Scale, Marks,
                 ContinueCode, Lobby };
struct NamedKey {
  const char* name;
  Key key;
};
// A name here also catches longer keys that begin with it, which is how "keys2" and "player3" are
// found. A pad setting starting with one of these names would never reach ApplyPadSetting.
constexpr NamedKey kNames[] = {
    {"keys", Key::Keys},         {"music", Key::Music},          {"sound", Key::Sound},
    {"mono", Key::Mono},         {"fullscreen", Key::Fullscreen}, {"beg_level", Key::BegLevel},
    {"no_sync", Key::NoSync},    {"fps_max", Key::FpsMax},        {"fps_show", Key::FpsShow},
    {"move_cnt", Key::MoveCnt},  {"wait_vblank", Key::WaitVBlank}, {"mode3d", Key::Mode3d},
    {"num_of_wins", Key::NumOfWins}, {"difficulty", Key::Difficulty}, {"player", Key::Player},
    {"scale", Key::Scale},       {"marks", Key::Marks},       {"continue_code", Key::ContinueCode},
    {"lobby", Key::Lobby},
};

// The position of a word is the numeric value of its PlaceKind, so both orders must change
// together.
constexpr const char* kPlaceKindWords[] = {"keys", "easy", "normal", "hard"};

std::string FieldOf(std::string_view s, int n) {
  // Field n (from 1) of a comma-separated text, untrimmed.
  int field = 1;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    // The end of the text closes a field just as a comma does. For "38,40" and n = 2, the comma at
    // 2 moves start to 3 and the end at 5 yields "40". A field past the last one comes back empty,
    // which ParseDecimal refuses, so a short keys line leaves the remaining keys alone.
    if (i == s.size() || s[i] == ',') {
      if (field == n) return std::string(s.substr(start, i - start));
      ++field;
      start = i + 1;
    }
  }
  return {};
}

void ApplyIntSetting(std::string_view value, int32_t& target) {
  if (auto v = ParseDecimal(value)) target = *v;
}

// Absent is kept apart from Unreadable because a missing file is normal and may be created by a
// save, while an unreadable one must not be replaced.
enum class ReadResult { Absent, Read, Unreadable };

ReadResult ReadSettingsFile(const std::string& path, bool readWins, std::string* why) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // Tested before ec, since a missing file can also set the error code and would then count as
  // unreadable.
  if (status.type() == std::filesystem::file_type::not_found) return ReadResult::Absent;
  if (ec) {
    *why = ec.message();
    return ReadResult::Unreadable;
  }
  if (std::filesystem::is_directory(status)) {
    *why = "it is a folder";
    return ReadResult::Unreadable;
  }
  // Cleared so that an error left by some earlier call is not reported as the reason this open
  // failed.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = errno ? std::strerror(errno) : "it cannot be opened";
    return ReadResult::Unreadable;
  }
  ReadSettingsLines(in, [&](std::string_view line) { ApplySettingsLine(line, readWins); });
  if (in.bad()) {
    *why = "reading it failed";
    return ReadResult::Unreadable;
  }
  return ReadResult::Read;
}

}  // namespace

// Drops every byte up to the space, so tabs and the carriage return of a Windows line ending go
// too. The unsigned cast keeps bytes from 128 up from looking negative and being trimmed.
std::string TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// Accepts one optional sign followed by digits only; blanks, a lone sign or trailing text give
// nothing, so callers keep their old value.
std::optional<int32_t> ParseDecimal(std::string_view s) {
  if (s.empty()) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    i = 1;
  }
  if (i >= s.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
    // Stops long digit strings before v can overflow. The limit is one above INT32_MAX so that
    // "-2147483648" passes; the same number without the minus is refused by the range check after
    // the sign is applied.
    if (v > int64_t(INT32_MAX) + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return int32_t(v);
}

// A value outside the table, negative ones included since they turn into huge indexes, reads as
// "keys".
const char* PlaceKindWord(PlaceKind kind) {
  const auto i = size_t(kind);
  return i < std::size(kPlaceKindWords) ? kPlaceKindWords[i] : kPlaceKindWords[0];
}

std::optional<PlaceKind> PlaceKindFromWord(std::string_view word) {
  for (size_t i = 0; i < std::size(kPlaceKindWords); ++i)
    if (word == kPlaceKindWords[i]) return PlaceKind(int32_t(i));
  return std::nullopt;
}

void SetDefaultControlKeys() {
  PlaceKinds.fill(PlaceKind::Keys);
  SetDefaultPadControls();
  for (int p = 1; p <= 4; ++p) {
    ControlKeys[p][0] = 0;
    for (int a = 1; a <= 6; ++a) ControlKeys[p][a] = kDefaultKeys[p - 1][a - 1];
  }
}

void SetDefaultSettings() {
  SetDefaultControlKeys();
  SetDefaultPadSettings();
  musicEnabled = true;
  musicVolume = 12;
  soundEnabled = true;
  soundVolume = 16;
  mono = false;
  fullscreen = true;
  displayScale = ScaleMode::Sharp;
  beg_level = 0;
  no_sync = 0;
  fps_max = 60;
  // Matches fps_max above: 1000 / 60 in whole milliseconds is 16.
  frameInterval = 16;
  fps_show = 0;
  move_cnt = 16;
  wait_vblank = 1;
  mode3dEnabled = false;
  num_of_wins = 5;
  difficulty = 1;
  marks = 0;
  continue_code.clear();
  lobby_address.clear();
}

// Applies one line of the file. Text after the first semicolon is dropped, and a line without "="
// or without a name before it is ignored. The whole line is lowered first, so names and words
// match in any case, and values that need capitals must restore them.
void ApplySettingsLine(std::string_view rawLine, bool readWins) {
  std::string line = LowerCase(TrimBlanks(rawLine));
  if (auto semi = line.find(';'); semi != std::string::npos) line = TrimBlanks(line.substr(0, semi));
  if (line.empty()) return;
  const size_t eq = line.find('=');
  if (eq == std::string::npos || eq == 0) return;
  const std::string key = TrimBlanks(line.substr(0, eq));
  const std::string value = TrimBlanks(line.substr(eq + 1));

  const NamedKey* match = nullptr;
  for (const NamedKey& nk : kNames) {
    if (key.compare(0, std::string_view(nk.name).size(), nk.name) == 0) {
      match = &nk;
      break;
    }
  }
  if (!match) {
    ApplyPadSetting(key, value);
    return;
  }

  switch (match->key) {
    case Key::Keys: {
      // The digit is taken from a fixed place in the line, so "keys2=" is accepted while "keys2 ="
      // or "keys12=" is ignored.
      if (line.size() < 6 || line[5] != '=') return;
      const int player = line[4] - '0';
      if (player < 1 || player > 4) return;  // the table has four players only
      for (int a = 1; a <= 6; ++a) ApplyIntSetting(FieldOf(value, a), ControlKeys[player][a]);
      break;
    }
    case Key::Music:
      // One number carries both switch and volume: 7 means on at volume 7, 0 means off at volume
      // 0. Text that is no number changes neither.
      if (auto v = ParseDecimal(value)) {
        musicEnabled = value != "0";
        musicVolume = *v;
      }
      break;
    case Key::Sound:
      if (auto v = ParseDecimal(value)) {
        soundEnabled = value != "0";
        soundVolume = *v;
      }
      break;
    // Not parsed as a number: anything other than exactly "0", even an empty value, switches it
    // on. The same holds for fullscreen and mode3d.
    case Key::Mono: mono = value != "0"; break;
    case Key::Fullscreen: fullscreen = value != "0"; break;
    case Key::Scale: ScaleModeFromWord(value, displayScale); break;  // another word changes nothing
    case Key::BegLevel: ApplyIntSetting(value, beg_level); break;
    case Key::NoSync: ApplyIntSetting(value, no_sync); break;
    case Key::FpsMax:
      if (auto v = ParseDecimal(value)) {
        fps_max = *v;
        // Zero or a negative rate is stored but leaves the interval as it was, which also avoids
        // dividing by zero.
        if (fps_max > 0) frameInterval = 1000 / fps_max;
      }
      break;
    case Key::FpsShow:
      if (auto v = ParseDecimal(value)) fps_show = *v >= 1 ? 1 : 0;
      break;
    case Key::MoveCnt: ApplyIntSetting(value, move_cnt); break;
    case Key::WaitVBlank:
      if (auto v = ParseDecimal(value)) wait_vblank = *v >= 1 ? 1 : 0;
      break;
    case Key::Mode3d: mode3dEnabled = value != "0"; break;
    case Key::NumOfWins:
      if (!readWins) break;
      if (auto v = ParseDecimal(value)) num_of_wins = (*v < 1 || *v > 5) ? 5 : *v;
      break;
    case Key::Difficulty:
      // Out of range falls back to the default instead of the nearest bound, so 7 becomes 1, not
      // 3.
      if (auto v = ParseDecimal(value)) difficulty = (*v < 1 || *v > 3) ? 1 : *v;
      break;
    case Key::Player: {
      // player1 to player4 only, like the keys lines: the place's digit
      // right before "=".
      if (line.size() < 8 || line[7] != '=') return;
      const int place = line[6] - '0';
      if (place < 1 || place > 4) return;
      PlaceKinds[size_t(place)] = PlaceKindFromWord(value).value_or(PlaceKind::Keys);
      break;
    }
    case Key::Marks:
      if (auto v = ParseDecimal(value)) marks = *v >= 1 ? 1 : 0;
      break;
    case Key::ContinueCode: {
      // Ten letters (the line has been lowered); anything else is no code.
      if (value.size() != 10) break;
      // Built aside so that a bad character, which returns at once, leaves the earlier
      // continue_code whole.
      std::string code;
      for (char c : value) {
        if (c < 'a' || c > 'z') return;
        code.push_back(char(c - 'a' + 'A'));
      }
      continue_code = code;
      break;
    }
    case Key::Lobby:
      // ADDRESS[:PORT] of a lobby server; only what an address can hold.
      lobby_address = net::AddressCharacters(value, kMaxLobbyAddress);
      break;
  }
}

// Several lines are written only when they differ from the default; that works because the
// start-up load sets all defaults before it reads. The function also has a side effect: a negative
// no_sync is set to 0.
std::string SettingsText(bool invert3d) {
  std::ostringstream out;
  for (int p = 1; p <= 4; ++p) {
    out << "keys" << p << '=';
    for (int a = 1; a <= 6; ++a) out << (a > 1 ? "," : "") << ControlKeys[p][a];
    out << '\n';
  }
  // The volume alone decides what is written; musicEnabled is not consulted. Anything below 1
  // becomes 0, which reads back as off.
  if (musicVolume < 1) out << "music=0\n"; else out << "music=" << musicVolume << '\n';
  if (soundVolume < 1) out << "sound=0\n"; else out << "sound=" << soundVolume << '\n';
  out << "mono=" << (mono ? 1 : 0) << '\n';
  out << "fullscreen=" << (fullscreen ? 1 : 0) << '\n';
  if (displayScale != ScaleMode::Sharp) out << "scale=" << ScaleModeWord(displayScale) << '\n';
  if (beg_level > 0) out << "beg_level=" << beg_level << '\n';
  if (no_sync >= 1) out << "no_sync=" << no_sync << '\n'; else no_sync = 0;
  out << "fps_max=" << fps_max << '\n';
  out << "fps_show=" << fps_show << '\n';
  out << "move_cnt=" << move_cnt << '\n';
  out << "wait_vblank=" << wait_vblank << '\n';
  // The comparison acts as an exclusive or: with invert3d the file gets the opposite of
  // mode3dEnabled, while the variable itself keeps its value.
  out << "mode3d=" << ((mode3dEnabled != invert3d) ? 1 : 0) << '\n';
  out << "num_of_wins=" << num_of_wins << '\n';
  out << "difficulty=" << difficulty << '\n';
  for (int p = 1; p <= 4; ++p)
    if (PlaceKinds[size_t(p)] != PlaceKind::Keys) out << "player" << p << '=' << PlaceKindWord(PlaceKinds[size_t(p)]) << '\n';
  WritePadSettings(out);
  if (marks != 0) out << "marks=1\n";
  if (!continue_code.empty()) out << "continue_code=" << continue_code << '\n';
  if (!lobby_address.empty()) out << "lobby=" << lobby_address << '\n';
  return out.str();
}

// Reads byte by byte so that a file with one enormous line cannot fill memory: the first
// kMaxSettingsLineBytes bytes are kept and applied, the rest up to the newline is skipped.
void ReadSettingsLines(std::istream& in, const std::function<void(std::string_view)>& apply) {
  std::string line;
  bool cut = false;  // the rest of an over-long line is being skipped
  std::streambuf* buffer = in.rdbuf();
  if (!buffer) return;
  for (;;) {
    // Kept as an int, because a byte of 255 stored in a char could be mistaken for the end of the
    // file.
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof() || c == '\n') {
      // A last line without a newline still counts, but nothing extra is passed on after a final
      // newline: "a\nb" gives a and b, "a\n" only a.
      if (!line.empty() || c == '\n') apply(line);
      if (c == std::char_traits<char>::eof()) break;
      line.clear();
      cut = false;
    } else if (!cut) {
      if (line.size() < kMaxSettingsLineBytes) {
        line.push_back(char(c));
      } else {
        cut = true;
      }
    }
  }
}

// Only a save can return false. A load returns true even when the file is missing or unreadable,
// since defaults then stand in.
bool LoadSaveSettings(int mode) {
  const std::string path = GamePath(kSettingsFileName);
  if (mode == SettingsMode::Save || mode == SettingsMode::SaveToggling3d) {
    if (SettingsFileKept) return true;  // the unreadable file is left alone
    return WriteFileAtomically(path, SettingsText(mode == SettingsMode::SaveToggling3d));
  }

  const bool readWins = !(mode == SettingsMode::GameStartLoad && BattlePasswordTaken);
  if (mode == SettingsMode::StartUpLoad) {
    SetDefaultSettings();
  } else {
    // Later loads reset only controls, place kinds, wins and difficulty; any other setting without
    // a line in the file keeps its current value. Wins are reset only if the file may set them
    // again, otherwise the count in force would be lost.
    SetDefaultControlKeys();
    if (readWins) num_of_wins = 5;
    difficulty = 1;
  }
  std::string why;
  const ReadResult result = ReadSettingsFile(path, readWins, &why);
  if (mode == SettingsMode::StartUpLoad) {
    // Decided at start-up alone; later loads leave the flag as it is, whatever their result.
    SettingsFileKept = result == ReadResult::Unreadable;
    if (SettingsFileKept) {
      // Whatever the file managed to set before a failure is undone.
      SetDefaultSettings();
      std::cerr << "zmx: " << path << " cannot be read (" << why
                << "); playing with the default settings and leaving the file unchanged\n";
    }
  }
  return true;
}

}  // namespace zmx
