// The flat presentation and the logic of a busy stage: four players, 60
// enemies and ten bombs bursting into flames of length 8, boards and
// panels; beside them the plain copy of a 640 x 480 frame, the work no
// renderer can avoid.
#include <benchmark/benchmark.h>

#include "app/game_state.h"
#include "assets/packs.h"
#include "bench_support.h"
#include "platform/game_display.h"
#include "platform/picture_collection.h"

namespace zmx::bench {
namespace {

const char* kFlatConfig = "wait_vblank=0\nfullscreen=0\nmusic=0\nsound=0\n";
const char* k3dConfig = "wait_vblank=0\nfullscreen=0\nmusic=0\nsound=0\nmode3d=1\n";

void SetCounts(benchmark::State& state, const BusyCounts& n) {
  state.counters["sprites"] = n.sprites;
  state.counters["enemies"] = n.enemies;
  state.counters["flames"] = n.flames;
  state.counters["players"] = n.players;
}

// One opaque copy of a whole 640 x 480 frame.
void BM_PlainCopy(benchmark::State& state) {
  Surface from(kScreenWidth, kScreenHeight), to(kScreenWidth, kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) from.Set(x, y, Rgb(x, y, x ^ y));
  Samples samples;
  for (auto _ : state) {
    const int64_t t0 = ThreadCpuNs();
    to.Blit(from, {0, 0, kScreenWidth, kScreenHeight}, 0, 0);
    benchmark::DoNotOptimize(to.Pixels().data());
    benchmark::ClobberMemory();
    samples.Add(ThreadCpuNs() - t0);
  }
  samples.Report(state);
  state.counters["ns_per_pixel"] = samples.MedianUs() * 1000.0 / (kScreenWidth * kScreenHeight);
}
BENCHMARK(BM_PlainCopy)->MinTime(1.0);

// The whole play frame of the flat presentation, as the frame loop draws
// it: layer copy, panels, every sprite, overlays.
void BM_FlatFrame(benchmark::State& state) {
  BenchGame game(kFlatConfig);
  if (!game.Start()) return state.SkipWithError("the game did not start");
  EnterBusyStage(game);
  const BusyCounts n = PopulateBusyStage(*game.form, true);
  game.form->DrawFrame();  // anything left to redraw on the layer
  Samples samples;
  for (auto _ : state) {
    const int64_t t0 = ThreadCpuNs();
    game.form->DrawFrame();
    benchmark::ClobberMemory();
    samples.Add(ThreadCpuNs() - t0);
  }
  samples.Report(state);
  SetCounts(state, n);
}
BENCHMARK(BM_FlatFrame)->MinTime(1.0);

// The colour-keyed draws of that frame alone: every visible sprite with a
// transparent picture, drawn as the sprite engine draws it. Reports the
// time per drawn pixel.
void BM_KeyedDraws(benchmark::State& state) {
  BenchGame game(kFlatConfig);
  if (!game.Start()) return state.SkipWithError("the game did not start");
  EnterBusyStage(game);
  PopulateBusyStage(*game.form, true);
  std::vector<TMyImageSprite*> draws;
  int64_t pixels = 0;
  for (TMyImageSprite* s : game.form->SpriteEngine.DrawOrder()) {
    if (!s->Visible || !s->Picture || !s->Picture->Transparent) continue;
    draws.push_back(s);
    pixels += int64_t(s->Picture->FrameWidth()) * s->Picture->FrameHeight();
  }
  Surface& back = game.form->Display.BackBuffer();
  Samples samples;
  for (auto _ : state) {
    const int64_t t0 = ThreadCpuNs();
    for (TMyImageSprite* s : draws) s->Draw(back);
    benchmark::ClobberMemory();
    samples.Add(ThreadCpuNs() - t0);
  }
  samples.Report(state);
  state.counters["draws"] = double(draws.size());
  state.counters["pixels"] = double(pixels);
  state.counters["ns_per_pixel"] = pixels ? samples.MedianUs() * 1000.0 / double(pixels) : 0.0;
}
BENCHMARK(BM_KeyedDraws)->MinTime(1.0);

// One fixed logic step of the busy stage. The stage is built and populated
// anew, untimed, every 18 steps (300 ms, the life of a flame), so every
// measured step has the bombs' flames, the enemies and the players of the
// busy stage; the first of each series is the one in which the ten bombs
// burst.
void BM_LogicStep(benchmark::State& state) {
  BenchGame game(kFlatConfig);
  if (!game.Start()) return state.SkipWithError("the game did not start");
  EnterBusyStage(game);
  BusyCounts n = PopulateBusyStage(*game.form, false);
  Samples samples;
  int step = 0;
  for (auto _ : state) {
    if (step == 18) {
      state.PauseTiming();
      n = RebuildBusyStage(*game.form, false);
      step = 0;
      state.ResumeTiming();
    }
    const int64_t t0 = ThreadCpuNs();
    LogicStep(*game.form);
    samples.Add(ThreadCpuNs() - t0);
    ++step;
  }
  samples.Report(state, true);
  SetCounts(state, n);
}
BENCHMARK(BM_LogicStep)->MinTime(1.0);

// A world change in play: the stage pack of world 1 is freed and that of
// world 2 loaded (and back, untimed).
void BM_PackSwitch(benchmark::State& state) {
  BenchGame game(state.range(0) ? k3dConfig : kFlatConfig);
  if (!game.Start()) return state.SkipWithError("the game did not start");
  EnterBusyStage(game);
  // The sprites hold pictures of the pack; the game frees them before a
  // world change, as here.
  game.form->SpriteEngine.RemoveAllSprites();
  Samples samples;
  int world = WorldNumber;
  for (auto _ : state) {
    world = world == 1 ? 2 : 1;
    WorldNumber = world;
    const int64_t t0 = WallNs();
    LoadPacksForMode();
    samples.Add(WallNs() - t0);
  }
  samples.Report(state, true);
}
BENCHMARK(BM_PackSwitch)->ArgName("mode3d")->Arg(0)->Arg(1)->Iterations(40);

// Start-up of the game to its first presented frame (the main menu) on the
// headless platform: settings, archive, packs, display, first frame.
void BM_Startup(benchmark::State& state) {
  Samples samples;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<BenchGame>(kFlatConfig);
    state.ResumeTiming();
    const int64_t t0 = WallNs();
    if (!game->Start()) return state.SkipWithError("the game did not start");
    game->Frames(1);
    samples.Add(WallNs() - t0);
    state.PauseTiming();
    game.reset();
    state.ResumeTiming();
  }
  samples.Report(state, true);
}
BENCHMARK(BM_Startup)->Iterations(20);

}  // namespace
}  // namespace zmx::bench
