/*
 * Records what a run takes in from outside (clock reads, window events, keys and controllers) and
 * feeds it back later so that the run can be repeated and compared. ReplayRecorder wraps the
 * platform and opens a new tick at each Pump; ReplayPlayer answers from those ticks and keeps the
 * first difference it meets. Both must do the same things at the same point of a tick, above all
 * the checkpoint before the events. EncodeReplay and DecodeReplay mirror each other field by
 * field, so a change to one needs the other and a new kReplayVersion.
 */
#include "app/replay.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/random.h"
#include "app/settings.h"
#include "world/enemy.h"
#include "world/player_state.h"
#include "world/playfield.h"

namespace zmx {

namespace {

constexpr char kMagic[8] = {'Z', 'M', 'X', 'R', 'E', 'P', 'L', 'Y'};
// The magic, two bytes of version and four bytes holding the length of the body before packing.
constexpr size_t kHeaderSize = 8 + 2 + 4;
constexpr uint32_t kMaxBody = 512u << 20;

// Writes seven bits per byte, lowest first, with the top bit set on every byte but the last. 300
// becomes 0xAC 0x02: 300 & 0x7F is 0x2C, plus 0x80, and 300 >> 7 is 2.
void PutNumber(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(char(0x80 | (v & 0x7F)));
    v >>= 7;
  }
  out.push_back(char(v));
}

class Reader {
 public:
  // Keeps a reference, not a copy, so the string must outlive the reader.
  explicit Reader(const std::string& s) : s_(s) {}
  bool Number(uint64_t& v) {
    v = 0;
    // At most ten bytes make a number; a tenth byte that still asks for another fails, as does the
    // end of the data.
    for (int shift = 0; shift < 64; shift += 7) {
      if (pos_ >= s_.size()) return false;
      const uint8_t b = uint8_t(s_[pos_++]);
      v |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool Small(uint64_t& v, uint64_t limit) { return Number(v) && v <= limit; }
  bool Bytes(std::string& out, size_t n) {
    // pos_ never passes the end, so this difference cannot wrap, whereas pos_ + n could for a huge
    // n.
    if (s_.size() - pos_ < n) return false;
    out.assign(s_, pos_, n);
    pos_ += n;
    return true;
  }
  bool AtEnd() const { return pos_ == s_.size(); }
  size_t Left() const { return s_.size() - pos_; }

 private:
  const std::string& s_;
  size_t pos_ = 0;
};

// 32-bit FNV-1a over the bytes of plain values.
class Hash {
 public:
  // Hashes the value as it lies in memory, so its width and byte order count. A type with padding
  // would bring in bytes of no fixed value; add its fields one by one instead.
  template <class T>
  void Add(const T& v) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    AddBytes(bytes, sizeof(T));
  }
  void AddBytes(const void* data, size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ bytes[i]) * 16777619u;
  }
  uint32_t Value() const { return h_; }

 private:
  uint32_t h_ = 2166136261u;
};

// Collects the bytes a Hash would see, to be hashed later.
class ByteCopy {
 public:
  // Add must append exactly the bytes Hash::Add would hash, or a checksum made from the copy would
  // differ from the direct one.
  explicit ByteCopy(std::string& out) : out_(out) {}
  template <class T>
  void Add(const T& v) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    out_.append(bytes, sizeof(T));
  }

 private:
  std::string& out_;
};

// One walk serves both sinks, which keeps the direct checksum and the copied one alike. Adding,
// dropping or reordering a value here changes the checksums, so older recordings would be reported
// as different.
template <class Sink>
void HashGridAndSprites(Sink& h) {
  for (size_t i = 0; i < size_t(kGridCells); ++i) {
    h.Add(BlockGrid[i]);
    h.Add(ExtraGrid[i]);
    h.Add(FlameGrid[i]);
    // Only whether a sprite is there counts, since its address differs from run to run.
    h.Add(uint8_t(BlockSprites[i] != nullptr));
    h.Add(uint8_t(ShadowSprites[i] != nullptr));
  }
  // Before the form exists there are no sprites to read, and the grids alone make up the checksum.
  if (!MainForm) return;
  const TSpriteEngine& engine = MainForm->SpriteEngine;
  h.Add(engine.Count());
  for (int i = 0; i < engine.Count(); ++i) {
    const TMyImageSprite* s = engine.Items(i);
    h.Add(s->X);
    h.Add(s->Y);
    h.Add(int32_t(s->Z));
    h.Add(s->Width);
    h.Add(s->Height);
    h.Add(s->CurrentFrame());
    h.Add(uint8_t(s->Visible));
    h.Add(uint8_t(s->IsDead()));
  }
}

// Flag 8 says the pads of places 1 to 3 follow the joystick; recordings
// without them (all made before there were four places) never set it.
bool HasOtherPads(const ReplayDevices& d) {
  for (const JoystickState& j : d.otherPads)
    if (!SameJoystick(j, JoystickState{})) return true;
  return false;
}

// The result runs from 0 to 15. Focus with a joystick present gives 2 + 4 = 6, which EncodeReplay
// writes as 7 because it keeps 0 for "no change".
uint32_t DevicesFlag(const ReplayDevices& d) {
  return (d.alt ? 1u : 0u) | (d.focus ? 2u : 0u) | (d.joystick.present ? 4u : 0u) | (HasOtherPads(d) ? 8u : 0u);
}

// Signed 32-bit values as small unsigned numbers: 0, -1, 1, -2, ... -> 0, 1, 2, 3, ...
uint32_t ZigZag(int32_t v) { return (uint32_t(v) << 1) ^ uint32_t(v >> 31); }
// Undoes ZigZag: 3 gives 1 ^ 0xFFFFFFFF, which is -2, and 4 gives 2 ^ 0, which is 2.
int32_t UnZigZag(uint64_t v) { return int32_t(uint32_t(v >> 1) ^ (0u - uint32_t(v & 1))); }

}  // namespace

uint32_t GridAndSpritesChecksum() {
  Hash h;
  HashGridAndSprites(h);
  return h.Value();
}

void CopyGridAndSprites(std::string& bytes) {
  bytes.clear();
  ByteCopy copy(bytes);
  HashGridAndSprites(copy);
}

// Gives the same value as the call without arguments would have given when CopyGridAndSprites
// filled the string.
uint32_t GridAndSpritesChecksum(const std::string& copied) {
  Hash h;
  h.AddBytes(copied.data(), copied.size());
  return h.Value();
}

// Takes in the random seed and the game clock besides what shows on the screen, so runs that drift
// apart can be told before the picture differs. Recorder and player both compare this value, so
// its list and order are part of what a recording means.
uint32_t PlayStateChecksum() {
  Hash h;
  h.Add(ScreenMode);
  h.Add(MenuPage);
  h.Add(GameKind);
  h.Add(PlayerCount);
  h.Add(StageNumber);
  h.Add(StagePhase);
  h.Add(Lives);
  h.Add(Score);
  h.Add(TimeLeft);
  h.Add(PlayOverlay);
  h.Add(Paused);
  h.Add(GameClock);
  h.Add(RandSeed);
  h.Add(RoundsWon);
  h.Add(Frags);
  h.Add(EnemyFrags);
  h.Add(BombsOut);
  h.Add(EnemySlotCount);
  h.Add(EnemySlotUsed);
  for (size_t i = 1; i <= size_t(kEnemySlots); ++i) h.Add(uint8_t(Enemies[i] != nullptr));
  HashGridAndSprites(h);
  return h.Value();
}

std::string EncodeReplay(const ReplayFile& file) {
  std::string body;
  PutNumber(body, file.seed);
  PutNumber(body, file.settings.size());
  body += file.settings;
  PutNumber(body, file.ticks.size());
  // Runs on across ticks, so each clock read is stored as its distance from the one before. The
  // subtraction wraps: from 0xFFFFFFF0 to 0x10 is 32, stored as 64, even though the clock started
  // again from 0.
  uint32_t last = 0;
  for (const ReplayTick& t : file.ticks) {
    PutNumber(body, t.clockReads.size());
    for (uint32_t r : t.clockReads) {
      PutNumber(body, ZigZag(int32_t(r - last)));
      last = r;
    }
    PutNumber(body, t.events.size());
    for (const ReplayEvent& e : t.events) {
      PutNumber(body, e.kind);
      PutNumber(body, e.key);
      if (e.kind == kReplayMouseMove || e.kind == kReplayMouseDown) {
        PutNumber(body, e.x);
        PutNumber(body, e.y);
      }
    }
    PutNumber(body, t.keyToggles.size());
    for (uint16_t k : t.keyToggles) PutNumber(body, k);
    if (t.devices) {
      // One more than the flags, so that 0 is free to mean that the devices are as they were.
      PutNumber(body, 1 + DevicesFlag(*t.devices));
      PutNumber(body, ZigZag(t.devices->joystick.x));
      PutNumber(body, ZigZag(t.devices->joystick.y));
      PutNumber(body, ZigZag(t.devices->joystick.z));
      PutNumber(body, t.devices->joystick.buttons);
      if (HasOtherPads(*t.devices))
        for (const JoystickState& j : t.devices->otherPads) {
          PutNumber(body, j.present ? 1 : 0);
          PutNumber(body, ZigZag(j.x));
          PutNumber(body, ZigZag(j.y));
          PutNumber(body, ZigZag(j.z));
          PutNumber(body, j.buttons);
        }
    } else {
      PutNumber(body, 0);
    }
    if (t.checksum) {
      PutNumber(body, 1);
      PutNumber(body, *t.checksum);
    } else {
      PutNumber(body, 0);
    }
  }
  // compressBound gives the largest size the packed body can take; compress2 then sets packedSize
  // to the size used, and the string is cut to that.
  uLongf packedSize = compressBound(uLong(body.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(body.data()),
            uLong(body.size()), 9);
  packed.resize(packedSize);
  std::string out(kMagic, sizeof kMagic);
  out.push_back(char(kReplayVersion & 0xFF));
  out.push_back(char(kReplayVersion >> 8));
  // The unpacked length goes in lowest byte first, whatever the machine's own byte order, and
  // DecodeReplay puts it together the same way.
  for (int i = 0; i < 4; ++i) out.push_back(char((body.size() >> (8 * i)) & 0xFF));
  return out + packed;
}

std::optional<ReplayFile> DecodeReplay(const std::string& bytes, std::string& error) {
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    error = "not a replay file";
    return std::nullopt;
  }
  // The casts to uint8_t keep a byte of 0x80 or more from turning negative where char is signed.
  const uint16_t version = uint16_t(uint8_t(bytes[8]) | (uint8_t(bytes[9]) << 8));
  if (version != kReplayVersion) {
    error = "replay version " + std::to_string(version) + " is not supported (this game reads version " +
            std::to_string(kReplayVersion) + ")";
    return std::nullopt;
  }
  uint32_t bodySize = 0;
  for (int i = 0; i < 4; ++i) bodySize |= uint32_t(uint8_t(bytes[size_t(10 + i)])) << (8 * i);
  // Tested before the buffer is made, so a damaged length cannot ask for more than 512 MiB.
  if (bodySize > kMaxBody) {
    error = "replay body too large";
    return std::nullopt;
  }
  std::string body(bodySize, '\0');
  uLongf got = bodySize;
  // Both a failed unpacking and a body shorter than the header promises count as damage.
  if (uncompress(reinterpret_cast<Bytef*>(body.data()), &got,
                 reinterpret_cast<const Bytef*>(bytes.data() + kHeaderSize), uLong(bytes.size() - kHeaderSize)) != Z_OK ||
      got != bodySize) {
    error = "replay body damaged";
    return std::nullopt;
  }
  Reader r(body);
  ReplayFile file;
  uint64_t v = 0, n = 0;
  auto fail = [&](const char* what) {
    error = std::string("replay damaged: ") + what;
    return std::nullopt;
  };
  if (!r.Small(v, UINT32_MAX)) return fail("seed");
  file.seed = uint32_t(v);
  // A length above the bytes that are left is refused before anything is allocated for it; the
  // counts below are held down in the same way.
  if (!r.Small(n, r.Left()) || !r.Bytes(file.settings, size_t(n))) return fail("settings");
  // Every tick takes at least five bytes, which bounds the count.
  if (!r.Small(n, r.Left() / 5)) return fail("tick count");
  file.ticks.resize(size_t(n));
  uint32_t last = 0;
  for (ReplayTick& t : file.ticks) {
    if (!r.Small(n, r.Left())) return fail("clock reads");
    t.clockReads.resize(size_t(n));
    for (uint32_t& read : t.clockReads) {
      if (!r.Small(v, UINT32_MAX)) return fail("clock read");
      // Adds the signed distance back with wrapping, which undoes the subtraction in EncodeReplay.
      read = last + uint32_t(UnZigZag(v));
      last = read;
    }
    // An event takes at least two bytes, one for its kind and one for its key.
    if (!r.Small(n, r.Left() / 2)) return fail("events");
    t.events.resize(size_t(n));
    for (ReplayEvent& e : t.events) {
      if (!r.Small(v, kReplayMouseDown)) return fail("event kind");
      e.kind = uint8_t(v);
      if (!r.Small(v, 0xFFFF)) return fail("event key");
      e.key = uint16_t(v);
      if (e.kind == kReplayMouseMove || e.kind == kReplayMouseDown) {
        if (!r.Small(v, 0xFFFF)) return fail("mouse x");
        e.x = uint16_t(v);
        if (!r.Small(v, 0xFFFF)) return fail("mouse y");
        e.y = uint16_t(v);
      }
    }
    if (!r.Small(n, r.Left())) return fail("key changes");
    t.keyToggles.resize(size_t(n));
    for (uint16_t& k : t.keyToggles) {
      // ReplayPlayer::Pump uses the code as an index into held_ without testing it, so its range
      // is settled here.
      if (!r.Small(v, kReplayKeyCodes - 1)) return fail("key code");
      k = uint16_t(v);
    }
    // The highest flags value is 15, written as 16.
    if (!r.Small(v, 16)) return fail("devices flag");
    if (v != 0) {
      ReplayDevices d;
      const uint32_t flags = uint32_t(v - 1);
      d.alt = flags & 1;
      d.focus = flags & 2;
      d.joystick.present = flags & 4;
      uint64_t x = 0, y = 0, z = 0, b = 0;
      if (!r.Number(x) || !r.Number(y) || !r.Number(z) || !r.Small(b, UINT32_MAX)) return fail("joystick");
      d.joystick.x = UnZigZag(x);
      d.joystick.y = UnZigZag(y);
      d.joystick.z = UnZigZag(z);
      d.joystick.buttons = uint32_t(b);
      if (flags & 8)
        for (JoystickState& j : d.otherPads) {
          uint64_t present = 0;
          if (!r.Small(present, 1) || !r.Number(x) || !r.Number(y) || !r.Number(z) || !r.Small(b, UINT32_MAX))
            return fail("controller");
          j = {present != 0, UnZigZag(x), UnZigZag(y), UnZigZag(z), uint32_t(b)};
        }
      t.devices = d;
    }
    if (!r.Small(v, 1)) return fail("checkpoint flag");
    if (v) {
      if (!r.Small(v, UINT32_MAX)) return fail("checksum");
      t.checksum = uint32_t(v);
    }
  }
  // Bytes left over mean that the fields were not read as they were written, so the whole file is
  // refused.
  if (!r.AtEnd()) return fail("bytes after the last tick");
  return file;
}

bool SaveReplay(const ReplayFile& file, const std::string& path) {
  const std::string bytes = EncodeReplay(file);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Closing before the test makes a failure to write out the last buffered bytes count too.
  out.close();
  return bool(out);
}

std::optional<ReplayFile> LoadReplay(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodeReplay(bytes, error);
}

namespace {

// The values whose change makes a checkpoint.
void WatchedState(uint32_t (&s)[5]) {
  s[0] = ScreenMode;
  s[1] = uint32_t(StageNumber);
  s[2] = uint32_t(StagePhase);
  s[3] = uint32_t(PlayOverlay);
  s[4] = uint32_t(Lives);
}

// Updates last on every call, so it must be called once per tick with no tick skipped; otherwise
// recorder and player would see changes on different ticks.
bool CheckpointDue(size_t tick, uint32_t (&last)[5]) {
  uint32_t now[5];
  WatchedState(now);
  const bool changed = std::memcmp(now, last, sizeof now) != 0;
  std::memcpy(last, now, sizeof now);
  return changed || tick % kCheckpointEvery == 0;
}

}  // namespace

// Stands between the game and the form while the wrapped platform pumps,
// writing down each event before the game sees it.
class ReplayRecorder::Tap final : public IEventSink {
 public:
  // Lives for one Pump only. The tick is held by reference, so no tick may be added to the list
  // while the inner platform pumps.
  Tap(IEventSink& sink, ReplayTick& tick) : sink_(sink), tick_(tick) {}
  void KeyDown(uint16_t& key) override {
    // Noted before the call, because the key is passed by reference and the game may change it.
    tick_.events.push_back({0, key});
    sink_.KeyDown(key);
  }
  void KeyUp(uint16_t& key) override {
    tick_.events.push_back({1, key});
    sink_.KeyUp(key);
  }
  void Activate() override {
    tick_.events.push_back({2, 0});
    sink_.Activate();
  }
  void Deactivate() override {
    tick_.events.push_back({3, 0});
    sink_.Deactivate();
  }
  void CloseRequested() override {
    tick_.events.push_back({4, 0});
    sink_.CloseRequested();
  }
  void MouseMove(int x, int y) override {
    tick_.events.push_back({kReplayMouseMove, 0, uint16_t(x), uint16_t(y)});
    sink_.MouseMove(x, y);
  }
  void MouseDown(int button, int x, int y) override {
    // The button travels in the event's key field, and ReplayPlayer::Pump takes it from there.
    tick_.events.push_back({kReplayMouseDown, uint16_t(button), uint16_t(x), uint16_t(y)});
    sink_.MouseDown(button, x, y);
  }

 private:
  IEventSink& sink_;
  ReplayTick& tick_;
};

ReplayRecorder::ReplayRecorder(Platform& inner, std::string path, std::string settingsText)
    : inner_(inner),
      wrapped_{*this, inner.display, *this, *this, inner.messageBox, inner.instanceMarker, inner.program, inner.sound},
      path_(std::move(path)) {
  file_.settings = std::move(settingsText);
  // Tick 0 takes the clock reads made before the first Pump, together with the devices as they
  // stand at the start.
  file_.ticks.emplace_back();
  devices_.alt = inner_.input.AltDown();
  devices_.focus = inner_.input.HasFocus();
  devices_.joystick = inner_.input.Joystick();
  // Place 0 is the joystick itself, so place p goes to index p - 1.
  for (int p = 1; p < kPadPlaces; ++p) devices_.otherPads[size_t(p - 1)] = inner_.input.Pad(p);
  file_.ticks.back().devices = devices_;
  WatchedState(lastState_);
}

// Saves the recording if Finish was not called before; finished_ keeps it from being written
// twice.
ReplayRecorder::~ReplayRecorder() { Finish(); }

bool ReplayRecorder::Finish() {
  if (finished_) return true;
  finished_ = true;
  return SaveReplay(file_, path_);
}

uint32_t ReplayRecorder::TickCount() {
  const uint32_t t = inner_.clock.TickCount();
  // Reads belong to the newest tick, so those made between two pumps are stored with the earlier
  // one.
  file_.ticks.back().clockReads.push_back(t);
  return t;
}

void ReplayRecorder::Pump(IEventSink& sink) {
  // The seed is taken from the clock during start-up, before the first pump.
  if (file_.ticks.size() == 1) file_.seed = RandSeed;
  file_.ticks.emplace_back();
  ReplayTick& tick = file_.ticks.back();
  // Asks for every key code but stores only those whose state changed; the player flips the same
  // codes to arrive at the same state.
  for (int vk = 0; vk < kReplayKeyCodes; ++vk) {
    const bool down = inner_.input.KeyDown(vk);
    if (down != held_[size_t(vk)]) {
      held_[size_t(vk)] = down;
      tick.keyToggles.push_back(uint16_t(vk));
    }
  }
  ReplayDevices now;
  now.alt = inner_.input.AltDown();
  now.focus = inner_.input.HasFocus();
  now.joystick = inner_.input.Joystick();
  for (int p = 1; p < kPadPlaces; ++p) now.otherPads[size_t(p - 1)] = inner_.input.Pad(p);
  if (!(now == devices_)) {
    devices_ = now;
    tick.devices = now;
  }
  // Taken before the events reach the game, as in ReplayPlayer::Pump. The new tick is already in
  // the list, so size - 1 is its index and equals the player's tick_.
  if (CheckpointDue(file_.ticks.size() - 1, lastState_)) tick.checksum = PlayStateChecksum();
  Tap tap(sink, tick);
  inner_.events.Pump(tap);
}

ReplayPlayer::ReplayPlayer(ReplayFile file) : file_(std::move(file)) {
  // An empty recording gets one empty tick, so that reading file_.ticks[tick_] is valid from the
  // start.
  if (file_.ticks.empty()) file_.ticks.emplace_back();
  if (file_.ticks[0].devices) devices_ = *file_.ticks[0].devices;
  WatchedState(lastState_);
}

void ReplayPlayer::Diverged(std::string what) {
  // Only the first difference is kept, since later ones may merely follow from it.
  if (!first_) first_ = Divergence{tick_, std::move(what)};
}

uint32_t ReplayPlayer::TickCount() {
  const ReplayTick& t = file_.ticks[tick_];
  if (readIndex_ < t.clockReads.size()) {
    lastRead_ = t.clockReads[readIndex_++];
  } else {
    // Counting on past the end keeps EndTick from also reporting too few reads; the game gets the
    // last recorded time once more.
    ++readIndex_;
    Diverged("the game read the clock more often than recorded");
  }
  return lastRead_;
}

void ReplayPlayer::EndTick() {
  if (tick_ < file_.ticks.size() && readIndex_ < file_.ticks[tick_].clockReads.size())
    Diverged("the game read the clock less often than recorded");
}

void ReplayPlayer::Pump(IEventSink& sink) {
  // Closes the tick that ends here, before tick_ moves on and readIndex_ starts again from 0.
  EndTick();
  if (tick_ == 0 && RandSeed != file_.seed) Diverged("the random seed differs from the recorded one");
  // On the last tick there is nothing more to feed: tick_ stays where it is and no events are
  // sent.
  if (tick_ + 1 >= file_.ticks.size()) {
    Diverged("the game ran past the end of the recording");
    return;
  }
  ++tick_;
  readIndex_ = 0;
  const ReplayTick& t = file_.ticks[tick_];
  for (uint16_t k : t.keyToggles) held_[k] = !held_[k];
  if (t.devices) devices_ = *t.devices;
  // Called even when the tick carries a checksum, because it also brings lastState_ up to date for
  // the next tick.
  const bool due = CheckpointDue(tick_, lastState_);
  if (t.checksum) {
    ++checkpoints_;
    const uint32_t now = PlayStateChecksum();
    if (now != *t.checksum) Diverged("the play state checksum differs from the recorded one");
  } else if (due) {
    // The recorder would have stored a checksum here, so its absence means that the watched values
    // went another way.
    Diverged("the screen, stage, phase, overlay or lives changed where the recording did not");
  }
  for (const ReplayEvent& e : t.events) {
    // A copy, because the handlers take the key by reference and could otherwise change the
    // recording.
    uint16_t key = e.key;
    switch (e.kind) {
      case 0: sink.KeyDown(key); break;
      case 1: sink.KeyUp(key); break;
      case 2: sink.Activate(); break;
      case 3: sink.Deactivate(); break;
      case kReplayMouseMove: sink.MouseMove(e.x, e.y); break;
      case kReplayMouseDown: sink.MouseDown(e.key, e.x, e.y); break;
      // Takes kind 4, the request to close; DecodeReplay lets no kind above kReplayMouseDown
      // through.
      default: sink.CloseRequested(); break;
    }
  }
}

std::unique_ptr<ReplayRecorder> RecorderFromEnvironment(Platform& platform) {
  const char* path = std::getenv(kRecordEnvironment);
  // An unset or empty variable means no recording, and the caller gets nullptr.
  if (!path || !*path) return nullptr;
  // The settings are kept as raw text, read once when the recorder is made; a file that cannot be
  // opened gives an empty text.
  std::ifstream in(GamePath(kSettingsFileName), std::ios::binary);
  std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::make_unique<ReplayRecorder>(platform, path, std::move(settings));
}

}  // namespace zmx
