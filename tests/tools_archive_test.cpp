// The archive that the build puts into the game folder, read with the
// game's own archive reader: every catalogue line, pack list, picture and
// the music module load as the game loads them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "app/game_state.h"
#include "assets/archive.h"
#include "audio/module.h"
#include "audio_fixture.h"

namespace zmx {
namespace {

std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

TEST(ToolsArchive, GeneratedArchiveReadsWithTheGameReader) {
  ResetGameState();
  GameFolder = std::string(ZMX_TEST_BINARY_DIR) + "/game";
  ASSERT_EQ(ReadCatalog(), CatalogResult::Ok);
  ASSERT_GT(CatalogCount, 50);
  std::set<std::string> names;
  for (const std::string& line : CatalogLines) names.insert(Trimmed(GetField(line, 1)));

  int pictures = 0, packs = 0;
  for (const std::string& line : CatalogLines) {
    const std::string name = Trimmed(GetField(line, 1));
    if (name.rfind("pack_", 0) == 0) {
      auto list = FetchPackList(std::stoll(GetField(line, 3)), std::stoll(GetField(line, 4)));
      ASSERT_TRUE(list) << name;
      for (const std::string& entry : SplitCrLines(*list)) {
        const std::string n = Trimmed(entry);
        if (!n.empty() && n[0] != ';') {
          EXPECT_TRUE(names.count(n)) << name << " lists " << n;
        }
      }
      ++packs;
    } else if (line.find(".bmp") != std::string::npos) {
      auto raw = FetchEntry(std::stoll(GetField(line, 8)), std::stoll(GetField(line, 9)));
      ASSERT_TRUE(raw) << name;
      auto bmp = ConvertArchivePicture(*raw);
      ASSERT_TRUE(bmp) << name;
      auto surface = DecodeBitmap24(*bmp);
      ASSERT_TRUE(surface) << name;
      const int fw = std::stoi(GetField(line, 6)), fh = std::stoi(GetField(line, 7));
      EXPECT_LE(fw, surface->Width()) << name;
      EXPECT_LE(fh, surface->Height()) << name;
      ++pictures;
    }
  }
  EXPECT_GE(packs, 15);
  EXPECT_GE(pictures, 60);

  auto module = FetchMusicModule();
  ASSERT_TRUE(module);
  EXPECT_TRUE(LoadModuleFromBytes(*module));
}

// The generated module played through the game's own player and mixer at
// full music volume: every pattern sounds, no mixed value wraps around, and
// the last row jumps back so the song never reaches its end.
using ToolsMusic = test::AudioTest;

TEST_F(ToolsMusic, GeneratedModulePlaysWholeAndLoops) {
  GameFolder = std::string(ZMX_TEST_BINARY_DIR) + "/game";
  ASSERT_EQ(ReadCatalog(), CatalogResult::Ok);
  auto module = FetchMusicModule();
  ASSERT_TRUE(module);
  ASSERT_TRUE(LoadModuleFromBytes(*module));
  musicVolume = 16;
  const int32_t orders = OrdNum();
  ASSERT_GT(orders, 4);
  int32_t rows = 0, lastOrder = 0;
  double patternEnergy = 0;
  size_t patternFrames = 0, jumps = 0;
  int16_t previous = 0;
  while (rows < orders * 64 + 1) {
    const int32_t order = OrderIndex;
    const int32_t n = PlayRow();
    ++rows;
    for (int32_t k = 0; k < 2 * n; k += 2) {
      const int16_t v = RenderBuffer[static_cast<size_t>(k)];
      patternEnergy += double(v) * double(v);
      if (std::abs(int(v) - int(previous)) > 30000) ++jumps;
      previous = v;
    }
    patternFrames += static_cast<size_t>(n);
    if (PatternRow == 0) {  // a pattern has just ended
      EXPECT_GT(std::sqrt(patternEnergy / double(patternFrames)), 300.0) << "order " << order << " is silent";
      patternEnergy = 0;
      patternFrames = 0;
    }
    lastOrder = order;
    ASSERT_LT(OrderIndex, orders) << "the song ran to its end instead of looping";
  }
  EXPECT_EQ(lastOrder, 1) << "after one pass the song is back at its loop point";
  EXPECT_EQ(jumps, 0u) << "mixed values wrapped around";
}

}  // namespace
}  // namespace zmx
