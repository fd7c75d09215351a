// Cross-checks the module player against openmpt123, a module player of
// its own (Debian package openmpt123): song length and the pitch of held
// notes of hand-written modules, the song length of every module the game
// ships and the pitch of the held notes of its theme. Skipped when
// openmpt123 is not installed.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "assets/archive.h"
#include "audio_fixture.h"

namespace zmx::test {
namespace {

constexpr int kEffA = 1, kEffC = 3, kEffT = 20;

struct Rendered {
  std::vector<int16_t> left;  // the left channel, 44100 frames a second
  double seconds = 0;
  // Rows carrying a speed or tempo change last as long as the values
  // before them say; this is how much longer that made the song than if
  // each such row had taken its own new values.
  double changeRowSeconds = 0;
  bool complete = true;  // false: still playing after ten minutes
};

// Positive-going zero crossings a second over [from, to) seconds.
double Frequency(const std::vector<int16_t>& v, double from, double to) {
  const size_t a = static_cast<size_t>(from * 44100), b = std::min(v.size(), static_cast<size_t>(to * 44100));
  int crossings = 0;
  size_t first = 0, last = 0;
  for (size_t k = a + 1; k < b; ++k) {
    if (v[k - 1] < 0 && v[k] >= 0) {
      if (crossings == 0) first = k;
      last = k;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * 44100.0 / static_cast<double>(last - first);
}

std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class OpenMptCheck : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    if (std::system("command -v openmpt123 >/dev/null 2>&1") != 0) GTEST_SKIP() << "openmpt123 not installed";
    dir_ = std::filesystem::temp_directory_path() / ("zmx_openmpt_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    AudioTest::TearDown();
  }

  Rendered Ours(const S3mModule& m) {
    Load(m);
    Rendered r;
    int64_t frames = 0, changeRows = 0;
    while (OrderIndex < OrdNum()) {
      if (frames > int64_t{600} * 44100) {
        r.complete = false;
        break;
      }
      const int32_t n = PlayRow();
      for (int32_t k = 0; k < n; ++k) r.left.push_back(LeftAt(k));
      frames += n;
      changeRows += n - RowFrames();
    }
    r.seconds = static_cast<double>(frames) / 44100.0;
    r.changeRowSeconds = static_cast<double>(changeRows) / 44100.0;
    return r;
  }

  Rendered Theirs(const S3mModule& m, const std::string& name) {
    const std::filesystem::path file = dir_ / (name + ".s3m");
    const std::vector<uint8_t> bytes = m.Build();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Rendered r;
    const std::string info = RunCommand("openmpt123 --info '" + file.string() + "' 2>&1");
    const size_t at = info.find("Duration...: ");
    if (at != std::string::npos) {
      int minutes = 0;
      double seconds = 0;
      std::sscanf(info.c_str() + at + 13, "%d:%lf", &minutes, &seconds);
      r.seconds = minutes * 60 + seconds;
    }
    RunCommand("openmpt123 --render --samplerate 44100 --no-float --dither 0 --channels 2 --filter 1 --ramping 0 -q '" +
               file.string() + "' 2>&1");
    std::ifstream wav(file.string() + ".wav", std::ios::binary);
    const std::vector<uint8_t> wavBytes((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
    if (std::optional<PcmWave> pcm = ParseWave(wavBytes))
      for (size_t k = 0; k < pcm->FrameCount(); ++k) r.left.push_back(pcm->values[2 * k]);
    return r;
  }

  std::filesystem::path dir_;
};

struct HeldNote {
  const char* name;
  int note;
  int c2spd;
  bool is16;
  int speed, tempo;
};

// One held note on a looped square wave: the song length and the pitch
// agree with openmpt123.
TEST_F(OpenMptCheck, SongLengthAndPitchOfHeldNotes) {
  const HeldNote cases[] = {
      {"c5", NoteOf(5, 0), 8363, false, 6, 125},  {"a4_fast", NoteOf(4, 9), 22050, false, 3, 150},
      {"g6_16bit", NoteOf(6, 7), 8363, true, 6, 131}, {"d3_slow", NoteOf(3, 2), 11025, false, 8, 90},
  };
  for (const HeldNote& c : cases) {
    S3mModule m;
    m.speed = c.speed;
    m.tempo = c.tempo;
    S3mSample s = SquareSample(32, 64, 100);
    s.c2spd = c.c2spd;
    if (c.is16)
      for (int& v : s.data) v = v * 256;
    s.is16 = c.is16;
    m.samples = {s};
    m.orders = {0, 0};
    m.patterns[0] = {{{0, c.note, 1}}};
    const Rendered ours = Ours(m);
    const Rendered theirs = Theirs(m, c.name);
    ASSERT_GT(theirs.seconds, 0) << c.name;
    EXPECT_NEAR(ours.seconds, theirs.seconds, 0.01) << c.name;
    EXPECT_EQ(ours.changeRowSeconds, 0) << c.name;
    const double f = Frequency(ours.left, 0.5, 2.5), g = Frequency(theirs.left, 0.5, 2.5);
    ASSERT_GT(g, 0) << c.name;
    EXPECT_NEAR(f / g, 1.0, 0.003) << c.name << ": " << f << " Hz against " << g << " Hz";
  }
}

// Pattern breaks and several orders give the same song length.
TEST_F(OpenMptCheck, SongLengthWithBreaks) {
  S3mModule m;
  m.speed = 5;
  m.tempo = 140;
  m.samples = {SquareSample()};
  m.orders = {0, 1, 0, 2};
  std::vector<std::vector<S3mCell>> breakAt16(17), breakAt11(12);
  breakAt16[0] = {{0, NoteOf(4, 0), 1}};
  breakAt16[16] = {{1, -1, 0, -1, kEffC, 0}};
  breakAt11[11] = {{0, -1, 0, -1, kEffC, 0}};
  m.patterns = {{{{0, NoteOf(5, 0), 1}}}, breakAt16, breakAt11};
  const Rendered ours = Ours(m);
  const Rendered theirs = Theirs(m, "breaks");
  ASSERT_GT(theirs.seconds, 0);
  EXPECT_NEAR(ours.seconds, theirs.seconds, 0.01);
}

// Here the row that carries A or T still lasts as long as the speed and
// tempo before it say; the new values count from the next row on. Other
// players apply them to their own row already, so each change moves the
// song length by the difference of one row.
TEST_F(OpenMptCheck, ChangedSpeedAndTempoCountFromTheNextRow) {
  struct Case {
    int effect, param;
    double oldRow, newRow;  // frames
  } cases[] = {{kEffA, 3, 5292, 2646}, {kEffT, 150, 5292, 4410}, {kEffA, 12, 5292, 10584}};
  for (const Case& c : cases) {
    S3mModule m;
    m.samples = {SquareSample()};
    std::vector<std::vector<S3mCell>> rows(11);
    rows[0] = {{0, NoteOf(5, 0), 1}};
    rows[10] = {{1, -1, 0, -1, c.effect, c.param}};
    m.patterns = {rows};
    const Rendered ours = Ours(m);
    const Rendered theirs = Theirs(m, "change" + std::to_string(c.param));
    ASSERT_GT(theirs.seconds, 0);
    EXPECT_NEAR(ours.seconds - theirs.seconds, (c.oldRow - c.newRow) / 44100.0, 0.005) << c.param;
    EXPECT_NEAR(ours.changeRowSeconds, (c.oldRow - c.newRow) / 44100.0, 1e-9) << c.param;
  }
}

// The game's modules from the build's game folder, if it holds a
// resource.dat with music: the shared "music" entry first, then the
// modules of their own ("music_" names), each with its entry name.
std::vector<std::pair<std::string, std::vector<uint8_t>>> GameModules() {
  const std::string oldFolder = GameFolder;
  GameFolder = std::string(ZMX_TEST_BINARY_DIR) + "/game";
  std::vector<std::pair<std::string, std::vector<uint8_t>>> modules;
  if (std::filesystem::exists(GamePath(kArchiveFileName)) && ReadCatalog() == CatalogResult::Ok) {
    if (std::optional<std::vector<uint8_t>> shared = FetchMusicModule()) modules.emplace_back("music", *shared);
    for (const std::string& line : CatalogLines) {
      if (!IsOwnModuleLine(line)) continue;
      const int64_t offset = std::atoll(GetField(line, 3).c_str()), size = std::atoll(GetField(line, 4).c_str());
      if (std::optional<std::vector<uint8_t>> m = FetchEntry(offset, size))
        modules.emplace_back(TrimBlanks(GetField(line, 1)), *m);
    }
  }
  CatalogLines.clear();
  GameFolder = oldFolder;
  return modules;
}

std::optional<std::vector<uint8_t>> GameModule() {
  auto modules = GameModules();
  if (modules.empty()) return std::nullopt;
  return modules.front().second;
}

// Every module the game ships plays in openmpt123 for as long as in the
// game's player.
TEST_F(OpenMptCheck, GameModulesSongLength) {
  const auto modules = GameModules();
  if (modules.empty()) GTEST_SKIP() << "no resource.dat with a music module in the build's game folder";
  for (const auto& [name, module] : modules) {
    SCOPED_TRACE(name);
    const std::filesystem::path file = dir_ / (name + ".s3m");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
    ASSERT_TRUE(LoadModuleFromBytes(module));
    // One pass of the song: up to its end, or up to the jump that takes it
    // back to an earlier order (the game's modules loop that way), which is
    // where openmpt123 ends its duration too.
    int64_t frames = 0, changeRows = 0;
    int32_t lastOrder = OrderIndex;
    bool loopedBack = false;
    while (OrderIndex < OrdNum() && frames < int64_t{600} * 44100) {
      const int32_t n = PlayRow();
      frames += n;
      changeRows += n - RowFrames();
      if (OrderIndex < lastOrder) {
        loopedBack = true;
        break;
      }
      lastOrder = OrderIndex;
    }
    ASSERT_TRUE(loopedBack || OrderIndex >= OrdNum()) << "the song neither ends nor loops within 10 minutes";
    const std::string info = RunCommand("openmpt123 --info '" + file.string() + "' 2>&1");
    const size_t at = info.find("Duration...: ");
    ASSERT_NE(at, std::string::npos);
    int minutes = 0;
    double seconds = 0;
    std::sscanf(info.c_str() + at + 13, "%d:%lf", &minutes, &seconds);
    // Players round a tick's length differently (here each row is rounded
    // as a whole): a few frames a row.
    const double theirs = minutes * 60 + seconds;
    EXPECT_NEAR(frames / 44100.0 - changeRows / 44100.0, theirs, std::max(0.01, 0.002 * theirs));
  }
}

// The pitch of the held notes of the game's own theme. Each tonal channel
// is played alone (every other channel's setting turned to 255, unused),
// by us and by openmpt123, over the first 40 seconds; both are cut into
// the rows we play, and every row whose note holds steady in both (the two
// halves of the row agree within 0.5 %) compares its pitch. openmpt123
// works, as Scream Tracker does, in whole period units of 8363 / C2Spd;
// the theme's tables play C3 at C2Spd 33488, where a unit is 0.2 to 0.7 %
// of its periods, so the two players agree within that.
TEST_F(OpenMptCheck, GameModulePitchOfHeldNotes) {
  const std::optional<std::vector<uint8_t>> module = GameModule();
  if (!module) GTEST_SKIP() << "no resource.dat with a music module in the build's game folder";
  constexpr size_t kChannelSettings = 0x40;
  ASSERT_GT(module->size(), kChannelSettings + 32);
  constexpr double kSeconds = 40;
  int tonalChannels = 0;
  for (int solo = 0; solo < 32; ++solo) {
    if ((*module)[kChannelSettings + static_cast<size_t>(solo)] >= 16) continue;
    std::vector<uint8_t> bytes = *module;
    for (size_t c = 0; c < 32; ++c)
      if (c != static_cast<size_t>(solo)) bytes[kChannelSettings + c] = 255;

    ASSERT_TRUE(LoadModuleFromBytes(bytes));
    std::vector<int16_t> ours;
    std::vector<size_t> rowStarts;
    while (OrderIndex < OrdNum() && ours.size() < static_cast<size_t>(kSeconds * 44100)) {
      rowStarts.push_back(ours.size());
      const int32_t n = PlayRow();
      for (int32_t k = 0; k < n; ++k) ours.push_back(LeftAt(k));
    }

    const std::filesystem::path file = dir_ / ("solo" + std::to_string(solo) + ".s3m");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    RunCommand("openmpt123 --render --samplerate 44100 --no-float --dither 0 --channels 2 --filter 1 --ramping 0 -q '" +
               file.string() + "' 2>&1");
    std::ifstream wav(file.string() + ".wav", std::ios::binary);
    const std::vector<uint8_t> wavBytes((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file.string() + ".wav");
    const std::optional<PcmWave> pcm = ParseWave(wavBytes);
    ASSERT_TRUE(pcm) << "openmpt123 wrote no wave for channel " << solo;
    // Our mix is mono; theirs is panned, so the two sides are added.
    std::vector<int16_t> theirs;
    for (size_t k = 0; k < pcm->FrameCount(); ++k)
      theirs.push_back(static_cast<int16_t>((pcm->values[2 * k] + pcm->values[2 * k + 1]) / 2));

    int steady = 0, agreeing = 0;
    std::vector<double> ratios;
    for (size_t r = 0; r + 1 < rowStarts.size(); ++r) {
      const double from = static_cast<double>(rowStarts[r]) / 44100 + 0.01;
      const double to = static_cast<double>(rowStarts[r + 1]) / 44100 - 0.01;
      const double mid = (from + to) / 2;
      const double a1 = Frequency(ours, from, mid), a2 = Frequency(ours, mid, to);
      const double b1 = Frequency(theirs, from, mid), b2 = Frequency(theirs, mid, to);
      if (a1 < 20 || b1 < 20 || std::abs(a2 / a1 - 1) > 0.005 || std::abs(b2 / b1 - 1) > 0.005) continue;
      ++steady;
      const double ratio = Frequency(ours, from, to) / Frequency(theirs, from, to);
      ratios.push_back(ratio);
      if (std::abs(ratio - 1) < 0.015) ++agreeing;
    }
    // Drums and short plucked notes hold no pitch for a whole row, bar the
    // odd row where noise happens to look steady.
    if (steady < 20) continue;
    ++tonalChannels;
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    EXPECT_NEAR(median, 1.0, 0.008) << "channel " << solo;
    EXPECT_GE(agreeing * 10, steady * 9) << "channel " << solo << ": " << agreeing << " of " << steady
                                         << " steady rows agree within 1.5 %";
  }
  // The theme's lead, its counter line and the three pad voices hold notes.
  EXPECT_GE(tonalChannels, 5);
}

}  // namespace
}  // namespace zmx::test
