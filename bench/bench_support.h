#pragma once
// Shared pieces of the benchmarks: the real game on the headless platform
// (or on any display) with the archive of the build's game folder, the busy
// stage every drawing and logic benchmark uses, and per-iteration timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "platform/headless/headless_platform.h"

namespace zmx::bench {

// The resource.dat made by the build (ZMX_GAME_DIR), or the one named by
// the environment variable ZMX_BENCH_ARCHIVE.
std::string ArchivePath();

// A temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// The game in a folder of its own holding the real archive and a
// config.ini, on the headless platform except for the display, which may
// be replaced (the OpenGL benchmark passes the SDL display).
class BenchGame {
 public:
  explicit BenchGame(const std::string& config, IDisplay* display = nullptr);
  ~BenchGame();
  BenchGame(const BenchGame&) = delete;
  BenchGame& operator=(const BenchGame&) = delete;

  // FormCreate; false when the game did not start.
  bool Start();
  // Runs message-loop passes until `n` more frames were presented, the
  // clock moving 1 ms at every pass.
  void Frames(int n);
  uint64_t Presents() const;

  TempFolder folder;
  HeadlessPlatform hp;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<TMainForm> form;

 private:
  IDisplay* display_;
  uint64_t ownPresents_ = 0;
};

// What the busy stage holds after BuildBusyStage.
struct BusyCounts {
  int sprites = 0, enemies = 0, flames = 0, bombs = 0, players = 0;
};

// Story stage 1 for four players, boards settled, filled up to 60 enemies,
// four fireproof players and ten bombs of flame length 8 that burst in the
// first step. With `burst` the first step runs, so that every flame burns.
// Asks for a four-player story game from stage 1 with 12 lives.
void RequestStoryGame();
void EnterBusyStage(BenchGame& game);
BusyCounts PopulateBusyStage(TMainForm& form, bool burst);
// Builds the stage anew and populates it (for the logic benchmark).
BusyCounts RebuildBusyStage(TMainForm& form, bool burst);
BusyCounts CountSprites(const TMainForm& form);

// One fixed logic step as the frame loop runs it during play, without the
// music: Move(16), FreeKilledSprites, StageStep; the game clock moves on by
// the step length first.
void LogicStep(TMainForm& form);

// CPU time of the calling thread, nanoseconds.
int64_t ThreadCpuNs();
// Wall time, nanoseconds.
int64_t WallNs();
// Processor time of the whole process, every thread (the OpenGL driver's
// own threads included).
int64_t ProcessCpuNs();

// Per-iteration samples of one benchmark run, reported as counters.
class Samples {
 public:
  void Add(int64_t ns) { ns_.push_back(ns); }
  double MedianUs() const;
  double MaxUs() const;
  // Sets "median_us" (and "max_us") on the state.
  void Report(benchmark::State& state, bool withMax = false) const;

 private:
  std::vector<int64_t> ns_;
};

}  // namespace zmx::bench
