// The music: RenderMusic producing the game's own module (the "music" entry
// of the real archive) from its first order to its end, against openmpt123
// rendering the same module to raw PCM in the same run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/game_state.h"
#include "app/settings.h"
#include "audio/audio_state.h"
#include "audio/mixer.h"
#include "audio/module.h"
#include "bench_support.h"

namespace zmx::bench {
namespace {

// A sound device that takes every chunk at once and drops it.
class SinkDevice final : public ISoundDevice {
 public:
  bool Initialize() override { return true; }
  void Finalize() override {}
  bool Initialized() const override { return true; }
  uint32_t Generation() const override { return 1; }
  void QueueMusic(const int16_t* values, size_t) override { benchmark::DoNotOptimize(values); }
  size_t QueuedMusicFrames() const override { return 0; }
  int CreateEffectCopy(std::shared_ptr<const PcmWave>) override { return -1; }
  void StartEffectCopy(int, int32_t) override {}
  bool EffectCopyPlaying(int) const override { return false; }
};

// The module of the archive, fetched as the game fetches it.
std::vector<uint8_t> GameModule() {
  BenchGame game("wait_vblank=0\nfullscreen=0\nmusic=1\nsound=0\n");
  if (!game.Start()) return {};
  return FetchMusicModule().value_or(std::vector<uint8_t>{});
}

void BM_RenderMusic(benchmark::State& state) {
  const std::vector<uint8_t> bytes = GameModule();
  if (bytes.empty()) return state.SkipWithError("no music in the archive");
  SinkDevice sink;
  ISoundDevice* saved = SoundDevice;
  double seconds = 0, cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    musicEnabled = true;
    AppActive = true;
    if (!LoadModuleFromBytes(bytes)) return state.SkipWithError("the module did not load");
    SoundDevice = &sink;
    state.ResumeTiming();
    const int64_t t0 = ThreadCpuNs();
    // One pass of the song: chunks up to its end, or up to the jump that
    // takes it back to an earlier order (the theme loops that way), which
    // is where openmpt123 ends too.
    uint64_t frames = 0;
    for (int32_t last = OrderIndex; OrderIndex < OrdNum() && frames < 600u * 44100u;) {
      RenderMusic();
      frames += uint64_t(ChunkBytes) / 4;
      if (OrderIndex < last) break;
      last = OrderIndex;
    }
    cpu += double(ThreadCpuNs() - t0) / 1e9;
    seconds += double(frames) / 44100.0;
  }
  SoundDevice = saved;
  state.counters["song_s"] = seconds / double(state.iterations());
  state.counters["x_real_time"] = cpu > 0 ? seconds / cpu : 0;
}
BENCHMARK(BM_RenderMusic)->Unit(benchmark::kMillisecond)->Iterations(5);

// openmpt123 (16-bit stereo, 44100 Hz, written raw to a pipe) on the same
// module; its CPU time is the child's user plus system time.
void BM_OpenMpt123(benchmark::State& state) {
  if (std::system("command -v openmpt123 >/dev/null 2>&1") != 0)
    return state.SkipWithError("openmpt123 is not installed");
  const std::vector<uint8_t> bytes = GameModule();
  if (bytes.empty()) return state.SkipWithError("no music in the archive");
  TempFolder folder;
  const std::string file = folder.File("music.s3m");
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const std::string command = "openmpt123 --quiet --batch --stdout --samplerate 44100 --channels 2 --no-float '" + file + "' 2>/dev/null";
  double seconds = 0, cpu = 0;
  for (auto _ : state) {
    rusage before{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    uint64_t outBytes = 0;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buf[65536];
      while (size_t n = fread(buf, 1, sizeof buf, p)) outBytes += n;
      pclose(p);
    }
    getrusage(RUSAGE_CHILDREN, &after);
    auto us = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    cpu += us(after.ru_utime) - us(before.ru_utime) + us(after.ru_stime) - us(before.ru_stime);
    seconds += double(outBytes) / 4.0 / 44100.0;
  }
  if (seconds <= 0) return state.SkipWithError("openmpt123 rendered nothing");
  state.counters["song_s"] = seconds / double(state.iterations());
  state.counters["x_real_time"] = cpu > 0 ? seconds / cpu : 0;
}
BENCHMARK(BM_OpenMpt123)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace zmx::bench
