#include <cmath>

#include "audio/sound_effects.h"
#include "audio_fixture.h"

namespace zmx::test {
namespace {

// A wave file from sample values (8-bit unsigned or 16-bit signed).
std::vector<uint8_t> WaveFile(int channels, int bits, uint32_t rate, const std::vector<int>& values,
                              int format = 1) {
  std::vector<uint8_t> w;
  auto text = [&](const char* s) {
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<uint8_t>(s[i]));
  };
  auto le = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) w.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
  };
  const uint32_t dataSize = static_cast<uint32_t>(values.size() * static_cast<size_t>(bits / 8));
  text("RIFF");
  le(36 + dataSize, 4);
  text("WAVE");
  text("fmt ");
  le(16, 4);
  le(static_cast<uint32_t>(format), 2);
  le(static_cast<uint32_t>(channels), 2);
  le(rate, 4);
  le(rate * static_cast<uint32_t>(channels * bits / 8), 4);
  le(static_cast<uint32_t>(channels * bits / 8), 2);
  le(static_cast<uint32_t>(bits), 2);
  text("data");
  le(dataSize, 4);
  for (int v : values) le(static_cast<uint32_t>(v), bits / 8);
  return w;
}

std::vector<uint8_t> Tone(int frames = 441, int amplitude = 20000) {
  std::vector<int> v;
  for (int k = 0; k < frames; ++k) v.push_back(k % 2 ? amplitude : -amplitude);
  return WaveFile(1, 16, 44100, v);
}

class SoundEffectsTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    ASSERT_TRUE(device.Initialize());
  }
  // Peak of what the device plays next over `frames` frames.
  int Peak(size_t frames) {
    const size_t at = device.Output.size();
    device.Render(frames);
    int peak = 0;
    for (size_t k = at; k < device.Output.size(); ++k) peak = std::max(peak, std::abs(int{device.Output[k]}));
    return peak;
  }
};

TEST_F(SoundEffectsTest, WaveFilesBecomeDeviceFrames) {
  const std::optional<PcmWave> eight = ParseWave(WaveFile(1, 8, 22050, {128, 255, 0, 128}));
  ASSERT_TRUE(eight);
  ASSERT_EQ(eight->FrameCount(), 8u) << "22050 Hz doubled to 44100";
  EXPECT_EQ(eight->values[0], 0);
  EXPECT_EQ(eight->values[1], 0);
  EXPECT_EQ(eight->values[2], 127 * 128) << "halfway between 0 and 32512";
  EXPECT_EQ(eight->values[4], 32512);
  EXPECT_EQ(eight->values[8], -32768);

  const std::optional<PcmWave> stereo = ParseWave(WaveFile(2, 16, 44100, {1000, -1000, 0xFFFF, 7}));
  ASSERT_TRUE(stereo);
  EXPECT_EQ(stereo->values, (std::vector<int16_t>{1000, -1000, -1, 7}));

  std::vector<uint8_t> shortData = WaveFile(1, 16, 44100, {5, 6, 7, 8});
  shortData.resize(shortData.size() - 3);  // data chunk cut inside its third value
  const std::optional<PcmWave> cut = ParseWave(shortData);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->FrameCount(), 2u);

  std::vector<uint8_t> notRiff = Tone();
  notRiff[0] = 'X';
  std::vector<uint8_t> noData = Tone();
  noData.resize(44);
  noData[36] = 'x';
  for (const std::vector<uint8_t>& bad :
       {notRiff, noData, WaveFile(1, 16, 44100, {1, 2}, 3), WaveFile(1, 24, 44100, {1, 2}), WaveFile(3, 8, 44100, {1}),
        std::vector<uint8_t>{'R', 'I', 'F', 'F'}})
    EXPECT_FALSE(ParseWave(bad));
}

TEST_F(SoundEffectsTest, NamesAreFoundWithoutRegardToCase) {
  ASSERT_TRUE(SoundList.Add("SceneMov", Tone()));
  EXPECT_TRUE(SoundList.Add("scenemov", Tone(100))) << "a name already held keeps its sound";
  EXPECT_EQ(SoundList.Count(), 1u);
  EXPECT_EQ(SoundList.Find("scenemov")->Wave->FrameCount(), 441u);
  EXPECT_FALSE(SoundList.Add("broken", {1, 2, 3}));
  EXPECT_TRUE(PlaySound("SCENEMOV"));
  EXPECT_GT(Peak(100), 0);

  EXPECT_FALSE(PlaySound("nope"));
  EXPECT_EQ(LastWaveError, "Wave 'nope' not found");

  LastWaveError.clear();
  device.Render(1000);
  soundEnabled = false;
  EXPECT_FALSE(PlaySound("scenemov"));
  EXPECT_FALSE(PlaySound("nope"));
  EXPECT_EQ(LastWaveError, "");
  EXPECT_EQ(Peak(100), 0);
}

TEST_F(SoundEffectsTest, EachPlayIsAFurtherCopyAndFinishedCopiesAreReused) {
  ASSERT_TRUE(SoundList.Add("explosion", Tone(441, 10000)));
  PlaySound("explosion");
  const int single = Peak(10);
  device.Render(1000);
  PlaySound("explosion");
  PlaySound("explosion");
  EXPECT_EQ(device.EffectCopyCount(), 2u) << "the finished copy plays again, one more is made";
  EXPECT_EQ(Peak(10), 2 * single) << "two copies sound at once";
  device.Render(1000);
  PlaySound("explosion");
  PlaySound("explosion");
  EXPECT_EQ(device.EffectCopyCount(), 2u);
  EXPECT_EQ(Peak(10), 2 * single);
}

TEST_F(SoundEffectsTest, EffectsVolumeInHundredthsOfADecibel) {
  EXPECT_EQ(EffectsVolume(0), -5000);
  EXPECT_EQ(EffectsVolume(9), -500);
  EXPECT_EQ(EffectsVolume(10), 0);
  EXPECT_EQ(EffectsVolume(16), 0);
  ASSERT_TRUE(SoundList.Add("bonus", Tone(441, 20000)));
  auto peakAt = [&](int volume) {
    soundVolume = volume;
    SetEffectsVolume();
    PlaySound("bonus");
    const int peak = Peak(441);
    device.Render(100);
    return peak;
  };
  const int at16 = peakAt(16), at12 = peakAt(12), at9 = peakAt(9), at0 = peakAt(0);
  EXPECT_EQ(at16, 20000);
  EXPECT_EQ(at12, at16);
  EXPECT_NEAR(20.0 * std::log10(double(at9) / at16), -5.0, 0.01);
  EXPECT_NEAR(20.0 * std::log10(double(at0) / at16), -50.0, 0.1);
}

TEST_F(SoundEffectsTest, EffectsAndMusicShareTheOutput) {
  ASSERT_TRUE(SoundList.Add("stuk", Tone(441, 30000)));
  std::vector<int16_t> music(2 * 441, 10000);
  device.QueueMusic(music.data(), 441);
  PlaySound("stuk");
  device.Render(2);
  EXPECT_EQ(device.Output[0], -20000);
  EXPECT_EQ(device.Output[2], 32767) << "the device's sum is limited, not wrapped";
}

TEST_F(SoundEffectsTest, SoundChangeStartsAndStopsTheDevice) {
  device.Finalize();
  soundEnabled = false;
  ApplySoundChange();
  EXPECT_TRUE(soundEnabled);
  EXPECT_TRUE(device.Initialized());

  ASSERT_TRUE(SoundList.Add("dead", Tone()));
  PlaySound("dead");
  ApplySoundChange();
  EXPECT_FALSE(soundEnabled);
  EXPECT_FALSE(device.Initialized());
  EXPECT_EQ(device.EffectCopyCount(), 0u) << "finalizing drops every copy";

  device.FailInitialize = true;
  ApplySoundChange();
  EXPECT_FALSE(soundEnabled) << "a device that cannot start leaves sound off";
}

// Loading the music sets the device up anew: effect copies are made
// again on their next play.
TEST_F(SoundEffectsTest, ModuleLoadDropsEffectCopies) {
  ASSERT_TRUE(SoundList.Add("bonus", Tone()));
  PlaySound("bonus");
  PlaySound("bonus");
  EXPECT_EQ(device.EffectCopyCount(), 2u);
  Load(S3mModule{});
  EXPECT_EQ(device.EffectCopyCount(), 0u);
  EXPECT_TRUE(PlaySound("bonus"));
  EXPECT_EQ(device.EffectCopyCount(), 1u);
  EXPECT_GT(Peak(10), 0);
}

}  // namespace
}  // namespace zmx::test
