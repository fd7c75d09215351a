// The thinking of four computer players on the busy stage: every player a
// hard computer player, 60 enemies, ten bombs bursting. Only the computer
// players' pass is timed; the play step between two passes runs untimed,
// and the stage is built and populated anew every second of play. The busy
// stage's players are fireproof so that they live through the blasts; the
// brains are shown them without it, so they read the danger and look for
// ways out as they would in a real fight.
#include <benchmark/benchmark.h>

#include "ai/computer_players.h"
#include "ai/seats.h"
#include "app/game_state.h"
#include "bench_support.h"
#include "world/player_state.h"

namespace zmx::bench {
namespace {

const char* kComputerConfig =
    "wait_vblank=0\nfullscreen=0\nmusic=0\nsound=0\nplayer1=hard\nplayer2=hard\nplayer3=hard\nplayer4=hard\n";

void BM_ComputerPlayersThinking(benchmark::State& state) {
  ComputerOnlyGames = true;  // place 1 too: the busy stage is a story stage
  BenchGame game(kComputerConfig);
  if (!game.Start()) return state.SkipWithError("the game did not start");
  EnterBusyStage(game);
  SeedComputerPlayers(12345);
  BusyCounts n = PopulateBusyStage(*game.form, false);
  Samples samples;
  int64_t total = 0, passes = 0;
  int pass = 0;
  for (auto _ : state) {
    if (pass == 60) {
      state.PauseTiming();
      n = RebuildBusyStage(*game.form, false);
      pass = 0;
      state.ResumeTiming();
    }
    Fireproof.fill(0);
    const int64_t t0 = ThreadCpuNs();
    DriveComputerPlayers(game.form->SpriteEngine, game.form->Input);
    const int64_t spent = ThreadCpuNs() - t0;
    Fireproof.fill(1);
    samples.Add(spent);
    total += spent;
    ++passes;
    state.PauseTiming();
    LogicStep(*game.form);
    ++pass;
    state.ResumeTiming();
  }
  samples.Report(state, true);
  state.counters["mean_us"] = passes ? double(total) / double(passes) / 1000.0 : 0.0;
  state.counters["enemies"] = n.enemies;
  state.counters["bombs"] = n.bombs;
  ComputerOnlyGames = false;
}
BENCHMARK(BM_ComputerPlayersThinking)->MinTime(2.0);

}  // namespace
}  // namespace zmx::bench
