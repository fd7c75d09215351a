#pragma once
// Shared set-up of the audio tests: a clean audio state, the headless
// sound device, music on at volume 12.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/settings.h"
#include "assets/archive.h"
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

// A resource.dat in a folder of its own holding the given modules, each
// with a music line in CatalogLines; GameFolder points there while it
// lives.
class MusicArchive {
 public:
  explicit MusicArchive(const std::vector<S3mModule>& modules) {
    dir_ = std::filesystem::temp_directory_path() / ("zmx_audio_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    oldFolder_ = GameFolder;
    GameFolder = dir_.string();
    std::vector<uint8_t> archive;
    CatalogLines.clear();
    for (const S3mModule& m : modules) {
      const std::vector<uint8_t> raw = m.Build();
      std::vector<uint8_t> packed(compressBound(raw.size()));
      uLongf size = packed.size();
      compress(packed.data(), &size, raw.data(), raw.size());
      CatalogLines.push_back("music,song.s3m," + std::to_string(archive.size()) + "," + std::to_string(size));
      archive.insert(archive.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
    }
    std::ofstream(dir_ / kArchiveFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    ArchiveDataStart = 0;
  }
  ~MusicArchive() {
    CatalogLines.clear();
    GameFolder = oldFolder_;
    std::filesystem::remove_all(dir_);
  }
  MusicArchive(const MusicArchive&) = delete;
  MusicArchive& operator=(const MusicArchive&) = delete;

 private:
  std::filesystem::path dir_;
  std::string oldFolder_;
};

// Left and right value of frame k of RenderBuffer.
inline int16_t LeftAt(int32_t k) { return RenderBuffer[static_cast<size_t>(2 * k)]; }
inline int16_t RightAt(int32_t k) { return RenderBuffer[static_cast<size_t>(2 * k + 1)]; }

}  // namespace zmx::test
