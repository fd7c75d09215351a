#pragma once
// Session recording and playback.
//
// A recording holds everything that reaches the game from outside: every
// read of the tick counter, every window event, the keyboard, Alt, focus
// and joystick state that input polls see, and the settings text the game
// started with. The random source is seeded from the tick counter at
// start-up, so the seed comes back with the clock reads; it is kept in the
// file as well and checked on playback. A tick is one pass of the message
// loop: it starts when the loop pumps the window events.
//
// The recorder stands between the game and a platform's clock, event
// source and input devices and passes everything through. The player takes
// their place on playback and hands the game the recorded values tick by
// tick. Checksums of the play state taken while recording (every
// kCheckpointEvery ticks and whenever the screen, stage, phase, overlay or
// lives change) are compared on playback, so a divergence is named by the
// first tick where it shows.
//
// File layout (version 1): the 8 bytes "ZMXREPLY", a little-endian u16
// version, a u32 length of the unpacked body, then the body deflated with
// zlib. The body is a stream of unsigned LEB128 numbers: the seed, the
// settings text (length and bytes), the tick count, then per tick: the
// clock reads (count, then each as the difference from the read before),
// the events (count, then kind and key; for the mouse's kinds 5 and 6 the
// picture's x and y follow), the keys that changed state
// (count, then each code), a flag for a change of Alt, focus or joystick
// (then their values) and a flag for a checkpoint (then its checksum).
// The device flag is 0 for no change, else 1 + bits (1 Alt, 2 focus, 4 the
// joystick of place 0 present, 8 the pads of places 1 to 3 follow, each as
// present, x, y, z, buttons); bit 8 is written only while one of those pads
// reads other than absent, so sessions with one controller are recorded as
// before and older recordings read unchanged.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/controller_list.h"
#include "platform/events.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

namespace zmx {

inline constexpr uint16_t kReplayVersion = 1;
inline constexpr uint32_t kCheckpointEvery = 64;
inline constexpr int kReplayKeyCodes = 256;  // virtual-key codes 0..255

// Environment variable naming the file a session is recorded into.
inline constexpr const char* kRecordEnvironment = "ZMX_RECORD";

struct ReplayEvent {
  // 0 key down, 1 key up, 2 activate, 3 deactivate, 4 close, 5 mouse move,
  // 6 mouse button down (key: the button). Recordings made before the mouse
  // was heard hold kinds 0 to 4 only and read as they always did.
  uint8_t kind = 0;
  uint16_t key = 0;
  uint16_t x = 0, y = 0;  // kinds 5 and 6: the picture's pixel
};
inline constexpr uint8_t kReplayMouseMove = 5, kReplayMouseDown = 6;

inline bool SameJoystick(const JoystickState& a, const JoystickState& b) {
  return a.present == b.present && a.x == b.x && a.y == b.y && a.z == b.z && a.buttons == b.buttons;
}

struct ReplayDevices {
  bool alt = false, focus = true;
  JoystickState joystick;                                // place 0 (player 1)
  std::array<JoystickState, kPadPlaces - 1> otherPads{};  // places 1 to 3
  // Place 0 is the joystick, 1 to 3 the other pads.
  JoystickState Pad(int place) const {
    if (place == 0) return joystick;
    return place > 0 && place < kPadPlaces ? otherPads[size_t(place - 1)] : JoystickState{};
  }
  bool operator==(const ReplayDevices& o) const {
    for (int p = 1; p < kPadPlaces; ++p)
      if (!SameJoystick(Pad(p), o.Pad(p))) return false;
    return alt == o.alt && focus == o.focus && SameJoystick(joystick, o.joystick);
  }
};

struct ReplayTick {
  std::vector<uint32_t> clockReads;
  std::vector<ReplayEvent> events;
  std::vector<uint16_t> keyToggles;  // keys whose held state flipped at this tick's start
  std::optional<ReplayDevices> devices;
  std::optional<uint32_t> checksum;
};

struct ReplayFile {
  uint32_t seed = 0;
  std::string settings;  // config.ini as it was before start-up; empty: none
  // Tick 0 is start-up, before the first pump; tick n >= 1 starts at the
  // n-th pump.
  std::vector<ReplayTick> ticks;
};

std::string EncodeReplay(const ReplayFile& file);
// Reads a recording; on failure returns nothing and says why in `error`.
std::optional<ReplayFile> DecodeReplay(const std::string& bytes, std::string& error);
bool SaveReplay(const ReplayFile& file, const std::string& path);
std::optional<ReplayFile> LoadReplay(const std::string& path, std::string& error);

// A checksum of the play state: screen, stage, score, lives, the cell
// arrays, the enemy slots, the random seed and every sprite's place, frame
// and state.
uint32_t PlayStateChecksum();
// The checksum of the cell arrays and sprites alone.
uint32_t GridAndSpritesChecksum();
// The same in two halves, for a caller that must keep the state of every
// pass but needs the checksum of few: a copy of the bytes the checksum
// reads (cheap), and the checksum of such a copy.
void CopyGridAndSprites(std::string& bytes);
uint32_t GridAndSpritesChecksum(const std::string& copied);

// Records what the wrapped platform gives the game. Use Wrapped() as the
// game's platform; Finish() (or the destructor) writes the file.
class ReplayRecorder final : public IClock, public IEventSource, public IInputDevices {
 public:
  ReplayRecorder(Platform& inner, std::string path, std::string settingsText);
  ~ReplayRecorder() override;
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  Platform& Wrapped() { return wrapped_; }
  // Writes the file once; later calls do nothing. False when it failed.
  bool Finish();
  const ReplayFile& Recording() const { return file_; }

  uint32_t TickCount() override;
  void SleepMs(uint32_t ms) override { inner_.clock.SleepMs(ms); }
  void Pump(IEventSink& sink) override;
  bool KeyDown(int vk) const override { return vk >= 0 && vk < kReplayKeyCodes && held_[size_t(vk)]; }
  bool AltDown() const override { return devices_.alt; }
  JoystickState Joystick() override { return devices_.joystick; }
  bool HasFocus() const override { return devices_.focus; }
  JoystickState Pad(int place) override { return devices_.Pad(place); }
  std::string PadName(int place) const override { return inner_.input.PadName(place); }
  void SwapPads(int a, int b) override { inner_.input.SwapPads(a, b); }
  void Rumble(int place, uint16_t strength, uint32_t ms) override { inner_.input.Rumble(place, strength, ms); }

 private:
  class Tap;
  Platform& inner_;
  Platform wrapped_;
  std::string path_;
  ReplayFile file_;
  std::vector<bool> held_ = std::vector<bool>(kReplayKeyCodes, false);
  ReplayDevices devices_;
  uint32_t lastState_[5] = {};
  bool finished_ = false;
};

// Plays a recording to the game: clock reads, events and input states of
// each tick in turn. Divergences (a checksum that differs, a tick that
// reads the clock more or fewer times than recorded) are kept; the first
// one names its tick.
class ReplayPlayer final : public IClock, public IEventSource, public IInputDevices {
 public:
  explicit ReplayPlayer(ReplayFile file);

  uint32_t TickCount() override;
  void SleepMs(uint32_t) override {}
  void Pump(IEventSink& sink) override;
  bool KeyDown(int vk) const override { return vk >= 0 && vk < kReplayKeyCodes && held_[size_t(vk)]; }
  bool AltDown() const override { return devices_.alt; }
  JoystickState Joystick() override { return devices_.joystick; }
  bool HasFocus() const override { return devices_.focus; }
  // Recorded states already show swaps; names are not recorded.
  JoystickState Pad(int place) override { return devices_.Pad(place); }
  std::string PadName(int place) const override { return devices_.Pad(place).present ? "Controller" : ""; }

  // The tick being played (0 before the first pump).
  size_t Tick() const { return tick_; }
  // True once every recorded tick has been played.
  bool Done() const { return tick_ + 1 >= file_.ticks.size() && readIndex_ >= CurrentReads(); }
  bool AtLastTick() const { return tick_ + 1 >= file_.ticks.size(); }
  // Ends the current tick: checks its clock reads were all taken.
  void EndTick();
  const ReplayFile& File() const { return file_; }

  struct Divergence {
    size_t tick = 0;
    std::string what;
  };
  const std::optional<Divergence>& FirstDivergence() const { return first_; }
  size_t CheckpointsCompared() const { return checkpoints_; }

 private:
  size_t CurrentReads() const { return tick_ < file_.ticks.size() ? file_.ticks[tick_].clockReads.size() : 0; }
  void Diverged(std::string what);

  ReplayFile file_;
  size_t tick_ = 0;
  size_t readIndex_ = 0;
  uint32_t lastRead_ = 0;
  std::vector<bool> held_ = std::vector<bool>(kReplayKeyCodes, false);
  ReplayDevices devices_;
  uint32_t lastState_[5] = {};
  std::optional<Divergence> first_;
  size_t checkpoints_ = 0;
};

// The recorder that RunGame puts in place when ZMX_RECORD names a file;
// nullptr otherwise.
std::unique_ptr<ReplayRecorder> RecorderFromEnvironment(Platform& platform);

}  // namespace zmx
