// A long session in the flat presentation, in a process of its own so that
// its peak resident size is the game's: a four-player story game played
// through all 64 stages three times (every world change included), each
// stage running two seconds of play with ten bombs bursting. Reports the
// peak resident size and the growth of the resident size over the second
// and over the third pass.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/game_state.h"
#include "bench_support.h"

namespace zmx::bench {
namespace {

// A field of /proc/self/status in kB (VmRSS, VmHWM).
double StatusKb(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
  return 0;
}

// Plays the stages 1 to 64 once.
void OnePass(BenchGame& game) {
  for (int stage = 1; stage <= 64; ++stage) {
    // Built, shown and the boards slid in.
    game.Frames(55);
    PopulateBusyStage(*game.form, false);
    game.Frames(120);  // two seconds of play at 60 frames a second
    NextStageRequest = true;
    Lives = 12;
    game.Frames(2);
  }
  // The ending after stage 64; then a new game from stage 1.
  game.Frames(3);
  RequestStoryGame();
}

void BM_LongSession(benchmark::State& state) {
  for (auto _ : state) {
    BenchGame game("wait_vblank=0\nfullscreen=0\nmusic=1\nsound=1\n");
    if (!game.Start()) return state.SkipWithError("the game did not start");
    EnterBusyStage(game);
    StageNumber = 0;
    PendingScreenMode = ScreenModes::Play;
    OnePass(game);
    const double afterFirst = StatusKb("VmRSS");
    OnePass(game);
    const double afterSecond = StatusKb("VmRSS");
    OnePass(game);
    const double afterThird = StatusKb("VmRSS");
    state.counters["peak_rss_mb"] = StatusKb("VmHWM") / 1024.0;
    state.counters["rss_mb"] = afterThird / 1024.0;
    state.counters["growth_kb"] = afterSecond - afterFirst;
    state.counters["growth3_kb"] = afterThird - afterSecond;
    state.counters["stages"] = 192;
  }
}
BENCHMARK(BM_LongSession)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zmx::bench

BENCHMARK_MAIN();
