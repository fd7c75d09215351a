// Damaged input of every reader: seeded random mutations of valid files
// must give an error or a fallback, never a crash or a read out of bounds
// (the sanitizer build runs these too).
#include <gtest/gtest.h>

#include <random>

#include "app/game_state.h"
#include "app/settings.h"
#include "assets/archive.h"
#include "audio/mixer.h"
#include "audio/module.h"
#include "audio_s3m_builder.h"
#include "render/help.h"
#include "test_support.h"

namespace zmx {
namespace {

// Flips, inserts, deletes and truncates bytes.
std::string Mutate(std::string s, std::mt19937& rng) {
  const int edits = 1 + int(rng() % 8);
  for (int e = 0; e < edits; ++e) {
    // An empty string takes position 0, since a remainder by zero is undefined. The string can run
    // empty between edits; inserting at 0 still works then, and the cases that touch a byte check
    // for it.
    const size_t at = s.empty() ? 0 : rng() % s.size();
    switch (rng() % 5) {
      case 0: if (!s.empty()) s[at] = char(rng()); break;
      case 1: s.insert(s.begin() + long(at), char(rng())); break;
      case 2: if (!s.empty()) s.erase(at, 1 + rng() % 4); break;
      case 3: s.resize(at); break;
      default: if (!s.empty()) s[at] ^= char(1u << (rng() % 8)); break;
    }
  }
  return s;
}

TEST(Robustness, TextReaders) {
  // A fixed seed makes std::mt19937 give the same numbers on every run, so a failing round can be
  // repeated.
  std::mt19937 rng(1234);
  const std::string help = "{\\rtf1\\pard\\cf7 AB\\par\\cf18 C\\'93q\\'94 \\par $05$03$04\\par }";
  const std::string config = "keys1=38,40,37,39,32,17\nmusic=12\nfps_max=60\nnum_of_wins=3\n";
  for (int i = 0; i < 3000; ++i) {
    const std::string h = Mutate(help, rng);
    ReduceHelpText(h);
    for (const std::string& line : SplitCrLines(Mutate(config, rng))) {
      ApplySettingsLine(line, true);
      // A keys line has six fields, so 6 and 7 ask for fields past the end even when the line is
      // undamaged.
      for (int n = 0; n < 8; ++n) GetField(line, n);
    }
  }
  // ApplySettingsLine writes the global settings; the defaults go back so that damaged values do
  // not reach other tests in the process.
  SetDefaultSettings();
}

TEST(Robustness, PictureConversion) {
  std::mt19937 rng(99);
  // A 16-bit 8 x 2 bitmap and a 24-bit one.
  for (int bits : {16, 24}) {
    const int w = 8, h = 2, bpp = bits / 8;
    // A 54-byte header, the pixels and two spare bytes: 54 + 32 + 2 = 88 bytes at 16 bits, 54 + 48
    // + 2 = 104 at 24.
    std::string bmp(54 + size_t(w * h * bpp) + 2, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[10] = 54;
    bmp[14] = 40;
    bmp[18] = char(w);
    bmp[22] = char(h);
    bmp[26] = 1;
    bmp[28] = char(bits);
    for (int i = 0; i < 3000; ++i) {
      const std::string m = Mutate(bmp, rng);
      if (auto out = ConvertArchivePicture(std::vector<uint8_t>(m.begin(), m.end()))) DecodeBitmap24(*out);
    }
  }
}

TEST(Robustness, BitmapWithTheLowestHeight) {
  std::vector<uint8_t> bmp(54 + 8, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[10] = 54;
  bmp[18] = 1;
  // Byte 25 is the top byte of the little-endian height in bytes 22 to 25. This value has no
  // positive counterpart in 32 bits, so plain negation cannot give the row count.
  bmp[25] = 0x80;  // height -2^31
  bmp[28] = 24;
  EXPECT_FALSE(DecodeBitmap24(bmp).has_value());
}

TEST(Robustness, Modules) {
  test::S3mModule mod;
  mod.samples.push_back(test::SquareSample());
  mod.patterns[0].resize(4);
  mod.patterns[0][0].push_back({0, test::NoteOf(4, 0), 1, 40, 0, 0});
  mod.patterns[0][2].push_back({0, -1, 0, -1, 'D' - 64, 0x0F});
  const std::vector<uint8_t> good = mod.Build();
  std::mt19937 rng(5);
  for (int i = 0; i < 1500; ++i) {
    const std::string m = Mutate(std::string(good.begin(), good.end()), rng);
    if (LoadModuleFromBytes(std::vector<uint8_t>(m.begin(), m.end()))) {
      for (int row = 0; row < 8; ++row) RenderRow(0, 64);
    }
  }
}

TEST(Robustness, ArchivesAndLevelFiles) {
  std::mt19937 rng(77);
  const std::string levels =
      "#1\r\n-\r\n-\r\n-\r\n4\r\n1,30\r\n5001,3\r\n6001,2\r\n6002,1\r\n!1\r\n2\r\n1,20\r\n6003,2\r\n";
  for (int i = 0; i < 60; ++i) {
    test::TempFolder folder;
    // Even rounds damage the finished archive around valid level text; odd rounds pack damaged
    // text into a valid archive, so that the damage gets past the archive reader.
    const bool damageArchive = i % 2 == 0;
    std::string archive = test::BuildArchive(
        "pack_static,static.txt,{offset:0},{size:0}\r\nlevels,levels.ini,{offset:1},{size:1}\r\n",
        {"levels\r\n", damageArchive ? levels : Mutate(levels, rng)});
    if (damageArchive) archive = Mutate(archive, rng);
    folder.Write("resource.dat", archive);
    folder.Write("config.ini", "wait_vblank=0\nfullscreen=0\n");
    test::HeadlessGame game(folder.Path());
    game.form->FormCreate();
    if (game.form->Closed()) continue;  // reported as corrupted
    // i % 4 / 2 runs 0, 0, 1, 1 while the damage alternates, so both sorts of damage meet both
    // GameKind values.
    GameKind = GameKinds::Story + i % 4 / 2;
    PlayerCount = 2;
    PendingScreenMode = ScreenModes::Play;
    game.RunFor(200);  // builds the stage or reports "Level not found!"
  }
}

}  // namespace
}  // namespace zmx
