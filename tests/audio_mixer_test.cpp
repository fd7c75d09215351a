#include <cmath>

#include "audio_fixture.h"

namespace zmx::test {
namespace {

using MixerTest = AudioTest;

constexpr int kC5 = 5 * 16;
constexpr int kEffO = 15, kEffS = 19;

// Left and right of frame k of everything the device has played.
int16_t OutLeft(const HeadlessSoundDevice& d, size_t k) { return d.Output[2 * k]; }

TEST_F(MixerTest, RowFramesAndChunksOfWholeRows) {
  S3mModule m;  // speed 6, tempo 125: 5292 frames a row
  m.samples = {SquareSample()};
  m.patterns[0] = {{{0, kC5, 1}}};
  Load(m);
  EXPECT_EQ(RowFrames(), 5292);
  RenderMusic();
  EXPECT_EQ(PatternRow, 2) << "two rows (21168 values) fit, the third (31752) does not";
  EXPECT_EQ(ChunkBytes, 2 * 21168);
  EXPECT_EQ(device.QueuedMusicFrames(), 0u) << "the first chunk waits for the next call";
  RenderMusic();
  EXPECT_EQ(device.QueuedMusicFrames(), 10584u);
  EXPECT_EQ(PatternRow, 4);
  // Each call hands over one chunk until the device holds the lead.
  int32_t row = PatternRow;
  while (device.QueuedMusicFrames() < kMusicLeadFrames) {
    RenderMusic();
    ASSERT_EQ(PatternRow, row + 2);
    row = PatternRow;
  }
  EXPECT_LT(device.QueuedMusicFrames(), kMusicLeadFrames + 10584);
  const size_t full = device.QueuedMusicFrames();
  RenderMusic();
  EXPECT_EQ(PatternRow, row) << "the device still holds more than the lead";
  device.Render(full - kMusicLeadFrames + 1);
  RenderMusic();
  EXPECT_EQ(PatternRow, row + 2) << "handed over before the queued music ran out";
  EXPECT_EQ(device.QueuedMusicFrames(), kMusicLeadFrames - 1 + 10584);
}

TEST_F(MixerTest, SeventhShortTickAtSpeed6Tempo131) {
  S3mModule m;
  m.tempo = 131;
  m.samples = {FlatSample(200, 60000, true)};
  m.patterns[0] = {{{0, kC5, 1, -1, kEffS, 0xC6}}};
  Load(m);
  EXPECT_EQ(RowFrames(), 5050);
  PlayRow();
  EXPECT_NE(LeftAt(5045), 0);
  EXPECT_EQ(LeftAt(5046), 0) << "tick 6 falls at frame 6 x 841";
  EXPECT_EQ(LeftAt(5049), 0);
}

TEST_F(MixerTest, GainsFromPanVolumeAndChannelCount) {
  S3mModule m;
  m.settings = {};
  m.settings.fill(255);
  for (int c = 0; c < 4; ++c) m.settings[c] = static_cast<uint8_t>(c);
  m.samples = {FlatSample(200, 60000, true)};
  m.patterns[0] = {{{0, kC5, 1}}};
  Load(m);
  musicVolume = 12;
  EXPECT_DOUBLE_EQ(PanGain(15 - 3), 144.0 / 65535 / 16 / 4);
  PlayRow();
  const double v = 64.0 * (200 * 256 - 32768) * 64;
  EXPECT_EQ(LeftAt(0), static_cast<int16_t>(std::nearbyint(144.0 / 65535 / 16 / 4 * v)));
  EXPECT_EQ(RightAt(0), static_cast<int16_t>(std::nearbyint(36.0 / 65535 / 16 / 4 * v)));
}

TEST_F(MixerTest, MonoGivesEqualSides) {
  S3mModule m;
  m.samples = {SquareSample(32, 64, 90), FlatSample(220, 60000, true)};
  m.patterns[0] = {{{0, kC5, 1}, {1, NoteOf(4, 7), 2, 40}}};
  Load(m);
  mono = true;
  const int32_t n = PlayRow();
  int nonZero = 0;
  for (int32_t k = 0; k < n; ++k) {
    ASSERT_EQ(LeftAt(k), RightAt(k)) << k;
    nonZero += LeftAt(k) != 0;
  }
  EXPECT_GT(nonZero, n / 2);
}

TEST_F(MixerTest, AdditionsWrapAround) {
  S3mModule m;
  m.settings[1] = 0;  // both channels left (pan 3)
  m.samples = {FlatSample(255, 60000, true)};
  m.patterns[0] = {{{0, kC5, 1}, {1, kC5, 1}}};
  Load(m);
  musicVolume = 64;
  PlayRow();
  const int64_t one = std::llround(PanGain(12) * 64.0 * 2080768);
  ASSERT_GT(2 * one, 32767);
  EXPECT_EQ(LeftAt(0), static_cast<int16_t>(static_cast<uint16_t>(2 * one)));
}

// A looped sample started at an offset loops back to loop begin + offset.
TEST_F(MixerTest, LoopedSampleWithOffset) {
  for (bool withOffset : {true, false}) {
    S3mModule m;
    S3mSample s;
    for (int k = 0; k < 1024; ++k) s.data.push_back(k >= 100 && k < 500 ? 60 : 200);
    s.looped = true;
    s.loopBegin = 100;
    s.loopEnd = 1024;
    m.samples = {s};
    m.patterns[0] = {{withOffset ? S3mCell{0, kC5, 1, -1, kEffO, 2} : S3mCell{0, kC5, 1}}};
    Load(m);
    const int32_t n = PlayRow();
    int low = 0;
    for (int32_t k = 0; k < n; ++k) low += LeftAt(k) < 0;
    if (withOffset) {
      EXPECT_EQ(Channels[0].startOffset, 512);
      EXPECT_EQ(low, 0) << "never back in the 100..499 part";
      EXPECT_GE(Channels[0].pos, 612.0);
    } else {
      EXPECT_GT(low, 0);
    }
  }
}

TEST_F(MixerTest, SongEndRestartsAfter15Seconds) {
  S3mModule m;
  m.samples = {SquareSample()};
  m.patterns[0] = {{{0, kC5, 1}}};
  MusicArchive archive({m});
  LoadModule();
  ASSERT_TRUE(ModuleLoaded);
  int calls = 0;
  while (OrderIndex < OrdNum() && calls++ < 1000) {
    RenderMusic();
    device.Render(4096);
  }
  ASSERT_GE(OrderIndex, OrdNum());
  // The end was first seen by the call that rendered the last row.
  const uint32_t end = TickClock;
  EXPECT_EQ(SongEndTimer, end + 15000);
  const size_t queued = device.QueuedMusicFrames();
  EXPECT_GT(queued, 0u) << "the chunk already rendered still plays";
  const int inits = device.InitializeCount;
  TickClock = end + 15000;
  RenderMusic();
  EXPECT_GE(OrderIndex, OrdNum());
  EXPECT_EQ(device.InitializeCount, inits);
  TickClock = end + 15001;
  RenderMusic();
  EXPECT_TRUE(ModuleLoaded);
  EXPECT_EQ(OrderIndex, 0);
  EXPECT_EQ(PatternRow, 0);
  EXPECT_EQ(SongEndTimer, 0u);
  EXPECT_EQ(device.InitializeCount, inits) << "the device stays open";
  RenderMusic();
  EXPECT_EQ(PatternRow, 2) << "playing from the start again";
}

TEST_F(MixerTest, NothingMovesWhileInactiveOrOff) {
  S3mModule m;
  m.samples = {SquareSample()};
  m.patterns[0] = {{{0, kC5, 1}}};
  Load(m);
  RenderMusic();
  AppActive = false;
  for (int i = 0; i < 5; ++i) RenderMusic();
  EXPECT_EQ(PatternRow, 2);
  EXPECT_EQ(device.QueuedMusicFrames(), 0u);
  AppActive = true;
  musicEnabled = false;
  RenderMusic();
  EXPECT_EQ(PatternRow, 2);
  musicEnabled = true;
  RenderMusic();
  EXPECT_EQ(PatternRow, 4);
  EXPECT_EQ(device.QueuedMusicFrames(), 10584u);
}

TEST_F(MixerTest, RowLongerThanTheBufferFallsSilent) {
  S3mModule m;
  m.tempo = 44;  // 15034 frames a row
  m.samples = {SquareSample()};
  m.patterns[0] = {{{0, kC5, 1}}};
  Load(m);
  for (int i = 0; i < 4; ++i) RenderMusic();
  EXPECT_EQ(PatternRow, 0);
  EXPECT_EQ(OrderIndex, 0);
  device.Render(30000);
  for (int16_t v : device.Output) ASSERT_EQ(v, 0);
}

// The device is fed ahead of time: polled every 40 ms while it plays,
// the music comes out without a gap between chunks.
TEST_F(MixerTest, ChunksFollowEachOtherWithoutAGap) {
  S3mModule m;
  m.tempo = 150;
  m.samples = {SquareSample(32, 64, 100)};
  m.patterns[0] = {{{0, kC5, 1}}};
  Load(m);
  for (int poll = 0; poll < 150; ++poll) {  // 6 seconds
    RenderMusic();
    device.Render(1764);
  }
  ASSERT_GT(OrderIndex * 64 + PatternRow, 50);
  // From the first sound on, no run of silence longer than half a wave.
  size_t first = 0;
  while (first < device.Output.size() / 2 && OutLeft(device, first) == 0) ++first;
  ASSERT_LT(first, 2 * 1764u);
  size_t run = 0, longest = 0;
  for (size_t k = first; k < device.Output.size() / 2; ++k) {
    run = OutLeft(device, k) == 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_LT(longest, 45u);
}

// The game thread stops polling for a while (a blocked window, a slow
// disk) while the device plays on: the lead queued ahead carries the music
// over a stall of up to half a second, even one that starts when the
// device holds the least; a longer one falls silent.
TEST_F(MixerTest, StallsShorterThanTheLeadLeaveNoGap) {
  constexpr size_t kPoll = 706;  // frames played between polls at 16 ms
  struct Case {
    uint32_t stallMs;
    bool gap;
  };
  for (const Case c : {Case{300, false}, Case{450, false}, Case{1000, true}}) {
    SCOPED_TRACE(c.stallMs);
    ResetAudioState();
    SoundDevice = &device;
    AppActive = true;
    device.Output.clear();
    S3mModule m;
    m.tempo = 150;
    m.samples = {SquareSample(32, 64, 100)};
    m.patterns[0] = {{{0, kC5, 1}}};
    Load(m);
    for (int poll = 0; poll < 125; ++poll) {  // 2 seconds
      RenderMusic();
      device.Render(kPoll);
    }
    // The worst moment: the device holds the least it ever holds at a poll
    // (the next poll would hand over a chunk).
    for (int poll = 0; poll < 100 && device.QueuedMusicFrames() >= kMusicLeadFrames + kPoll; ++poll) {
      RenderMusic();
      device.Render(kPoll);
    }
    ASSERT_LT(device.QueuedMusicFrames(), kMusicLeadFrames + kPoll);
    device.Render(size_t(c.stallMs) * 441 / 10);
    for (int poll = 0; poll < 60; ++poll) {
      RenderMusic();
      device.Render(kPoll);
    }
    size_t first = 0;
    while (first < device.Output.size() / 2 && OutLeft(device, first) == 0) ++first;
    ASSERT_LT(first, 2 * kPoll);
    size_t run = 0, longest = 0;
    for (size_t k = first; k < device.Output.size() / 2; ++k) {
      run = OutLeft(device, k) == 0 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (c.gap) {
      EXPECT_GT(longest, 4410u) << "more than 0.1 s of silence";
    } else {
      EXPECT_LT(longest, 45u);
    }
  }
}

}  // namespace
}  // namespace zmx::test
