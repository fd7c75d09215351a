#pragma once
// Shared set-up of the audio tests: a clean audio state, the headless
// sound device, music on at volume 12.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/game_state.h"
#include "app/settings.h"
#include "audio/audio_state.h"
#include "audio/mixer.h"
#include "audio/module.h"
#include "audio/player.h"
#include "audio_s3m_builder.h"
#include "platform/headless/headless_sound_device.h"

namespace zmx::test {

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAudioState();
    SoundDevice = &device;
    musicEnabled = true;
    musicVolume = 12;
    mono = false;
    soundEnabled = true;
    soundVolume = 16;
    AppActive = true;
    TickClock = 1000;
  }
  void TearDown() override {
    SoundDevice = nullptr;
    ResetAudioState();
  }

  void Load(const S3mModule& m) { ASSERT_TRUE(LoadModuleFromBytes(m.Build())); }

  // Reads, starts and mixes the next row at the start of RenderBuffer.
  int32_t PlayRow() {
    SkipMissingPatterns();
    const int32_t n = RowFrames();
    RenderBuffer.fill(0);
    RenderRow(0, n);
    return n;
  }

  HeadlessSoundDevice device;
};

// Left and right value of frame k of RenderBuffer.
inline int16_t LeftAt(int32_t k) { return RenderBuffer[static_cast<size_t>(2 * k)]; }
inline int16_t RightAt(int32_t k) { return RenderBuffer[static_cast<size_t>(2 * k + 1)]; }

}  // namespace zmx::test
