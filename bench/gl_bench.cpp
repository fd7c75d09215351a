// The busy play frame in the 3D presentation through the OpenGL quad device
// (Mesa's llvmpipe under Xvfb or SDL's offscreen driver in CI), and through
// the software quad device for comparison. Reports the quads of the frame
// and, for OpenGL, the draw calls and texture binds the device makes for
// them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>

#include "app/game_state.h"
#include "bench_support.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_gl_device.h"
#include "render/presentation.h"

namespace zmx::bench {
namespace {

const char* k3dConfig = "wait_vblank=0\nfullscreen=0\nmusic=0\nsound=0\nmode3d=1\n";

// Passes every call on and counts quads and texture changes: `changes`
// counts the quads that name another texture than the quad before.
class CountingQuads final : public IQuadRenderer {
 public:
  explicit CountingQuads(IQuadRenderer& inner) : inner_(inner) {}
  void SetupDevice(int w, int h, float minZ, float maxZ) override { inner_.SetupDevice(w, h, minZ, maxZ); }
  bool BeginScene(Surface& target) override {
    last_ = nullptr;
    return inner_.BeginScene(target);
  }
  void SetClip(int x0, int y0, int x1, int y1) override { inner_.SetClip(x0, y0, x1, y1); }
  void SetTargetCovered() override { inner_.SetTargetCovered(); }
  void SetMagFilter(TextureFilter f) override { inner_.SetMagFilter(f); }
  void DrawQuad(const QuadTexture& texture, const QuadVertex (&v)[4]) override {
    ++quads;
    if (&texture != last_) ++changes;
    last_ = &texture;
    inner_.DrawQuad(texture, v);
  }
  void EndScene(Surface& target) override { inner_.EndScene(target); }
  uint64_t quads = 0, changes = 0;

 private:
  IQuadRenderer& inner_;
  const QuadTexture* last_ = nullptr;
};

// The display the game draws on, with the quad device counted.
class CountedDisplay final : public IDisplay {
 public:
  explicit CountedDisplay(IDisplay& inner) : inner_(inner) {}
  bool Open(const DisplayOptions& o) override {
    counter_.reset();
    return inner_.Open(o);
  }
  void Close() override { inner_.Close(); }
  void SetFullScreen(bool on) override { inner_.SetFullScreen(on); }
  bool CanDraw() const override { return inner_.CanDraw(); }
  void Present(const Surface& b) override { inner_.Present(b); }
  void PresentAgain(const Surface& b) override { inner_.PresentAgain(b); }
  IQuadRenderer* QuadRenderer() override {
    IQuadRenderer* q = inner_.QuadRenderer();
    if (!q) return nullptr;
    if (!counter_) counter_ = std::make_unique<CountingQuads>(*q);
    return counter_.get();
  }
  CountingQuads* Counter() { return counter_.get(); }

 private:
  IDisplay& inner_;
  std::unique_ptr<CountingQuads> counter_;
};

// `sdl` is the display when it is the game's own: the draw calls and
// texture binds per frame of its OpenGL device are reported.
void Run3dFrame(benchmark::State& state, IDisplay& inner, const SdlDisplay* sdl = nullptr) {
  CountedDisplay display(inner);
  BenchGame game(k3dConfig, &display);
  if (!game.Start()) return state.SkipWithError("the game did not start");
  EnterBusyStage(game);
  const BusyCounts n = PopulateBusyStage(*game.form, true);
  Surface& back = game.form->Display.BackBuffer();
  // Each frame is drawn whole: the batch would otherwise draw only what
  // changed since the frame before, and nothing changes here.
  auto frame = [&] {
    ForgetLastScene();
    QuadCount = 0;
    game.form->DrawFrame();
    FlushQuadBatch();
  };
  frame();
  CountingQuads* counter = display.Counter();
  const GlQuadDevice* gl = sdl ? sdl->OpenGlDevice() : nullptr;
  if (!counter) return state.SkipWithError("no quad device");
  Samples wall, cpu, processCpu;
  uint64_t quads = 0, changes = 0, frames = 0, drawCalls = 0, binds = 0, drawnQuads = 0, drawnPixels = 0, coverPixels = 0;
  int maxDrawCalls = 0, maxBinds = 0;
  for (auto _ : state) {
    const uint64_t q0 = counter->quads, c0 = counter->changes;
    const int64_t w0 = WallNs(), t0 = ThreadCpuNs(), p0 = ProcessCpuNs();
    frame();
    benchmark::DoNotOptimize(back.Pixels().data());
    wall.Add(WallNs() - w0);
    cpu.Add(ThreadCpuNs() - t0);
    processCpu.Add(ProcessCpuNs() - p0);
    quads += counter->quads - q0;
    changes += counter->changes - c0;
    if (gl) {
      const GlSceneStats& st = gl->LastSceneStats();
      drawCalls += uint64_t(st.drawCalls);
      binds += uint64_t(st.textureBinds);
      drawnQuads += uint64_t(st.drawnQuads);
      drawnPixels += uint64_t(st.drawnPixels);
      coverPixels += uint64_t(st.coverPixels);
      maxDrawCalls = std::max(maxDrawCalls, st.drawCalls);
      maxBinds = std::max(maxBinds, st.textureBinds);
    }
    ++frames;
  }
  state.counters["median_us"] = wall.MedianUs();
  state.counters["cpu_median_us"] = cpu.MedianUs();
  state.counters["process_cpu_median_us"] = processCpu.MedianUs();
  state.counters["quads"] = frames ? double(quads) / double(frames) : 0;
  state.counters["texture_changes"] = frames ? double(changes) / double(frames) : 0;
  if (gl && frames) {
    state.counters["draw_calls"] = double(drawCalls) / double(frames);
    state.counters["binds"] = double(binds) / double(frames);
    state.counters["max_draw_calls"] = maxDrawCalls;
    state.counters["max_binds"] = maxBinds;
    state.counters["drawn_quads"] = double(drawnQuads) / double(frames);
    state.counters["drawn_pixels"] = double(drawnPixels) / double(frames);
    state.counters["cover_pixels"] = double(coverPixels) / double(frames);
  }
  state.counters["sprites"] = n.sprites;
}

void BM_Frame3dOpenGl(benchmark::State& state) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SdlDisplay display;
  DisplayOptions o;
  o.mode3d = true;
  if (!display.Open(o) || !display.UsingOpenGl()) return state.SkipWithError("no OpenGL display here");
  state.SetLabel(display.DeviceDescription());
  display.Close();
  Run3dFrame(state, display, &display);
}
BENCHMARK(BM_Frame3dOpenGl)->MinTime(1.0)->UseRealTime();

void BM_Frame3dSoftware(benchmark::State& state) {
  HeadlessClock clock;
  HeadlessDisplay display(clock);
  Run3dFrame(state, display);
}
BENCHMARK(BM_Frame3dSoftware)->MinTime(1.0)->UseRealTime();

}  // namespace
}  // namespace zmx::bench
