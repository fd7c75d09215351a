// Renders every module of the shipped resource.dat through the game's own
// player and mixer (no interpolation, no volume ramp), channel by channel,
// and checks what a listener would notice: clicks where rows start, a mix
// that drops out (or, in the tunes not yet written by hand, notes that
// outlive their pattern), a loop that does not join, levels out of range
// against the effects, no arc, melody and bass off the centre, and fizz
// above 10 kHz. With ZMX_MUSIC_WAV_DIR set it also writes each module's
// mix, once through its loop, as a WAV file there (scripts/render_music.sh).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio/wave_list.h"
#include "audio_fixture.h"

namespace zmx::test {
namespace {

constexpr double kRate = 44100;
constexpr size_t kEdge = 64;  // frames each side of a row start looked at for a click

double Db(double ratio) { return ratio > 0 ? 20 * std::log10(ratio) : -200; }

struct Entry {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Every module of the build's resource.dat: the shared "music" line and
// the modules of their own ("music_" names).
std::vector<Entry> ShippedModules() {
  const std::string oldFolder = GameFolder;
  GameFolder = std::string(ZMX_TEST_BINARY_DIR) + "/game";
  std::vector<Entry> out;
  if (std::filesystem::exists(GamePath(kArchiveFileName)) && ReadCatalog() == CatalogResult::Ok) {
    for (const std::string& line : CatalogLines) {
      if (!IsMusicLine(line) && !IsOwnModuleLine(line)) continue;
      const std::string name = TrimBlanks(GetField(line, 1));
      const int64_t offset = std::atoll(GetField(line, 3).c_str()), size = std::atoll(GetField(line, 4).c_str());
      if (auto bytes = FetchEntry(offset, size)) out.push_back({name, *bytes});
    }
  }
  CatalogLines.clear();
  GameFolder = oldFolder;
  return out;
}

// The effects' waves, by name, from the same archive.
std::map<std::string, std::vector<uint8_t>> ShippedEffects() {
  const std::string oldFolder = GameFolder;
  GameFolder = std::string(ZMX_TEST_BINARY_DIR) + "/game";
  std::map<std::string, std::vector<uint8_t>> out;
  if (std::filesystem::exists(GamePath(kArchiveFileName)) && ReadCatalog() == CatalogResult::Ok) {
    for (const std::string& line : CatalogLines) {
      if (line.find(".wav") == std::string::npos) continue;
      const int64_t offset = std::atoll(GetField(line, 3).c_str()), size = std::atoll(GetField(line, 4).c_str());
      if (auto bytes = FetchEntry(offset, size)) out[TrimBlanks(GetField(line, 1))] = *bytes;
    }
  }
  CatalogLines.clear();
  GameFolder = oldFolder;
  return out;
}

// A 4th-order Butterworth high-pass at 10 kHz (two biquads).
class HighPass10k {
 public:
  HighPass10k() {
    const double w = 2 * M_PI * 10000 / kRate, c = std::cos(w), s = std::sin(w);
    const double qs[2] = {0.5411961, 1.3065630};
    for (int k = 0; k < 2; ++k) {
      const double alpha = s / (2 * qs[k]), a0 = 1 + alpha;
      stage_[k] = {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
    }
  }
  double Step(double x) {
    for (auto& st : stage_) {
      const double y = st.b0 * x + st.z1;
      st.z1 = st.b1 * x - st.a1 * y + st.z2;
      st.z2 = st.b2 * x - st.a2 * y;
      x = y;
    }
    return x;
  }

 private:
  struct Biquad {
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
  };
  std::array<Biquad, 2> stage_{};
};

struct ChannelFigures {
  std::string role;  // the name of the first instrument it plays aloud
  double energyL = 0, energyR = 0, energyHigh = 0;
  int noteStarts = 0, rowStarts = 0, clicks = 0;
  int soundingAtPatternEnd = 0;
  double worstStep = 0;  // the largest step at a row start over its local slope
  HighPass10k highPass;
  std::vector<int32_t> tail;  // the last kEdge mono frames of the last row
};

struct Figures {
  std::string name;
  double loopSeconds = 0, totalSeconds = 0;
  bool joined = false;          // the song jumped back to an earlier order
  size_t loopDifferences = 0;   // frames that differ between the first pass and the repeat
  int peak = 0;
  double rms = 0;
  double quietestPattern = 1e9, loudestPattern = -1e9;  // dBFS RMS
  bool matchesRenderRow = true;
  std::vector<ChannelFigures> channels;
  std::vector<int16_t> firstPass;  // the mix from order 0 to the jump, stereo
  // Where the tune rests on purpose (S00 marks the first row of a bar of
  // rest), as frames of the first pass.
  std::vector<std::pair<size_t, size_t>> rests;
};

constexpr size_t kDropWindow = 220;  // 5 ms

// Drop-outs of the mix: the level of 5 ms windows 20 dB or more under
// the loudest window of the 250 ms before, for 10 ms or more, outside the
// marked rests (a rest and the 250 ms after it). The start of each.
std::vector<double> DropOuts(const Figures& f) {
  const std::vector<int16_t>& v = f.firstPass;
  std::vector<double> db;
  for (size_t at = 0; 2 * (at + kDropWindow) <= v.size(); at += kDropWindow) {
    double e = 0;
    for (size_t k = 2 * at; k < 2 * (at + kDropWindow); ++k) e += double(v[k]) * v[k];
    db.push_back(10 * std::log10(e / double(2 * kDropWindow) + 1e-3));
  }
  const size_t back = size_t(0.25 * kRate) / kDropWindow;
  std::vector<double> drops;
  size_t run = 0;
  for (size_t w = back; w < db.size(); ++w) {
    const size_t frame = w * kDropWindow;
    bool resting = false;
    for (const auto& [from, to] : f.rests) resting = resting || (frame + kDropWindow > from && frame < to + size_t(0.25 * kRate));
    double before = -200;
    for (size_t k = w - back; k < w; ++k) before = std::max(before, db[k]);
    const bool dropped = !resting && before > 40 && db[w] <= before - 20;
    run = dropped ? run + 1 : 0;
    if (run == 2) drops.push_back(double(frame - kDropWindow) / kRate);
  }
  return drops;
}

// The archive entries of the tunes written by hand (data/music/*.tune,
// their "entry" and "also" lines).
std::set<std::string> WrittenTunes() {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(std::string(ZMX_SOURCE_DIR) + "/data/music", ec)) {
    if (e.path().extension() != ".tune") continue;
    std::ifstream in(e.path());
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string key, value;
      if (words >> key >> value && (key == "entry" || key == "also")) out.insert(value);
    }
  }
  return out;
}

std::string InstrumentName(int32_t instrument) {
  if (instrument < 1 || size_t(instrument) > Module.Instruments.size()) return {};
  const auto& h = Module.Instruments[size_t(instrument - 1)];
  std::string n(reinterpret_cast<const char*>(&h[0x30]), 28);
  return n.substr(0, n.find('\0'));
}

class Soundtrack : public AudioTest {
 protected:
  // Plays the module from its start through its loop jump and ten seconds
  // on, each channel mixed alone into RenderBuffer by the game's mixer
  // (the rows read, started and ended as RenderRow does).
  Figures Render(const Entry& e) {
    Figures f;
    f.name = e.name;
    EXPECT_TRUE(LoadModuleFromBytes(e.bytes)) << e.name;
    f.channels.resize(kModuleChannels);
    std::vector<int16_t> mix;
    std::vector<size_t> orderStart(size_t(OrdNum()) + 1, SIZE_MAX);
    size_t joinFrame = 0, loopStart = 0, patternStart = 0;
    double patternEnergy = 0;
    std::vector<int32_t> stemL, stemR;
    const size_t limit = size_t(600 * kRate);
    while (OrderIndex < OrdNum() && mix.size() / 2 < limit) {
      if (f.joined && mix.size() / 2 >= joinFrame + size_t(10 * kRate)) break;
      SkipMissingPatterns();
      if (OrderIndex >= OrdNum()) break;
      const int32_t n = RowFrames();
      const size_t frame = mix.size() / 2;
      const bool patternBegins = PatternRow == 0;
      const int32_t orderBefore = OrderIndex;
      if (patternBegins && !f.joined) orderStart[size_t(OrderIndex)] = frame;
      if (patternBegins && frame > 0 && !f.joined) {
        const double db = Db(std::sqrt(patternEnergy / double(2 * (frame - patternStart))) / 32768);
        f.quietestPattern = std::min(f.quietestPattern, db);
        f.loudestPattern = std::max(f.loudestPattern, db);
        patternStart = frame;
        patternEnergy = 0;
      }
      ReadNextRow();
      if (!f.joined)
        for (int c = 0; c < kModuleChannels; ++c)
          if (ChannelEnabled(c) && Channels[size_t(c)].effect == 19 && Channels[size_t(c)].param == 0)
            f.rests.push_back({frame, frame + 16 * size_t(n)});
      std::array<bool, kModuleChannels> started{};
      for (int c = 0; c < kModuleChannels; ++c) {
        TChannel& ch = Channels[size_t(c)];
        started[size_t(c)] = ch.newNote && ch.note < 254;
        if (started[size_t(c)] && ch.volume != 0 && f.channels[size_t(c)].role.empty())
          f.channels[size_t(c)].role = InstrumentName(ch.instrument);
      }
      StartRow();
      std::vector<int32_t> rowMix(size_t(2 * n), 0);
      for (int c = 0; c < kModuleChannels; ++c) {
        if (!ChannelEnabled(c)) continue;
        std::fill_n(RenderBuffer.begin(), 2 * n, int16_t{0});
        MixChannelRow(c, 0, n);
        ChannelFigures& cf = f.channels[size_t(c)];
        stemL.assign(size_t(n), 0);
        for (int32_t k = 0; k < n; ++k) {
          const int32_t l = LeftAt(k), r = RightAt(k);
          rowMix[size_t(2 * k)] += l;
          rowMix[size_t(2 * k + 1)] += r;
          stemL[size_t(k)] = l + r;
          if (!f.joined) {
            cf.energyL += double(l) * l;
            cf.energyR += double(r) * r;
            const double h = cf.highPass.Step(double(l + r));
            cf.energyHigh += h * h;
          }
        }
        if (started[size_t(c)]) ++cf.noteStarts;
        // A click: the step into the row far above the steepest slope
        // around it, and above the rounding's level.
        if (cf.tail.size() == kEdge && size_t(n) > kEdge) {
          const double step = std::abs(stemL[0] - cf.tail.back());
          double slope = 1;
          for (size_t k = 1; k < kEdge; ++k) {
            slope = std::max(slope, double(std::abs(cf.tail[k] - cf.tail[k - 1])));
            slope = std::max(slope, double(std::abs(stemL[k] - stemL[k - 1])));
          }
          ++cf.rowStarts;
          cf.worstStep = std::max(cf.worstStep, step / slope);
          if (step > 4 * slope && step > 40) ++cf.clicks;
        }
        // What sounds at a pattern's end must not be a note held over.
        if (patternBegins && frame > 0 && !cf.tail.empty()) {
          bool sounding = false;
          for (int32_t v : cf.tail) sounding = sounding || v != 0;
          if (sounding) ++cf.soundingAtPatternEnd;
        }
        cf.tail.assign(stemL.end() - long(std::min<size_t>(kEdge, size_t(n))), stemL.end());
      }
      EndRow();
      for (int32_t v : rowMix) {
        const int16_t s = static_cast<int16_t>(std::clamp(v, -32768, 32767));
        mix.push_back(s);
        if (!f.joined) {
          f.peak = std::max(f.peak, std::abs(int(s)));
          patternEnergy += double(s) * s;
        }
      }
      // A jump back: the next row is the first of an order at or before
      // this one (playing on, it would be the next order's).
      if (!f.joined && PatternRow == 0 && OrderIndex <= orderBefore) {
        f.joined = true;
        joinFrame = mix.size() / 2;
        loopStart = orderStart[size_t(OrderIndex)];
        f.loopSeconds = double(joinFrame - loopStart) / kRate;
        f.totalSeconds = double(joinFrame) / kRate;
        f.firstPass.assign(mix.begin(), mix.end());
      }
    }
    if (f.joined) {
      double energy = 0;
      for (size_t k = 2 * loopStart; k < 2 * joinFrame; ++k) energy += double(mix[k]) * mix[k];
      f.rms = std::sqrt(energy / double(2 * (joinFrame - loopStart))) / 32768;
      for (size_t k = 0; 2 * (joinFrame + k) + 1 < mix.size(); ++k)
        for (size_t side = 0; side < 2; ++side)
          if (mix[2 * (joinFrame + k) + side] != mix[2 * (loopStart + k) + side]) ++f.loopDifferences;
    }
    // The stems add up to what RenderRow mixes: the first 64 rows again.
    EXPECT_TRUE(LoadModuleFromBytes(e.bytes));
    size_t at = 0;
    for (int row = 0; row < 64 && f.matchesRenderRow; ++row) {
      const int32_t n = PlayRow();
      for (int32_t k = 0; k < 2 * n && at + size_t(k) < mix.size(); ++k)
        if (RenderBuffer[size_t(k)] != mix[at + size_t(k)]) f.matchesRenderRow = false;
      at += size_t(2 * n);
    }
    return f;
  }
};

bool IsDrum(const std::string& role) {
  for (const char* drum : {"kick", "snare", "tom", "hat", "shaker", "crash", "rim"})
    if (role.find(drum) != std::string::npos) return true;
  return false;
}

double Pan(const ChannelFigures& c) { return 10 * std::log10(std::max(1.0, c.energyR) / std::max(1.0, c.energyL)); }

// Writes the first pass of a module's mix as a 16-bit stereo WAV.
void WriteWav(const std::string& path, const std::vector<int16_t>& values) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return;
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, out); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, out); };
  const uint32_t bytes = uint32_t(values.size() * 2);
  std::fwrite("RIFF", 1, 4, out);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, out);
  u32(16), u16(1), u16(2), u32(44100), u32(44100 * 4), u16(4), u16(16);
  std::fwrite("data", 1, 4, out);
  u32(bytes);
  std::fwrite(values.data(), 2, values.size(), out);
  std::fclose(out);
}

// The modules' level is set against a typical effect (the median of the
// effects' RMS over their length); the sound process test checks the menu
// music against it in the running game.
double TypicalEffectDb() {
  std::vector<double> dbs;
  for (const auto& [name, bytes] : ShippedEffects()) {
    const std::optional<PcmWave> w = ParseWave(bytes);
    if (!w || w->values.empty()) continue;
    double e = 0;
    for (int16_t v : w->values) e += double(v) * v;
    dbs.push_back(Db(std::sqrt(e / double(w->values.size())) / 32768));
  }
  std::sort(dbs.begin(), dbs.end());
  return dbs.empty() ? -200 : dbs[dbs.size() / 2];
}

TEST_F(Soundtrack, EveryShippedModulePlaysCleanThroughTheGamesMixer) {
  const std::vector<Entry> modules = ShippedModules();
  if (modules.empty()) GTEST_SKIP() << "no resource.dat with music in the build's game folder";
  // The theme, eight worlds, the menu and the battles.
  for (const char* name : {"music", "music_meadow", "music_caves", "music_sea", "music_forest", "music_temple",
                           "music_factory", "music_ice", "music_citadel", "music_menu", "music_battle"}) {
    EXPECT_TRUE(std::any_of(modules.begin(), modules.end(), [&](const Entry& e) { return e.name == name; }))
        << name << " is not shipped";
  }
  const std::set<std::string> written = WrittenTunes();
  const double typical = TypicalEffectDb();
  const char* wavDir = std::getenv("ZMX_MUSIC_WAV_DIR");
  std::printf("  typical effect %.1f dBFS RMS\n", typical);
  std::printf("  %-14s %6s %6s %7s %7s %11s %7s %6s %6s %6s %6s %6s\n", "module", "loop s", "peak", "RMS", "pattern",
              "clicks/rows", "held", "pan M", "pan B", "hf M", "hf B", "hf max");
  for (const Entry& e : modules) {
    SCOPED_TRACE(e.name);
    Figures f = Render(e);
    ASSERT_TRUE(f.joined) << "the song never jumps back to loop";
    int clicks = 0, rowStarts = 0, held = 0;
    const ChannelFigures* melody = nullptr;
    const ChannelFigures* bass = nullptr;
    for (const ChannelFigures& c : f.channels) {
      clicks += c.clicks;
      rowStarts += c.rowStarts;
      const bool drum = IsDrum(c.role);
      if (!drum) held += c.soundingAtPatternEnd;
      // The loudest channel of each (an echo of the lead may sit aside).
      const auto louder = [&](const ChannelFigures* than) {
        return !than || c.energyL + c.energyR > than->energyL + than->energyR;
      };
      if (c.role == "lead" && louder(melody)) melody = &c;
      if (c.role == "bass" && louder(bass)) bass = &c;
      EXPECT_EQ(c.clicks, 0) << c.role << ": " << c.clicks << " of " << c.rowStarts
                             << " row starts step far above the local slope (worst " << c.worstStep << " times)";
      // A tune written by hand lets notes ring across bar lines (one
      // channel fades while the next starts); the mix must not drop out.
      if (!drum && !written.count(e.name)) {
        EXPECT_EQ(c.soundingAtPatternEnd, 0) << c.role << " still sounds where its pattern ends";
      }
    }
    ASSERT_NE(melody, nullptr) << "no channel plays the lead";
    ASSERT_NE(bass, nullptr) << "no channel plays the bass";
    const auto highDb = [](const ChannelFigures& c) {
      return 10 * std::log10(std::max(1e-20, c.energyHigh) / std::max(1.0, c.energyL + c.energyR));
    };
    double worstHigh = -200;
    for (const ChannelFigures& c : f.channels)
      if (!c.role.empty() && !IsDrum(c.role)) worstHigh = std::max(worstHigh, highDb(c));
    std::printf("  %-14s %6.1f %6.1f %7.1f %3.0f..%-3.0f %5d/%-5d %7d %+6.1f %+6.1f %6.1f %6.1f %6.1f\n", e.name.c_str(),
                f.loopSeconds, Db(f.peak / 32768.0), Db(f.rms), f.quietestPattern, f.loudestPattern, clicks, rowStarts,
                held, Pan(*melody), Pan(*bass), highDb(*melody), highDb(*bass), worstHigh);
    EXPECT_TRUE(f.matchesRenderRow) << "the channels mixed one by one differ from RenderRow";
    if (written.count(e.name)) {
      // A loop of 2.5 to 4 minutes, an arc of 8 dB or more between its
      // quietest and loudest pattern, and fewer than one drop-out a minute.
      EXPECT_GE(f.loopSeconds, 150.0);
      EXPECT_LE(f.loopSeconds, 240.0);
      EXPECT_GE(f.loudestPattern - f.quietestPattern, 8.0);
      const std::vector<double> drops = DropOuts(f);
      std::string at;
      for (double t : drops) at += " " + std::to_string(t).substr(0, 6) + " s";
      EXPECT_LT(double(drops.size()), f.totalSeconds / 60) << "the mix drops out 20 dB or more at" << at;
      std::printf("  %-14s written by hand: %zu drop-outs in %.0f s, %zu marked rests\n", e.name.c_str(), drops.size(),
                  f.totalSeconds, f.rests.size());
    } else {
      EXPECT_GE(f.loopSeconds, e.name == "music" ? 180.0 : 120.0);
    }
    EXPECT_EQ(f.loopDifferences, 0u) << "the repeat after the jump is not the loop's first pass";
    // Room for three effects at once on top (the sound process test), and
    // within about 8 dB of a typical effect.
    EXPECT_LE(Db(f.peak / 32768.0), -13.0);
    EXPECT_NEAR(Db(f.rms), typical, 8.0);
    // Layers come and go: the loudest pattern stands above the quietest.
    EXPECT_GE(f.loudestPattern - f.quietestPattern, 4.0);
    EXPECT_LE(std::abs(Pan(*melody)), 1.5) << "the melody is off the centre";
    EXPECT_LE(std::abs(Pan(*bass)), 1.5) << "the bass is off the centre";
    // No fizz: what lies above 10 kHz of every tonal channel (the
    // tables' harmonics end below it, so this is the error of reading them
    // without interpolation and the edges of notes).
    for (const ChannelFigures& c : f.channels) {
      if (c.role.empty() || IsDrum(c.role)) continue;
      EXPECT_LE(highDb(c), c.role == "bass" ? -45.0 : -35.0) << c.role << " fizzes above 10 kHz";
    }
    if (wavDir) WriteWav(std::string(wavDir) + "/" + e.name + ".wav", f.firstPass);
  }
}

// The click measure itself, on a module with the faults it is meant to
// find: a looped tone that starts at -0.7 of full scale and is retriggered
// every row while it sounds at full level.
TEST_F(Soundtrack, TheClickMeasureFindsRetriggersOfALoudLoopedTone) {
  S3mModule m;
  S3mSample tone;
  tone.is16 = true;
  tone.looped = true;
  tone.loopEnd = 2048;
  for (int i = 0; i < 2048; ++i) tone.data.push_back(32768 + int(-0.7 * 32767 * std::cos(2 * M_PI * i / 256.0)));
  m.samples = {tone};
  m.patterns[0].resize(64);
  for (int row = 0; row < 63; row += 3) m.patterns[0][size_t(row)].push_back({0, NoteOf(4, row % 12), 1});
  m.patterns[0][63].push_back({0, -1, 0, -1, 2, 0});  // B00: back to the start
  const Entry e{"fixture", m.Build()};
  const Figures f = Render(e);
  ASSERT_TRUE(f.joined);
  EXPECT_GT(f.channels[0].clicks, 10);
  EXPECT_GE(f.channels[0].soundingAtPatternEnd, 1) << "the held tone runs into the repeat";
}

// The drop-out measure on a held tone that stops for two rows: a drop-out
// where nothing says so, none where S00 marks the bar as a rest.
TEST_F(Soundtrack, TheDropOutMeasureFindsAGapUnlessItIsAMarkedRest) {
  for (const bool marked : {false, true}) {
    SCOPED_TRACE(marked);
    S3mModule m;
    S3mSample tone;
    tone.is16 = true;
    tone.looped = true;
    tone.loopEnd = 2048;
    for (int i = 0; i < 2048; ++i) tone.data.push_back(32768 + int(0.5 * 32767 * std::sin(2 * M_PI * i / 256.0)));
    m.samples = {tone};
    m.orders = {0};
    m.patterns[0].resize(64);
    m.patterns[0][0].push_back({0, NoteOf(4, 0), 1});
    m.patterns[0][30].push_back({0, 254, 0});  // note off: two rows of nothing
    m.patterns[0][32].push_back({0, NoteOf(4, 0), 1});
    if (marked) m.patterns[0][30].push_back({1, -1, 0, -1, 19, 0});  // S00 on another channel
    m.patterns[0][63].push_back({1, -1, 0, -1, 2, 0});  // B00: back to the start
    const Figures f = Render(Entry{"fixture", m.Build()});
    ASSERT_TRUE(f.joined);
    EXPECT_EQ(f.rests.size(), marked ? 1u : 0u);
    EXPECT_EQ(DropOuts(f).size(), marked ? 0u : 1u);
  }
}

}  // namespace
}  // namespace zmx::test
