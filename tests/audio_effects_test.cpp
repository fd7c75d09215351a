/*
 * Builds small wave files in memory, plays them through the sound list on the headless device and
 * checks the exact sample values that come out. The device runs only when a test renders frames,
 * so the order of play, render and measure calls decides what is heard. Output holds left and
 * right values in turn and grows with each render, so frame k sits at index 2k. Sound switch,
 * volume and last error are globals shared with the player code, which the tests set directly.
 */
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
  // Low byte first, as RIFF wants. A negative value keeps its two's complement bytes, so -1000 in
  // 16 bits is written as 18 FC.
  auto le = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) w.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
  };
  const uint32_t dataSize = static_cast<uint32_t>(values.size() * static_cast<size_t>(bits / 8));
  text("RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk and
  // 8 for the data header make 36.
  le(36 + dataSize, 4);
  text("WAVE");
  text("fmt ");
  le(16, 4);
  // Format 1 is plain PCM; the parse test passes 3 to get a file that must be refused.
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

// The sign flips on each frame, so every frame has the full amplitude and a peak can be read from
// a span of any length. The default 441 frames last 10 ms.
std::vector<uint8_t> Tone(int frames = 441, int amplitude = 20000) {
  std::vector<int> v;
  for (int k = 0; k < frames; ++k) v.push_back(k % 2 ? amplitude : -amplitude);
  return WaveFile(1, 16, 44100, v);
}

class SoundEffectsTest : public AudioTest {
 protected:
  void SetUp() override {
    // The base class resets the audio state and sets the volumes, so it has to run before the
    // device starts.
    AudioTest::SetUp();
    ASSERT_TRUE(device.Initialize());
  }
  // Peak of what the device plays next over `frames` frames.
  int Peak(size_t frames) {
    // Only frames rendered by this call count. Measuring also moves playback on by that many
    // frames.
    const size_t at = device.Output.size();
    device.Render(frames);
    int peak = 0;
    for (size_t k = at; k < device.Output.size(); ++k) peak = std::max(peak, std::abs(int{device.Output[k]}));
    return peak;
  }
};

TEST_F(SoundEffectsTest, WaveFilesBecomeDeviceFrames) {
  // 8-bit samples are unsigned around 128, so 255 becomes 127 * 256 = 32512 and 0 becomes -32768.
  // Values are stereo pairs: index 2 is the interpolated frame 1, index 4 is frame 2.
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
  // Of 8 data bytes 5 remain, though the header still says 8: two whole values are kept and the
  // odd byte is dropped.
  shortData.resize(shortData.size() - 3);  // data chunk cut inside its third value
  const std::optional<PcmWave> cut = ParseWave(shortData);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->FrameCount(), 2u);

  std::vector<uint8_t> notRiff = Tone();
  notRiff[0] = 'X';
  std::vector<uint8_t> noData = Tone();
  // 44 bytes are the header alone, and byte 36 is the first letter of the data chunk's name.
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
  // Runs the 441-frame tone to its end, so the silence checked below comes from the switch. With
  // sound off, even an unknown name leaves no error.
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
  // Nothing is rendered between the two plays, so both copies start on the same frame and their
  // peaks add up exactly.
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
  // The peak covers the whole tone, and the extra 100 frames make sure the copy has ended before
  // the volume changes.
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
  // At -50 dB the peak is only about 63, so rounding to whole values shifts the result by some
  // hundredths of a decibel; hence the wider tolerance.
  EXPECT_NEAR(20.0 * std::log10(double(at0) / at16), -50.0, 0.1);
}

TEST_F(SoundEffectsTest, EffectsAndMusicShareTheOutput) {
  ASSERT_TRUE(SoundList.Add("stuk", Tone(441, 30000)));
  std::vector<int16_t> music(2 * 441, 10000);
  device.QueueMusic(music.data(), 441);
  PlaySound("stuk");
  device.Render(2);
  // Frame 0 is 10000 - 30000. Frame 1 would be 40000 and is held at 32767.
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
  // Leaves a copy in the device, so that the count of 0 after switching off means something.
  PlaySound("dead");
  ApplySoundChange();
  EXPECT_FALSE(soundEnabled);
  EXPECT_FALSE(device.Initialized());
  EXPECT_EQ(device.EffectCopyCount(), 0u) << "finalizing drops every copy";

  device.FailInitialize = true;
  ApplySoundChange();
  EXPECT_FALSE(soundEnabled) << "a device that cannot start leaves sound off";
}

// A screen change loads another module while the device plays on. The
// choice's sound, started in the same tick as the load, plays to its end;
// the old music falls to silence in 20 to 50 ms and the new one follows.
// Both modules hold one looped flat note, so the music is a level that
// can be read frame by frame; the same change run without the effect
// gives the music alone, and the difference of the two runs is the effect.
TEST_F(SoundEffectsTest, AModuleChangeKeepsEffectsAndFadesTheMusicOut) {
  constexpr size_t kPoll = 706;  // frames played between polls at 16 ms
  constexpr int kEffectFrames = 22050;
  S3mModule before, after;
  // The old module plays above the middle value 128 and the new one below it, so the sign of the
  // output tells which is heard.
  before.samples = {FlatSample(128 + 60, 4000, true)};
  before.patterns[0] = {{{0, NoteOf(5, 0), 1}}};
  after.samples = {FlatSample(128 - 40, 4000, true)};
  after.patterns[0] = {{{0, NoteOf(5, 0), 1}}};

  // Each run starts from a reset state and an empty output, so frame numbers of the two runs match
  // and can be subtracted.
  auto run = [&](bool withEffect) {
    ResetAudioState();
    SoundDevice = &device;
    device.Finalize();
    device.Output.clear();
    EXPECT_TRUE(device.Initialize());
    std::vector<int> values;
    for (int k = 0; k < kEffectFrames; ++k) values.push_back(k % 3 == 0 ? 3000 : -1500);
    EXPECT_TRUE(SoundList.Add("choice", WaveFile(1, 16, 44100, values)));
    Load(before);
    // 60 polls of 706 frames are just under a second, enough after the change for the whole
    // half-second effect.
    for (int poll = 0; poll < 60; ++poll) {
      RenderMusic();
      device.Render(kPoll);
    }
    const size_t changeAt = device.Output.size() / 2;
    if (withEffect) {
      EXPECT_TRUE(PlaySound("choice"));
    }
    Load(after);
    for (int poll = 0; poll < 60; ++poll) {
      RenderMusic();
      device.Render(kPoll);
    }
    return std::make_pair(device.Output, changeAt);
  };
  const auto [withEffect, changeAt] = run(true);
  const auto [music, changeAt2] = run(false);
  ASSERT_EQ(changeAt, changeAt2);
  ASSERT_EQ(withEffect.size(), music.size());

  // The effect, whole, on top of the music.
  for (size_t k = 0; k < 2 * size_t{kEffectFrames}; ++k)
    ASSERT_EQ(withEffect[2 * changeAt + k] - music[2 * changeAt + k], k / 2 % 3 == 0 ? 3000 : -1500) << k;

  // The music: the old level, a fall with no step larger than the fade's,
  // the new level, and no silence between them longer than 50 ms.
  const int oldLevel = music[2 * changeAt];
  ASSERT_GT(oldLevel, 1000);
  // First frame that leaves the old level; music already queued may still play after the load.
  size_t fallFrom = changeAt;
  while (fallFrom < music.size() / 2 && music[2 * fallFrom] == oldLevel) ++fallFrom;
  // First negative frame, which can only belong to the new module.
  size_t newFrom = fallFrom;
  while (newFrom < music.size() / 2 && music[2 * newFrom] >= 0) ++newFrom;
  ASSERT_LT(newFrom, music.size() / 2) << "the new music never started";
  // The fade ends at the first frame that is no longer positive; from there to newFrom is silence.
  size_t fadeEnd = fallFrom;
  while (fadeEnd < newFrom && music[2 * fadeEnd] > 0) ++fadeEnd;
  const double fadeMs = (fadeEnd - fallFrom) * 1000.0 / 44100;
  const double silenceMs = (newFrom - fadeEnd) * 1000.0 / 44100;
  EXPECT_GE(fadeMs, 20.0);
  EXPECT_LE(fadeMs, 50.0);
  EXPECT_LE(silenceMs, 50.0);
  // Each step may be at most about a hundredth of the old level, so a sudden cut fails even if the
  // total time fits.
  for (size_t f = fallFrom; f < fadeEnd; ++f)
    ASSERT_LE(std::abs(music[2 * f] - music[2 * f - 2]), oldLevel / 100 + 1) << "a click in the fade at " << f;
  // Compares the left values 1000 and 2000 frames after the new music starts.
  EXPECT_EQ(music[2 * newFrom + 2000], music[2 * newFrom + 4000]) << "the new music plays on at its level";
}

}  // namespace
}  // namespace zmx::test
