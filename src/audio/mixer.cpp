#include "audio/mixer.h"

#include <cmath>

#include "app/game_state.h"
#include "app/settings.h"
#include "audio/audio_state.h"
#include "audio/module.h"
#include "audio/player.h"

namespace zmx {

namespace {

int16_t AddWrapped(int16_t a, int64_t b) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(a) + b));
}

int64_t RoundToInt(double x) { return static_cast<int64_t>(std::nearbyint(x)); }

}  // namespace

int32_t RowFrames() {
  return static_cast<int32_t>(std::nearbyint(SongSpeed * 2.5 / Tempo * 44100.0));
}

double PanGain(int32_t share) {
  if (Module.MixChannelCount <= 0) return 0.0;
  return static_cast<double>(int64_t{share} * musicVolume) / 65535.0 / 16.0 / Module.MixChannelCount;
}

// Rounding a mixed value to the nearest integer is a library call on the
// x86-64 baseline and one instruction with SSE4.1; processors that have it
// get a copy of the mixing loop that uses it (the same rounding, the same
// values).
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones) && !defined(__SANITIZE_ADDRESS__)
#define ZMX_MIX_CLONES __attribute__((target_clones("sse4.1", "default")))
#endif
#endif
#ifndef ZMX_MIX_CLONES
#define ZMX_MIX_CLONES
#endif

ZMX_MIX_CLONES void MixChannelRow(int c, int32_t start, int32_t n) {
  TChannel& ch = Channels[static_cast<size_t>(c)];
  const double gainL = PanGain(15 - ch.pan);
  const double gainR = PanGain(ch.pan);
  if (!ch.playing || ch.note == 254 || ch.note == 255) return;
  if (ch.volume > 64) ch.volume = 64;

  int32_t tickLength = n / SongSpeed;
  if (tickLength <= 0) tickLength = n;
  const std::vector<int32_t>& pool = Module.SamplePool;
  TSampleInfo sample = InstrumentSample(ch.instrument);
  int t = 0;
  for (int32_t j = 0; j < n; ++j) {
    if (j % tickLength == 0) {
      RunTick(c, t++);
      if (!ch.playing) break;  // nothing in the row can start it again
      sample = InstrumentSample(ch.instrument);
    }
    int64_t v = 0;
    if (ch.playing) {
      const int64_t at = int64_t{ch.sampleBase} + ch.intPos;
      if (at >= 0 && at < static_cast<int64_t>(pool.size())) v = int64_t{pool[static_cast<size_t>(at)]} * ch.volume;
    }
    ch.pos += ch.step;
    ch.intPos = static_cast<int32_t>(ch.pos);
    if (ch.pos >= ch.end) {
      if (sample.looped) {
        ch.pos = sample.loopBegin + ch.startOffset;
        ch.intPos = static_cast<int32_t>(RoundToInt(ch.pos));
      } else {
        ch.playing = 0;
      }
    }
    if (!ch.playing) continue;
    const size_t left = static_cast<size_t>(start) + 2 * static_cast<size_t>(j);
    if (mono) {
      const int64_t both = RoundToInt((gainL + gainR) * static_cast<double>(v) * 0.5);
      RenderBuffer[left] = AddWrapped(RenderBuffer[left], both);
      RenderBuffer[left + 1] = AddWrapped(RenderBuffer[left + 1], both);
    } else {
      RenderBuffer[left] = AddWrapped(RenderBuffer[left], RoundToInt(gainL * static_cast<double>(v)));
      RenderBuffer[left + 1] = AddWrapped(RenderBuffer[left + 1], RoundToInt(gainR * static_cast<double>(v)));
    }
  }
}

void ReadNextRow() {
  for (size_t c = 0; c < Channels.size(); ++c) {
    SavedNote[c] = static_cast<uint8_t>(Channels[c].note);
    SavedInstrument[c] = static_cast<uint8_t>(Channels[c].instrument);
    SavedVolume[c] = static_cast<uint8_t>(Channels[c].volume);
  }
  ReadRow();
  for (TChannel& ch : Channels)
    if (ch.instrument > 0) ch.sampleBase = InstrumentSample(ch.instrument).base;
}

void RenderRow(int32_t start, int32_t n) {
  ReadNextRow();
  StartRow();
  for (int c = 0; c < kModuleChannels; ++c)
    if (ChannelEnabled(c)) MixChannelRow(c, start, n);
  EndRow();
}

void RenderMusic() {
  if (!musicEnabled) return;
  // A module newly loaded renders its first chunk and hands it over on the
  // call after, as every chunk, but without waiting for the lead: what is
  // left of the music before fades out right then, and the new music
  // follows the fade.
  if (ModuleLoaded && AppActive && SoundDevice && SoundDevice->Initialized() &&
      (MusicChangePending || SoundDevice->QueuedMusicFrames() < kMusicLeadFrames)) {
    if (RenderState != -1) {
      if (MusicChangePending) {
        MusicChangePending = false;
        SoundDevice->FadeOutMusic(kMusicFadeFrames);
      }
      SoundDevice->QueueMusic(RenderBuffer.data(), static_cast<size_t>(ChunkBytes) / 4);
    }
    RenderState = 1;
    RenderBuffer.fill(0);
    FillIndex = 0;
    for (;;) {
      SkipMissingPatterns();
      if (OrderIndex >= OrdNum()) break;
      const int32_t n = RowFrames();
      const int32_t start = FillIndex;
      FillIndex += 2 * n;
      if (FillIndex >= static_cast<int32_t>(kRenderValues)) break;  // left for the next chunk
      ChunkBytes = 2 * FillIndex;
      RenderRow(start, n);
    }
  }
  if (ModuleLoaded && OrderIndex >= OrdNum()) {
    if (SongEndTimer == 0) {
      SongEndTimer = TickClock + kSongRestartDelay;
    } else if (static_cast<int32_t>(TickClock - SongEndTimer) > 0) {
      SongEndTimer = 0;
      LoadModule();
    }
  }
}

}  // namespace zmx
