/*
 * Picks the catalogue line of the music to play, fetches its module and parses it into Module.
 * LoadModule runs the whole path, and LoadModuleFromBytes does the parsing: header and orders
 * first, then the pointers, then the instruments and patterns they lead to. The player and the
 * mixer read the result through InstrumentSample and the header accessors. ModuleLoaded is false
 * during a load and set only at its end, while MusicChangePending tells RenderMusic to fade out
 * the music before.
 */
#include "audio/module.h"

#include <algorithm>

#include "app/game_state.h"
#include "app/settings.h"
#include "assets/archive.h"
#include "assets/packs.h"
#include "audio/audio_state.h"
#include "audio/mixer.h"
#include "audio/player.h"

namespace zmx {

namespace {

// Largest SamplePool: the instrument header keeps the first index in 24 bits.
constexpr size_t kMaxPoolValues = size_t{1} << 24;

// Low byte first: 0xAB, 0x20 gives 0x20AB, which is 8363.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutWord(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// A 16-bit number of the module at offset; nullopt past its end.
std::optional<uint16_t> ReadWord(const std::vector<uint8_t>& m, size_t offset) {
  if (offset + 2 > m.size()) return std::nullopt;
  return Word(&m[offset]);
}

// Adds one record for each pointer, empty ones too, so that instrument numbers keep matching their
// places. The headers are rewritten on the way: what pointed into the module afterwards points
// into SamplePool, which must be empty at the start.
void LoadInstruments(const std::vector<uint8_t>& m, const std::vector<std::optional<uint16_t>>& ptrs) {
  size_t poolIndex = 0;
  for (const std::optional<uint16_t>& ptr : ptrs) {
    std::array<uint8_t, kInstrumentSize> h{};
    // Parapointer 0 or one outside the module: an empty instrument.
    if (ptr && *ptr != 0) {
      const size_t at = size_t{*ptr} * 16;
      // A header cut short by the module's end keeps zeros in the rest.
      if (at < m.size()) std::copy_n(m.begin() + static_cast<std::ptrdiff_t>(at), std::min(kInstrumentSize, m.size() - at), h.begin());
    }
    if (Word(&h[0x20]) == 0) PutWord(&h[0x20], 8363);
    if (h[0x00] == 1) {
      // The high byte comes first, then the low word, in units of 16 bytes: 1 and 2 give 65538 *
      // 16 = 1048608. It must be read before the field is overwritten below.
      const size_t dataOffset = ((size_t{h[0x0D]} << 16) | Word(&h[0x0E])) * 16;
      const bool looped = (h[0x1F] & 1) != 0;
      const bool is16 = (h[0x1F] & 4) != 0;
      // With the loop end as its length, the sample ends for the mixer where it has to wrap, and
      // data past the loop is not loaded.
      if (looped) PutWord(&h[0x10], Word(&h[0x18]));
      size_t length = Word(&h[0x10]);
      if (poolIndex + length > kMaxPoolValues) {
        length = 0;  // beyond what the player can address: no sample
        PutWord(&h[0x10], 0);
      }
      // Pool index 70000 is stored as 1 and 4464; InstrumentSample puts the two together again.
      h[0x0D] = static_cast<uint8_t>((poolIndex >> 16) & 0xFF);
      PutWord(&h[0x0E], static_cast<uint32_t>(poolIndex & 0xFFFF));
      const int32_t volume = std::min<int32_t>(h[0x1C], 64);
      Module.SamplePool.resize(poolIndex + length);
      const size_t width = is16 ? 2 : 1;
      for (size_t k = 0; k < length; ++k) {
        const size_t at = dataOffset + k * width;
        int32_t value = 0;  // data missing from the module: silence
        if (at + width <= m.size()) {
          // A byte is widened so that both widths centre on 32768: 192 becomes 49152, less 32768
          // is 16384, and at volume 64 the pool gets 1048576.
          const int32_t raw = is16 ? Word(&m[at]) : m[at] * 256;
          value = volume * (raw - 32768);
        }
        Module.SamplePool[poolIndex + k] = value;
      }
      h[0x1F] = static_cast<uint8_t>(h[0x1F] | 4);
      poolIndex += length;
    }
    Module.Instruments.push_back(h);
  }
}

// The three lists grow together, one entry for each pointer. A pattern with no data has 0 bytes
// stored, and ReadRow plays it as 64 empty rows.
void LoadPatterns(const std::vector<uint8_t>& m, const std::vector<std::optional<uint16_t>>& ptrs) {
  for (const std::optional<uint16_t>& ptr : ptrs) {
    uint32_t length = 0;
    uint32_t stored = 0;
    const size_t start = Module.PatternPool.size();
    if (ptr && *ptr != 0) {
      const size_t at = size_t{*ptr} * 16;
      // A length word that could be read means at + 2 is within the module, so the subtraction
      // below cannot wrap.
      if (std::optional<uint16_t> len = ReadWord(m, at)) {
        length = *len;
        // The length counts its own word; the bytes after it are taken up
        // to that length (a writer that leaves the word out is covered
        // too, since rows end by count, not by length).
        stored = static_cast<uint32_t>(std::min<size_t>(length, m.size() - (at + 2)));
        Module.PatternPool.insert(Module.PatternPool.end(), m.begin() + static_cast<std::ptrdiff_t>(at + 2),
                                  m.begin() + static_cast<std::ptrdiff_t>(at + 2 + stored));
      }
    }
    Module.PatternStart.push_back(static_cast<uint32_t>(start));
    Module.PatternLength.push_back(length);
    Module.PatternStored.push_back(stored);
  }
}

}  // namespace

int32_t OrdNum() { return Word(&Module.Header[0x20]); }
int32_t InsNum() { return Word(&Module.Header[0x22]); }
int32_t PatNum() { return Word(&Module.Header[0x24]); }

// A number out of range gives the defaults: no sample, length 0 and a c2spd of 8363. An instrument
// of another type still gives its own c2spd.
TSampleInfo InstrumentSample(int32_t instrument) {
  TSampleInfo s;
  if (instrument < 1 || static_cast<size_t>(instrument) > Module.Instruments.size()) return s;
  const auto& h = Module.Instruments[static_cast<size_t>(instrument - 1)];
  s.c2spd = Word(&h[0x20]);
  if (h[0x00] != 1) return s;
  s.valid = true;
  s.base = (h[0x0D] << 16) | Word(&h[0x0E]);
  s.length = Word(&h[0x10]);
  s.loopBegin = Word(&h[0x14]);
  s.looped = (h[0x1F] & 1) != 0;
  return s;
}

bool LoadModuleFromBytes(const std::vector<uint8_t>& m) {
  ModuleLoaded = false;
  RenderState = -1;
  MusicChangePending = false;
  if (m.size() < kModuleHeaderSize) {
    FadeOutQueuedMusic();
    return false;
  }

  // The pools keep their memory between loads.
  Module.OrderList.clear();
  Module.Instruments.clear();
  Module.SamplePool.clear();
  Module.PatternPool.clear();
  Module.PatternStart.clear();
  Module.PatternLength.clear();
  Module.PatternStored.clear();

  std::copy_n(m.begin(), kModuleHeaderSize, Module.Header.begin());
  const uint16_t ordNum = Word(&m[0x20]);
  const uint16_t insNum = Word(&m[0x22]);
  const uint16_t patNum = Word(&m[0x24]);
  const uint16_t flags = Word(&m[0x26]);
  const uint16_t cwtv = Word(&m[0x28]);
  Module.FastVolumeSlides = cwtv == 0x1300 || (flags & 0x40) != 0;

  size_t at = kModuleHeaderSize;
  const size_t ordersHeld = std::min<size_t>(ordNum, m.size() - at);
  Module.OrderList.assign(m.begin() + static_cast<std::ptrdiff_t>(at),
                          m.begin() + static_cast<std::ptrdiff_t>(at + ordersHeld));
  // Moves on by the count the module states, not the orders kept, because the pointers come after
  // the whole list.
  at += ordNum;
  const auto cut = std::find(Module.OrderList.begin(), Module.OrderList.end(), uint8_t{255});
  // Orders 0, 1, 255, 2 leave a count of 2. The count also shrinks when the list is cut short, so
  // an OrderIndex below OrdNum() stays inside OrderList.
  PutWord(&Module.Header[0x20], static_cast<uint32_t>(cut - Module.OrderList.begin()));

  std::vector<std::optional<uint16_t>> insPtrs(insNum), patPtrs(patNum);
  // The offset moves on even past the module's end, where every further pointer reads as nullopt.
  for (auto& p : insPtrs) { p = ReadWord(m, at); at += 2; }
  for (auto& p : patPtrs) { p = ReadWord(m, at); at += 2; }

  Module.MixChannelCount = 0;
  for (int c = 0; c < kModuleChannels; ++c) {
    const uint8_t setting = Module.Header[0x40 + c];
    // PanGain divides by this count, so more channels in use make each one quieter.
    if (setting != 255) ++Module.MixChannelCount;
    Module.ChannelPan[c] = setting <= 7 ? 3 : 12;
    Channels[c].pan = Module.ChannelPan[c];
  }

  LoadInstruments(m, insPtrs);
  LoadPatterns(m, patPtrs);

  // The music needs the device even while effects are off; it is opened
  // here if it is not open yet, never set up anew.
  if (SoundDevice && !SoundDevice->Initialized()) SoundDevice->Initialize();
  MusicChangePending = true;
  ChunkBytes = 30000;
  FillIndex = 0;
  // Takes speed and tempo from Module.Header, so the header must have been copied by now.
  ResetPlayer();
  ModuleLoaded = true;
  return true;
}

bool IsMusicLine(std::string_view line) {
  const size_t semi = line.find(';');
  // Without a ';' the search gives npos, and substr keeps the whole line.
  const std::string cut = TrimBlanks(line.substr(0, semi));
  return TrimBlanks(GetField(cut, 1)) == "music" && cut.find(".s3m") != std::string::npos;
}

bool IsOwnModuleLine(std::string_view line) {
  const size_t semi = line.find(';');
  const std::string cut = TrimBlanks(line.substr(0, semi));
  return TrimBlanks(GetField(cut, 1)).rfind("music_", 0) == 0 && cut.find(".s3m") != std::string::npos;
}

// The pointer leads into CatalogLines and holds only while that list is left unchanged.
const std::string* MusicLineInForce() {
  if (ScreenMode == ScreenModes::Play && GameKind == GameKinds::Battle) {
    for (const std::string& line : CatalogLines)
      if (IsOwnModuleLine(line) && TrimBlanks(GetField(TrimBlanks(line.substr(0, line.find(';'))), 1)) == kBattleModuleName)
        return &line;
  }
  if (!PackInForce.empty()) {
    for (size_t i = 0; i < CatalogLines.size() && i < CatalogOwners.size(); ++i)
      if (CatalogOwners[i] == PackInForce && IsOwnModuleLine(CatalogLines[i])) return &CatalogLines[i];
  }
  const std::string* found = nullptr;
  for (const std::string& line : CatalogLines)
    if (IsMusicLine(line)) found = &line;  // the last one wins
  return found;
}

std::optional<std::vector<uint8_t>> FetchMusicModule() {
  const std::string* found = MusicLineInForce();
  if (!found) return std::nullopt;
  const std::string cut = TrimBlanks(std::string_view(*found).substr(0, found->find(';')));
  const std::optional<int32_t> offset = ParseDecimal(TrimBlanks(GetField(cut, 3)));
  const std::optional<int32_t> size = ParseDecimal(TrimBlanks(GetField(cut, 4)));
  if (!offset || !size || *offset < 0 || *size <= 0) return std::nullopt;
  return FetchEntry(*offset, *size);
}

void LoadModule() {
  ModuleLoaded = false;
  RenderState = -1;
  if (std::optional<std::vector<uint8_t>> bytes = FetchMusicModule()) {
    LoadModuleFromBytes(*bytes);
  } else {
    // No new module follows, and RenderMusic does its fade only for a loaded one, so the old music
    // has to be faded here.
    MusicChangePending = false;
    FadeOutQueuedMusic();
  }
}

void FadeOutQueuedMusic() {
  if (SoundDevice) SoundDevice->FadeOutMusic(kMusicFadeFrames);
}

}  // namespace zmx
