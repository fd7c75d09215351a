/*
 * Plays short hand-written patterns row by row and checks what notes, instruments and effects do
 * to the channel state and the sound. A test loads an S3mModule, calls PlayRow once per pattern
 * row and reads Channels, the song globals or the frames of the row just played. Each row starts
 * from the state the one before left behind. At the default speed 6 and tempo 125 a row is 5292
 * frames, six ticks of 882.
 */
#include "audio_fixture.h"

namespace zmx::test {
namespace {

using PlayerTest = AudioTest;

constexpr int kC5 = 5 * 16 + 0;
constexpr int kD5 = 5 * 16 + 2;
constexpr int kE5 = 5 * 16 + 4;
// An effect's number is its letter's place in the alphabet: A is 1, D is 4, S is 19.
constexpr int kEffD = 4, kEffE = 5, kEffF = 6, kEffG = 7, kEffH = 8, kEffQ = 17, kEffS = 19,
              kEffA = 1, kEffB = 2, kEffC = 3, kEffT = 20;

S3mSample Ramp(int length) {
  S3mSample s;
  for (int k = 0; k < length; ++k) s.data.push_back(k & 255);
  return s;
}

TEST_F(PlayerTest, PeriodAndVibratoTables) {
  const int32_t octave4[12] = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 906};
  for (int s = 0; s < 12; ++s) EXPECT_EQ(Period(NoteOf(4, s)), octave4[s]);
  // Each octave up halves the period by a right shift: 27392 >> 4 = 1712, and 14496 >> 10 cuts
  // 14.16 down to 14.
  EXPECT_EQ(Period(NoteOf(0, 0)), 27392);
  EXPECT_EQ(Period(NoteOf(10, 11)), 14496 >> 10);
  EXPECT_EQ(Sine(0), 0);
  EXPECT_EQ(Sine(16), 255);
  EXPECT_EQ(Sine(31), 24);
  EXPECT_EQ(Sine(-16), -255);
  EXPECT_EQ(Sine(-32), 0);
  EXPECT_EQ(Sine(-1), -24);
}

TEST_F(PlayerTest, NoteWithoutInstrumentKeepsTheSampleGoing) {
  S3mModule m;
  m.samples = {Ramp(60000)};
  m.patterns[0] = {{{0, kC5, 1, 20}}, {{0, kE5, 0}}};
  Load(m);
  const int32_t n = PlayRow();
  const double step = Channels[0].step;
  const double pos = Channels[0].pos;
  EXPECT_NEAR(pos, n * step, 1e-6);
  PlayRow();
  EXPECT_EQ(Channels[0].note, kE5) << "the note value changes";
  EXPECT_EQ(Channels[0].step, step) << "but not the step";
  EXPECT_NEAR(Channels[0].pos, 2 * n * step, 1e-6) << "and the sample is not restarted";
  EXPECT_EQ(Channels[0].volume, 20) << "nor the volume reset";
  EXPECT_EQ(Channels[0].instrument, 1);
}

TEST_F(PlayerTest, InstrumentWithoutNoteSwitchesSampleData) {
  S3mModule m;
  m.samples = {FlatSample(200, 60000), FlatSample(50, 60000)};
  // A note of 255 means no note, only a new instrument. Sample value 200 lies above the centre
  // (51200 - 32768) and 50 below it (12800 - 32768), so the sign of the output tells which sample
  // is being read.
  m.patterns[0] = {{{0, kC5, 1, 20}}, {{0, 255, 2}}};
  Load(m);
  const int32_t n = PlayRow();
  EXPECT_GT(LeftAt(10), 0);
  PlayRow();
  EXPECT_EQ(Channels[0].volume, 64);
  EXPECT_EQ(Channels[0].note, kC5);
  EXPECT_EQ(Channels[0].sampleBase, 60000);
  EXPECT_NEAR(Channels[0].pos, 2 * n * Channels[0].step, 1e-6) << "position not restarted";
  EXPECT_LT(LeftAt(10), 0) << "reads the second sample (below the centre)";
}

// A held-back note starts at its tick; SD0 never plays it.
TEST_F(PlayerTest, NoteDelay) {
  for (int delay : {0, 3}) {
    S3mModule m;
    m.samples = {FlatSample(200, 60000), FlatSample(50, 60000)};
    m.patterns[0] = {{{0, kC5, 1}}, {{0, kE5, 2, -1, kEffS, 0xD0 | delay}}, {}};
    Load(m);
    PlayRow();
    const int32_t n = PlayRow();
    const int32_t tick = n / SongSpeed;
    if (delay == 0) {
      EXPECT_EQ(Channels[0].note, kC5);
      EXPECT_EQ(Channels[0].instrument, 1);
      PlayRow();
      EXPECT_EQ(Channels[0].note, kC5) << "SD0 never plays the held-back note";
      // Three rows have passed; a restart in the second or third would leave at most two rows'
      // worth of steps.
      EXPECT_GT(Channels[0].pos, 2 * n * Channels[0].step);
    } else {
      EXPECT_EQ(Channels[0].note, kE5);
      EXPECT_EQ(Channels[0].instrument, 2);
      // The new note starts at frame 3 * 882 = 2646 and runs for the remaining 2646 frames.
      EXPECT_NEAR(Channels[0].pos, (n - 3 * tick) * Channels[0].step, 1e-6);
      EXPECT_DOUBLE_EQ(Channels[0].step, StepOfPeriod(Period(kE5), 2));
      EXPECT_NE(LeftAt(3 * tick - 1), 0) << "the old note goes on until the delay tick";
    }
  }
}

// Qxy changes the volume on every tick, retriggers every x ticks.
TEST_F(PlayerTest, RetriggerVolumeChangesEveryTick) {
  // The high nibble picks the change, and the result stays within 0 to 64. 6 takes two thirds,
  // rounded down: 64, 42, 28, 18, 12, 8, 5. E takes three halves: 10, 15, 22, 33, 49, then 73 is
  // cut to 64.
  struct Case {
    int param, startVolume, expected;
  } cases[] = {
      {0x90, 30, 36}, {0x10, 30, 24}, {0x50, 64, 0},  {0x60, 64, 5},  {0x70, 64, 1},
      {0x80, 40, 40}, {0xE0, 10, 64}, {0xF0, 3, 64}, {0xD0, 20, 64}, {0x30, 30, 6},
  };
  for (const Case& c : cases) {
    S3mModule m;
    m.samples = {FlatSample(200, 60000, true)};
    m.patterns[0] = {{{0, kC5, 1, c.startVolume, kEffQ, c.param}}};
    Load(m);
    PlayRow();
    EXPECT_EQ(Channels[0].volume, c.expected) << std::hex << c.param;
  }
  S3mModule m;
  m.samples = {Ramp(60000)};
  // The low nibble is the retrigger interval in ticks. With 3 the sample restarts once within the
  // row, as tick 6 would already belong to the next one.
  m.patterns[0] = {{{0, kC5, 1, -1, kEffQ, 0x03}}};
  Load(m);
  const int32_t n = PlayRow();
  EXPECT_NEAR(Channels[0].pos, (n - 3 * (n / 6)) * Channels[0].step, 1e-6) << "restarted at tick 3";
}

TEST_F(PlayerTest, VolumeSlide) {
  // A plain slide skips tick 0: 0x20 at speed 4 adds 2 three times, taking 10 to 16. With fast
  // slides 0x0F at speed 2 gives 30 + 1 - 15 - 15 = 1.
  struct Case {
    int speed, param, startVolume, expected;
    bool fast;
  } cases[] = {
      {2, 0x0F, 30, 16, false},  // D0F: +1 at tick 0, then -15
      {3, 0x0F, 30, 1, false},
      {2, 0x0F, 30, 1, true},    // fast slides also slide at tick 0
      {4, 0x20, 10, 16, false},
      {4, 0xF2, 10, 9, false},   // fine down by 1 at tick 0 only
      {4, 0x32, 10, 10, false},  // both nibbles set: no slide
      {4, 0x04, 5, 0, false},
  };
  for (const Case& c : cases) {
    S3mModule m;
    m.speed = c.speed;
    m.cwtv = c.fast ? 0x1300 : 0x1320;
    m.samples = {FlatSample(200, 60000, true)};
    m.patterns[0] = {{{0, kC5, 1, c.startVolume, kEffD, c.param}}};
    Load(m);
    PlayRow();
    EXPECT_EQ(Channels[0].volume, c.expected) << "speed " << c.speed << " param " << std::hex << c.param;
  }
}

TEST_F(PlayerTest, PortamentosChangeThePeriod) {
  // Plain slides move four period units per parameter unit on ticks 1 to 5: 2 * 4 * 5 = 40. A high
  // nibble of F moves once by 3 * 4 = 12, and E once by 3. A larger period is a lower pitch.
  struct Case {
    int effect, param, periodOffset;
  } cases[] = {
      {kEffE, 0x02, 5 * 8}, {kEffF, 0x02, -5 * 8}, {kEffE, 0xF3, 12}, {kEffF, 0xE3, -3},
  };
  for (const Case& c : cases) {
    S3mModule m;
    m.samples = {FlatSample(200, 60000, true)};
    m.patterns[0] = {{{0, kC5, 1, -1, c.effect, c.param}}};
    Load(m);
    PlayRow();
    EXPECT_EQ(Channels[0].periodOffset, c.periodOffset) << c.effect << " " << std::hex << c.param;
    EXPECT_DOUBLE_EQ(Channels[0].step, StepOfPeriod(Period(kC5) + c.periodOffset, 1));
  }
  // Tone portamento slides toward the target and stops on it.
  S3mModule m;
  m.samples = {FlatSample(200, 60000, true)};
  // D5 lies 762 - 856 = -94 from C5. A row moves five ticks of 16, so the first G row ends at -80
  // and the next stops at -94 instead of -160. Parameter 0 reuses the last one.
  m.patterns[0] = {{{0, kC5, 1}}, {{0, kD5, 1, -1, kEffG, 4}}, {{0, -1, 0, -1, kEffG, 0}}, {{0, -1, 0, -1, kEffG, 0}}};
  Load(m);
  PlayRow();
  PlayRow();
  EXPECT_EQ(Channels[0].note, kC5) << "G keeps the old note";
  EXPECT_EQ(Channels[0].tonePortaTarget, Period(kD5));
  EXPECT_EQ(Channels[0].periodOffset, -5 * 16);
  PlayRow();
  PlayRow();
  EXPECT_EQ(Channels[0].periodOffset, Period(kD5) - Period(kC5));
  EXPECT_DOUBLE_EQ(Channels[0].step, StepOfPeriod(Period(kD5), 1));
}

TEST_F(PlayerTest, VibratoRestartsOnEveryRow) {
  S3mModule m;
  m.samples = {FlatSample(200, 60000, true)};
  // 0x41 is speed 4 and depth 1: six ticks use positions 0 to 20 and leave 24. The second row's
  // parameter 0 reuses it.
  m.patterns[0] = {{{0, kC5, 1, -1, kEffH, 0x41}}, {{0, -1, 0, -1, kEffH, 0}}};
  Load(m);
  PlayRow();
  EXPECT_EQ(Channels[0].vibPos, 24);
  // The last tick used position 20: delta = 1 * 235 / 128 * 4.
  EXPECT_DOUBLE_EQ(Channels[0].step, StepOfPeriod(Period(kC5) + 235.0 / 128.0 * 4.0, 1));
  PlayRow();
  EXPECT_EQ(Channels[0].vibPos, 24) << "starts again from 0, does not run on to -16";
}

TEST_F(PlayerTest, PanAndNoteCut) {
  S3mModule m;
  m.samples = {FlatSample(200, 60000, true)};
  m.patterns[0] = {{{0, kC5, 1, -1, kEffS, 0x8F}}, {{0, -1, 0, -1, kEffS, 0xC2}}};
  Load(m);
  PlayRow();
  EXPECT_EQ(Channels[0].pan, 15);
  EXPECT_NE(RightAt(5), 0);
  EXPECT_EQ(LeftAt(5), RightAt(5) * 4) << "the row still used the old pan 3 (gains 12:3)";
  const int32_t n = PlayRow();
  EXPECT_EQ(LeftAt(5), 0) << "the new pan is heard from the next row";
  // Pan 15 leaves the left side no gain, so only the right side can show the cut, between frames
  // 1763 and 1764.
  EXPECT_NE(RightAt(2 * (n / 6) - 1), 0);
  EXPECT_EQ(RightAt(2 * (n / 6)), 0) << "cut at tick 2";
  EXPECT_EQ(Channels[0].volume, 0);
}

TEST_F(PlayerTest, JumpAndBreakInOneRowGoPastTheJumpTarget) {
  S3mModule m;
  m.orders = {0, 1, 1, 1, 1};
  // The jump sets order 2 and the break then moves one order further, to 3, instead of replacing
  // it.
  m.patterns = {{{{0, -1, 0, -1, kEffB, 2}, {1, -1, 0, -1, kEffC, 0}}}, {}};
  Load(m);
  PlayRow();
  EXPECT_EQ(OrderIndex, 3);
  EXPECT_EQ(PatternRow, 0);
}

TEST_F(PlayerTest, JumpToOrderZeroResetsTheChannels) {
  S3mModule m;
  m.samples = {FlatSample(200, 60000, true)};
  // Row 0 is empty, so the silence after the jump comes from the reset and not from a new note.
  // The reset waits until the next row is played: right after the jump row the channel still
  // sounds at volume 20.
  m.patterns[0] = {{}, {{0, kC5, 1, 20}}, {{1, -1, 0, -1, kEffB, 0}}};
  Load(m);
  PlayRow();
  PlayRow();
  PlayRow();
  EXPECT_TRUE(Channels[0].playing);
  EXPECT_EQ(Channels[0].volume, 20);
  EXPECT_EQ(OrderIndex, 0);
  EXPECT_EQ(PatternRow, 0);
  PlayRow();
  EXPECT_FALSE(Channels[0].playing);
  EXPECT_EQ(Channels[0].volume, 64);
  EXPECT_EQ(LeftAt(0), 0);
}

// Speed and tempo come from enabled channels only; 0 is not taken.
TEST_F(PlayerTest, SpeedAndTempoChanges) {
  S3mModule m;
  m.settings[2] = 16;  // disabled
  // Channel 2's speed of 9 must have no effect. In the last row channel 1's 5 replaces channel 0's
  // 4.
  m.patterns[0] = {{{0, -1, 0, -1, kEffA, 3}, {1, -1, 0, -1, kEffT, 150}},
                   {{2, -1, 0, -1, kEffA, 9}},
                   {{0, -1, 0, -1, kEffA, 0}, {1, -1, 0, -1, kEffT, 0}},
                   {{0, -1, 0, -1, kEffA, 4}, {1, -1, 0, -1, kEffA, 5}}};
  Load(m);
  PlayRow();
  EXPECT_EQ(SongSpeed, 3);
  EXPECT_EQ(Tempo, 150);
  PlayRow();
  EXPECT_EQ(SongSpeed, 3);
  PlayRow();
  EXPECT_EQ(SongSpeed, 3);
  EXPECT_EQ(Tempo, 150);
  PlayRow();
  EXPECT_EQ(SongSpeed, 5) << "the last channel wins";
}

TEST_F(PlayerTest, NoteOffSilencesTheChannel) {
  S3mModule m;
  m.samples = {FlatSample(200, 60000, true)};
  m.patterns[0] = {{{0, kC5, 1}}, {{0, 254, 0}}};
  Load(m);
  PlayRow();
  EXPECT_NE(LeftAt(1), 0);
  PlayRow();
  EXPECT_EQ(Channels[0].note, 254);
  EXPECT_EQ(LeftAt(1), 0);
}

}  // namespace
}  // namespace zmx::test
