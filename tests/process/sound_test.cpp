// What the game plays, heard as a player hears it. The game runs with a
// scripted player at the keyboard (zmx_scripted_game: the game on the SDL
// platform, as zmx runs it) under SDL's dummy video and disk audio drivers;
// the disk driver writes into a pipe that the test reads, and the recording
// is measured against the sound effects of the same archive, at the default
// volumes (music 12, sound 16).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../test_support.h"
#include "app/settings.h"
#include "assets/archive.h"
#include "audio/audio_state.h"
#include "audio/mixer.h"
#include "audio/module.h"
#include "audio/wave_list.h"
#include "game_process.h"
#include "platform/headless/headless_sound_device.h"

namespace zmx {
namespace {

using test::KillHard;
using test::WaitFor;

constexpr size_t kRate = 44100;
constexpr int16_t kHighest = 32767, kLowest = -32768;

double Dbfs(double level) { return 20 * std::log10(std::max(level, 1e-3) / 32768.0); }

struct Levels {
  double rms = 0;
  int peak = 0;
};

// Interleaved stereo values of frames [from, to).
Levels Measure(const std::vector<int16_t>& v, size_t from, size_t to) {
  to = std::min(to, v.size() / 2);
  Levels l;
  if (to <= from) return l;
  double energy = 0;
  for (size_t k = 2 * from; k < 2 * to; ++k) {
    energy += double(v[k]) * v[k];
    l.peak = std::max(l.peak, std::abs(int(v[k])));
  }
  l.rms = std::sqrt(energy / double(2 * (to - from)));
  return l;
}

// The RMS of the loudest quarter second (taken every 10 ms).
double LoudestQuarterSecond(const std::vector<int16_t>& v) {
  const size_t frames = v.size() / 2, window = kRate / 4, step = kRate / 100;
  double loudest = 0;
  for (size_t at = 0; at == 0 || at + window <= frames; at += step)
    loudest = std::max(loudest, Measure(v, at, at + window).rms);
  return loudest;
}

// Values the device limited to 16 bits: where the sum went past the range.
size_t Clamped(const std::vector<int16_t>& v) {
  return size_t(std::count_if(v.begin(), v.end(), [](int16_t x) { return x == kHighest || x == kLowest; }));
}

size_t FirstSound(const std::vector<int16_t>& v) {
  size_t f = 0;
  while (f < v.size() / 2 && v[2 * f] == 0 && v[2 * f + 1] == 0) ++f;
  return f;
}

size_t LongestSilence(const std::vector<int16_t>& v, size_t from, size_t to) {
  size_t run = 0, longest = 0;
  for (size_t f = from; f < std::min(to, v.size() / 2); ++f) {
    run = v[2 * f] == 0 && v[2 * f + 1] == 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// Moments after frame `from` where the output reaches `level`, at least a
// fifth of a second apart.
int Moments(const std::vector<int16_t>& v, size_t from, int level) {
  int count = 0;
  size_t last = 0;
  for (size_t f = from; f < v.size() / 2; ++f) {
    if (std::max(std::abs(int(v[2 * f])), std::abs(int(v[2 * f + 1]))) < level) continue;
    if (count == 0 || f - last > kRate / 5) ++count;
    last = f;
  }
  return count;
}

// The shipped archive in a folder of its own.
class ShippedArchive {
 public:
  ShippedArchive() {
    const std::filesystem::path archive = std::filesystem::path(ZMX_GAME_BINARY).parent_path() / "resource.dat";
    if (!std::filesystem::exists(archive)) return;
    std::filesystem::copy_file(archive, folder.File("resource.dat"));
    folder.Write("config.ini", "fullscreen=0\n");  // every volume at its default
    present = true;
  }
  // The effects the game plays, as the sound list converts them.
  std::map<std::string, PcmWave> Effects() const {
    std::map<std::string, PcmWave> effects;
    const std::string oldFolder = GameFolder;
    GameFolder = folder.Path();
    if (ReadCatalog() == CatalogResult::Ok) {
      for (const std::string& line : CatalogLines) {
        const std::string name = TrimBlanks(GetField(line, 1));
        const std::string file = TrimBlanks(GetField(line, 2));
        if (file.size() < 4 || file.substr(file.size() - 4) != ".wav") continue;
        const auto offset = ParseDecimal(TrimBlanks(GetField(line, 3)));
        const auto size = ParseDecimal(TrimBlanks(GetField(line, 4)));
        if (!offset || !size) continue;
        if (auto bytes = FetchEntry(*offset, *size))
          if (auto wave = ParseWave(*bytes)) effects[name] = std::move(*wave);
      }
    }
    GameFolder = oldFolder;
    return effects;
  }

  test::TempFolder folder;
  bool present = false;
};

struct Recording {
  std::vector<int16_t> values;  // interleaved stereo, 44100 frames a second
  int status = -1;
  size_t Frames() const { return values.size() / 2; }
};

// Runs a script of zmx_scripted_game in `folder` and records all the game
// plays. The disk driver opens its file anew at every start of the sound
// device (each restart of the music makes one), which would cut a file
// short; through the pipe every opening adds to the one stream.
Recording RecordScript(const test::TempFolder& folder, const std::string& script) {
  Recording r;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return r;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.Path().c_str()) != 0) ::_exit(126);
    // The write end becomes descriptor 3, open across exec.
    if (fds[1] == 3 ? ::fcntl(3, F_SETFD, 0) != 0 : ::dup2(fds[1], 3) != 3) ::_exit(126);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/fd/3", 1);
    FILE* err = std::freopen(folder.File("stderr.txt").c_str(), "w", stderr);
    (void)err;
    ::execl(ZMX_SCRIPTED_GAME, ZMX_SCRIPTED_GAME, script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::vector<char> bytes;
  char buffer[65536];
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    ended = n == 0;  // every writer is gone: the game has ended
  }
  ::close(fds[0]);
  r.status = WaitFor(pid, ended ? 10000 : 0);
  if (r.status == -1) KillHard(pid);
  r.values.resize(bytes.size() / 2);
  std::copy_n(bytes.data(), r.values.size() * 2, reinterpret_cast<char*>(r.values.data()));
  return r;
}

// The menu: the music alone, a 300 ms stall of the game's thread, then four
// moves of the pointer, each of which plays its click twice at the same
// instant.
TEST(Sound, MenuMusicSitsUnderTheEffectsAndTheDoubleClicksStayInRange) {
  ShippedArchive shipped;
  if (!shipped.present) GTEST_SKIP() << "no resource.dat beside the game";
  const std::map<std::string, PcmWave> effects = shipped.Effects();
  ASSERT_EQ(effects.size(), 5u) << "explosion, dead, bonus, stuk, scenemov";

  const Recording r = RecordScript(shipped.folder, "menu_clicks");
  ASSERT_EQ(r.status, 0) << shipped.folder.Read("stderr.txt");
  const size_t first = FirstSound(r.values);
  ASSERT_GT(r.Frames(), first + 4 * kRate)
      << "less than four seconds were played (a game that ends at once found another instance running: the "
         "instance marker is shared by the whole system)";

  // The music alone, from half a second after the first sound to the moves.
  const size_t from = first + kRate / 2, to = first + 3 * kRate;
  const Levels music = Measure(r.values, from, to);
  EXPECT_LT(LongestSilence(r.values, from, to), kRate / 20)
      << "a gap of more than 50 ms: the stall reached the speakers";

  // A typical effect: the median of the effects' levels over their length.
  std::vector<double> effectDb;
  for (const auto& [name, wave] : effects) {
    const double db = Dbfs(Measure(wave.values, 0, wave.FrameCount()).rms);
    effectDb.push_back(db);
    std::printf("  effect %-10s %6.1f dBFS RMS, %6.1f dBFS peak\n", name.c_str(), db,
                Dbfs(Measure(wave.values, 0, wave.FrameCount()).peak));
  }
  std::sort(effectDb.begin(), effectDb.end());
  const double typical = effectDb[effectDb.size() / 2];
  std::printf("  menu music %6.1f dBFS RMS, %6.1f dBFS peak; typical effect %6.1f dBFS RMS\n", Dbfs(music.rms),
              Dbfs(music.peak), typical);
  EXPECT_GT(music.rms, 0);
  EXPECT_NEAR(Dbfs(music.rms), typical, 8.0) << "the music is lost under the effects or drowns them";

  // Each move: two clicks at once, reaching at least twice the click's peak
  // less what the music can take away.
  const PcmWave& click = effects.at("stuk");
  const int doubleClick = 2 * Measure(click.values, 0, click.FrameCount()).peak - music.peak;
  ASSERT_GT(doubleClick, music.peak) << "a double click would not stand out of the music";
  EXPECT_GE(Moments(r.values, to, doubleClick), 4) << "the four double clicks were not heard";
  EXPECT_EQ(Clamped(r.values), 0u) << "values went past the 16-bit range and were clamped";
}

// A story game: the player lays a bomb on the start cell and stays on it,
// so the blast and the player's death sound together over the music (the
// script ends with an error when the player does not die).
TEST(Sound, ABlastAndADeathOverTheMusicStayInRange) {
  ShippedArchive shipped;
  if (!shipped.present) GTEST_SKIP() << "no resource.dat beside the game";
  const std::map<std::string, PcmWave> effects = shipped.Effects();
  ASSERT_TRUE(effects.count("explosion"));

  const Recording r = RecordScript(shipped.folder, "blast_and_death");
  ASSERT_EQ(r.status, 0) << shipped.folder.Read("stderr.txt");
  const double blast = LoudestQuarterSecond(effects.at("explosion").values);
  const double heard = LoudestQuarterSecond(r.values);
  std::printf("  loudest quarter second: explosion alone %6.1f dBFS, recorded %6.1f dBFS RMS\n", Dbfs(blast),
              Dbfs(heard));
  EXPECT_GE(Dbfs(heard), Dbfs(blast) - 1.0) << "the blast was not heard";
  EXPECT_EQ(Clamped(r.values), 0u) << "values went past the 16-bit range and were clamped";
}

// Choosing one player on the story page opens play: a screen change that
// loads the world's tune. The device stays open through it, so the music
// never stops for more than 50 ms (the old one fades in 30 ms and the new
// one follows), and the choice's sound is not cut off with it.
TEST(Sound, StartingPlayLeavesNoGapInTheSound) {
  ShippedArchive shipped;
  if (!shipped.present) GTEST_SKIP() << "no resource.dat beside the game";
  const Recording r = RecordScript(shipped.folder, "blast_and_death");
  ASSERT_EQ(r.status, 0) << shipped.folder.Read("stderr.txt");
  const size_t first = FirstSound(r.values);
  ASSERT_GT(r.Frames(), first + 4 * kRate);
  const size_t longest = LongestSilence(r.values, first, r.Frames());
  std::printf("  longest silence from the first sound on: %.1f ms\n", 1000.0 * double(longest) / kRate);
  EXPECT_LT(longest, kRate / 20) << "a gap of more than 50 ms";
}

// Beyond what a recording meets by chance: the loudest the whole song gets
// at the default music volume, plus the three loudest effects at once with
// their peaks on the same instant, stays within 16 bits (a chain of blasts,
// a blast and two deaths, the double click with the choice sound).
TEST(Sound, ThreeEffectsAtOnceOverTheLoudestMusicStayInRange) {
  ShippedArchive shipped;
  if (!shipped.present) GTEST_SKIP() << "no resource.dat beside the game";
  const std::map<std::string, PcmWave> effects = shipped.Effects();
  ASSERT_EQ(effects.size(), 5u);

  // The song once through its order list, as the game mixes it.
  HeadlessSoundDevice device;
  const std::string oldFolder = GameFolder;
  GameFolder = shipped.folder.Path();
  ASSERT_EQ(ReadCatalog(), CatalogResult::Ok);
  SetDefaultSettings();
  ResetAudioState();
  SoundDevice = &device;
  AppActive = true;
  LoadModule();
  ASSERT_TRUE(ModuleLoaded);
  bool lastOrder = false;
  for (int poll = 0; poll < 20000 && !(lastOrder && OrderIndex != OrdNum() - 1); ++poll) {
    lastOrder = lastOrder || OrderIndex == OrdNum() - 1;
    RenderMusic();
    device.Render(1024);
  }
  EXPECT_TRUE(lastOrder) << "the song never reached its last order";
  device.Render(device.QueuedMusicFrames());
  SoundDevice = nullptr;
  ResetAudioState();
  GameFolder = oldFolder;
  const Levels song = Measure(device.Output, 0, device.Output.size() / 2);
  std::printf("  whole song at music %d: %6.1f dBFS RMS, %6.1f dBFS peak\n", int(musicVolume), Dbfs(song.rms),
              Dbfs(song.peak));

  std::vector<int> peaks;
  for (const auto& [name, wave] : effects) peaks.push_back(Measure(wave.values, 0, wave.FrameCount()).peak);
  std::sort(peaks.rbegin(), peaks.rend());
  const int loudest = 3 * peaks[0];  // the same effect three times at once is the worst
  std::printf("  three effects at once: %6.1f dBFS at the worst\n", Dbfs(loudest));
  EXPECT_LE(loudest + song.peak, int(kHighest));
}


// What scripts/loudness.py finds in a recording: every effect copy, and
// what is heard at each attack against the music.
struct EarReport {
  struct Copy {
    std::string name;
    double at = 0;
    bool whole = false;
  };
  struct Heard {
    std::string names;  // "scenemov+stuk": copies that start together
    double at = 0, effect = 0, music = 0, over = 0;
  };
  std::vector<Copy> copies;
  std::vector<Heard> heard;
  double music = 0;
  std::string text;
};

// A python3 that has scipy (the measurement's filters), or "".
std::string PythonWithScipy() {
  for (const char* python : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(python) + " -c 'import numpy, scipy.signal' >/dev/null 2>&1").c_str()) == 0)
      return python;
  return "";
}

void WriteRaw(const std::string& path, const std::vector<int16_t>& values) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size() * sizeof(int16_t)));
}

EarReport Listen(const std::string& python, const test::TempFolder& folder, const std::string& name,
                 const Recording& r, const std::map<std::string, PcmWave>& effects) {
  EarReport report;
  std::string command = python + " " + ZMX_LOUDNESS_SCRIPT + " " + folder.File(name + ".raw");
  WriteRaw(folder.File(name + ".raw"), r.values);
  for (const auto& [effect, wave] : effects) {
    WriteRaw(folder.File("effect_" + effect + ".raw"), wave.values);
    command += " " + effect + "=" + folder.File("effect_" + effect + ".raw");
  }
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return report;
  char line[512];
  while (std::fgets(line, sizeof line, out)) {
    report.text += line;
    std::istringstream words(line);
    std::string kind, names, atWord, gainWord, wholeWord, yes, effectWord, musicWord, overWord;
    words >> kind;
    if (kind == "copy") {
      EarReport::Copy c;
      double gain = 0;
      words >> c.name >> atWord >> c.at >> gainWord >> gain >> wholeWord >> yes;
      c.whole = yes == "yes";
      report.copies.push_back(c);
    } else if (kind == "heard") {
      EarReport::Heard h;
      words >> h.names >> atWord >> h.at >> effectWord >> h.effect >> musicWord >> h.music >> overWord >> h.over;
      if (words) report.heard.push_back(h);
    } else if (kind == "music") {
      words >> report.music;
    }
  }
  const int status = ::pclose(out);
  if (status != 0) report.text += "loudness.py ended with status " + std::to_string(status) + "\n";
  return report;
}

// What the ear hears, in the running game at the default volumes, over
// whatever music plays: the menu's tune (moves, the choices, a password
// refused and one taken) and a world's (a blast and the player's death).
// Every effect copy the game starts is heard to its end, the choice that
// starts play among them, and every sound stands 4 to 8 dB over the music
// as momentary loudness (BS.1770, 400 ms from its attack, against the
// music around it, or against the music's level where the music rests in
// a quiet passage). A lone click is half of the menu's double click and
// sits 6 dB lower.
TEST(Sound, EffectsAreHeardWholeAndStandFourToEightDbOverTheMusic) {
  ShippedArchive shipped;
  if (!shipped.present) GTEST_SKIP() << "no resource.dat beside the game";
  const std::string python = PythonWithScipy();
  if (python.empty()) GTEST_SKIP() << "no python3 with scipy (apt-get install python3-scipy) to measure loudness";
  ASSERT_EQ(std::system((python + " " + ZMX_LOUDNESS_SCRIPT + " --self-test").c_str()), 0)
      << "the measurement itself is off: its filters, a tone's loudness or the copy finder";
  const std::map<std::string, PcmWave> effects = shipped.Effects();
  ASSERT_EQ(effects.size(), 5u);

  std::set<std::string> heardEffects;
  for (const std::string script : {"password_sounds", "blast_and_death"}) {
    SCOPED_TRACE(script);
    const Recording r = RecordScript(shipped.folder, script);
    ASSERT_EQ(r.status, 0) << shipped.folder.Read("stderr.txt");
    const EarReport ear = Listen(python, shipped.folder, script, r, effects);
    std::printf("  %s:\n%s", script.c_str(), ear.text.c_str());
    ASSERT_FALSE(ear.heard.empty()) << ear.text;
    EXPECT_LT(ear.music, -20.0) << "no music under the effects";
    EXPECT_GT(ear.music, -45.0) << "no music under the effects";
    for (const EarReport::Copy& c : ear.copies) {
      EXPECT_TRUE(c.whole) << c.name << " at " << c.at << " s was cut short";
      heardEffects.insert(c.name);
    }
    for (const EarReport::Heard& h : ear.heard) {
      const double shift = h.names == "stuk" ? -6.0 : 0.0;
      EXPECT_GE(h.over, 4.0 + shift) << h.names << " at " << h.at << " s is lost in the music";
      EXPECT_LE(h.over, 8.0 + shift) << h.names << " at " << h.at << " s covers the music";
    }
    if (script == "blast_and_death") {
      // Two choices (the story page, then one player, which starts play),
      // each its click with its sound.
      ASSERT_EQ(std::count_if(ear.heard.begin(), ear.heard.end(),
                              [](const EarReport::Heard& h) { return h.names == "scenemov+stuk"; }),
                2)
          << "the choice that starts play was not heard";
    }
  }
  EXPECT_EQ(heardEffects.size(), 5u) << "every effect is measured";
}

}  // namespace
}  // namespace zmx
