/*
 * Checks what loading turns a module's bytes into: sample pool, instrument table, order list,
 * channel settings and starting speed and tempo. The tests describe a song as an S3mModule, load
 * it and read shared globals such as Module, Channels and OrderIndex, playing rows where the
 * effect only shows in playback. The last two instead cover how catalogue lines choose the module
 * to load.
 */
#include "audio_fixture.h"

namespace zmx::test {
namespace {

using ModuleLoadTest = AudioTest;

// A stored value is the default volume times the sample centred on zero. An 8-bit raw value is
// first scaled by 256, so 255 at volume 64 gives 64 * (65280 - 32768) = 2080768; a 16-bit one only
// has 32768 subtracted.
TEST_F(ModuleLoadTest, ConvertsSamplesWithTheirDefaultVolume) {
  struct Case {
    bool is16;
    int volume;
    int raw;
    int32_t expected;
  } cases[] = {
      {false, 64, 128, 0},          {false, 64, 255, 2080768},      {false, 64, 0, -2097152},
      {false, 32, 200, 32 * (200 * 256 - 32768)}, {true, 64, 0xFFFF, 2097088}, {true, 64, 0x8000, 0},
      {true, 10, 0x1234, 10 * (0x1234 - 32768)},
  };
  S3mModule m;
  for (const Case& c : cases) {
    S3mSample s;
    s.is16 = c.is16;
    s.volume = c.volume;
    s.data = {c.raw};
    m.samples.push_back(s);
  }
  Load(m);
  ASSERT_EQ(Module.SamplePool.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Module.SamplePool[i], cases[i].expected) << "case " << i;
    EXPECT_EQ(InstrumentSample(static_cast<int32_t>(i + 1)).base, static_cast<int32_t>(i));
    // Expected for 8-bit sources too, since the pool holds both kinds in the same widened form.
    EXPECT_NE(Module.Instruments[i][0x1F] & 4, 0) << "marked as 16-bit";
  }
}

TEST_F(ModuleLoadTest, LoopedSampleIsStoredUpToItsLoopEnd) {
  S3mModule m;
  S3mSample looped;
  for (int k = 0; k < 100; ++k) looped.data.push_back(k);
  looped.looped = true;
  looped.loopBegin = 10;
  // Of the 100 values only the 40 before the loop end are kept, so the next sample starts at 40
  // and the pool holds 40 + 5 values.
  looped.loopEnd = 40;
  m.samples = {looped, FlatSample(7, 5)};
  Load(m);
  const TSampleInfo first = InstrumentSample(1), second = InstrumentSample(2);
  EXPECT_EQ(first.length, 40);
  EXPECT_EQ(first.loopBegin, 10);
  EXPECT_TRUE(first.looped);
  EXPECT_EQ(second.base, 40);
  EXPECT_EQ(second.length, 5);
  ASSERT_EQ(Module.SamplePool.size(), 45u);
  EXPECT_EQ(Module.SamplePool[39], 64 * (39 * 256 - 32768));
  EXPECT_EQ(Module.SamplePool[40], 64 * (7 * 256 - 32768));
}

TEST_F(ModuleLoadTest, C2SpdZeroPlaysAs8363) {
  S3mModule m;
  S3mSample zero = FlatSample(200, 10), normal = FlatSample(200, 10);
  zero.c2spd = 0;
  m.samples = {zero, normal};
  Load(m);
  EXPECT_EQ(InstrumentSample(1).c2spd, 8363);
  EXPECT_DOUBLE_EQ(StepOfPeriod(Period(NoteOf(5, 0)), 1), StepOfPeriod(Period(NoteOf(5, 0)), 2));
  // 14317056 / 856 is about 16725.5 sample values a second, a step of about 0.379 per output
  // frame.
  EXPECT_NEAR(StepOfPeriod(856, 1), 14317056.0 / 856 / 44100, 1e-12);
}

TEST_F(ModuleLoadTest, OrderListEndsAtTheFirst255) {
  S3mModule m;
  // All eight entries stay stored, but the song ends at index 5: five orders of 64 rows, even with
  // empty patterns, make 320 rows.
  m.orders = {0, 1, 0, 1, 0, 255, 1, 1};
  m.patterns = {{}, {}};
  Load(m);
  EXPECT_EQ(OrdNum(), 5);
  EXPECT_EQ(Module.OrderList.size(), 8u);
  int rows = 0;
  while (OrderIndex < OrdNum() && rows < 10000) {
    PlayRow();
    ++rows;
  }
  EXPECT_EQ(rows, 5 * 64);
}

TEST_F(ModuleLoadTest, ChannelSettingsGivePanAndMixCount) {
  S3mModule m;
  m.settings.fill(255);
  m.settings[0] = 3;
  m.settings[1] = 9;
  m.settings[2] = 255;
  // A setting of 20 leaves the channel disabled yet still counts for the mix, while 255 does not:
  // channels 0, 1 and 3 make the count of 3.
  m.settings[3] = 20;
  Load(m);
  EXPECT_EQ(Module.ChannelPan[0], 3);
  EXPECT_EQ(Module.ChannelPan[1], 12);
  EXPECT_EQ(Module.ChannelPan[2], 12);
  EXPECT_EQ(Module.ChannelPan[3], 12);
  EXPECT_EQ(Module.MixChannelCount, 3);
  EXPECT_EQ(Channels[0].pan, 3);
  EXPECT_TRUE(ChannelEnabled(0));
  EXPECT_TRUE(ChannelEnabled(1));
  EXPECT_FALSE(ChannelEnabled(2));
  EXPECT_FALSE(ChannelEnabled(3));
}

TEST_F(ModuleLoadTest, FastVolumeSlidesFromFlagsOrVersion) {
  struct Case {
    uint16_t flags, cwtv;
    bool fast;
  } cases[] = {{0, 0x1320, false}, {0x40, 0x1320, true}, {0, 0x1300, true}};
  for (const Case& c : cases) {
    S3mModule m;
    m.flags = c.flags;
    m.cwtv = c.cwtv;
    Load(m);
    EXPECT_EQ(Module.FastVolumeSlides, c.fast) << c.flags << " " << c.cwtv;
  }
}

TEST_F(ModuleLoadTest, LoadingAgainRestartsTheSong) {
  S3mModule m;
  m.speed = 4;
  m.tempo = 150;
  m.samples = {SquareSample()};
  m.orders = {0, 0};
  m.patterns[0] = {{{0, NoteOf(5, 0), 1, -1, 1, 3}, {1, -1, 0, -1, 20, 200}}};
  Load(m);
  // 70 rows run past the 64 of the first order, so order, row, speed and tempo all differ from
  // their starting values before the second load.
  for (int r = 0; r < 70; ++r) PlayRow();
  EXPECT_EQ(SongSpeed, 3);
  EXPECT_EQ(Tempo, 200);
  EXPECT_EQ(OrderIndex, 1);
  const int inits = device.InitializeCount, finals = device.FinalizeCount;
  Load(m);
  EXPECT_EQ(OrderIndex, 0);
  EXPECT_EQ(PatternRow, 0);
  EXPECT_EQ(SongSpeed, 4);
  EXPECT_EQ(Tempo, 150);
  EXPECT_EQ(RenderState, -1);
  EXPECT_EQ(ChunkBytes, 30000);
  EXPECT_EQ(device.InitializeCount, inits) << "the device stays open";
  EXPECT_EQ(device.FinalizeCount, finals) << "the device stays open";
}

// Damaged modules load as far as they can and then play without reading
// outside their data.
TEST_F(ModuleLoadTest, DamagedModulesNeverReadOutOfBounds) {
  S3mModule base;
  base.samples = {SquareSample(), FlatSample(200, 3000)};
  // Orders 7 and 254 have no pattern, and pattern 1 names instrument 9 of two and a semitone of
  // 15, where an octave has 12.
  base.orders = {0, 7, 254, 1, 0};
  base.patterns = {{{{0, NoteOf(5, 0), 1}, {1, NoteOf(4, 3), 2, -1, 15, 200}}},
                   {{{0, NoteOf(5, 0), 9}, {1, NoteOf(9, 15), 2}}}};
  const std::vector<uint8_t> full = base.Build();
  for (size_t cut : {size_t{95}, size_t{96}, size_t{100}, size_t{110}, size_t{200}, size_t{400}, full.size() - 1000,
                     full.size()}) {
    std::vector<uint8_t> bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
    ResetAudioState();
    SoundDevice = &device;
    const bool loaded = LoadModuleFromBytes(bytes);
    EXPECT_EQ(loaded, cut >= 96) << cut;
    for (int call = 0; call < 200 && loaded; ++call) {
      RenderMusic();
      device.Render(4096);
    }
  }
  // The full module plays orders 0 and 3 and 4; 7 and 254 name no pattern.
  ResetAudioState();
  SoundDevice = &device;
  Load(base);
  std::vector<int> ordersPlayed;
  while (OrderIndex < OrdNum()) {
    // Skipping must come before recording, or orders 1 and 2 would be listed as played. It can
    // itself reach the end of the song, hence the second range check.
    SkipMissingPatterns();
    if (PatternRow == 0 && OrderIndex < OrdNum()) ordersPlayed.push_back(OrderIndex);
    PlayRow();
  }
  EXPECT_EQ(ordersPlayed, (std::vector<int>{0, 3, 4}));
}

// Blanks around the first field are ignored but case counts, and text from a semicolon on is
// dropped, so a .s3m found only there does not help.
TEST_F(ModuleLoadTest, MusicLinesOfTheCatalogue) {
  struct Case {
    const char* line;
    bool music;
  } cases[] = {
      {"music,song.s3m,0,10", true},    {" music ,song.s3m,0,10", true},   {"music,song.s3m,0,10;note", true},
      {";music,song.s3m,0,10", false},  {"music,song.mod,0,10", false},    {"music,song.mod,0,10;.s3m", false},
      {"musicx,song.s3m,0,10", false},  {"MUSIC,song.s3m,0,10", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsMusicLine(c.line), c.music) << c.line;
}

// The music entry is fetched from resource.dat; the last music line wins.
TEST_F(ModuleLoadTest, LoadModuleTakesTheLastMusicLine) {
  S3mModule first, second;
  first.speed = 3;
  second.speed = 5;
  MusicArchive archive({first, second});
  const std::vector<std::string> lines = CatalogLines;

  CatalogLines = {"help,help.rtf,0,5"};
  LoadModule();
  EXPECT_FALSE(ModuleLoaded) << "no music line: no music";

  // The commented-out copy of the first module's line comes last and must not win, so the speed is
  // the second module's 5, not 3.
  CatalogLines = {lines[0], "stuk,stuk.wav,0,1", lines[1], ";" + lines[0]};
  LoadModule();
  EXPECT_TRUE(ModuleLoaded);
  EXPECT_EQ(SongSpeed, 5);
}

}  // namespace
}  // namespace zmx::test
