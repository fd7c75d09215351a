// Whole games at any value of the 32-bit millisecond counter: the same keys
// from the menu into a story stage, bombs laid and set off from afar, must
// give the same play whether the counter starts small, just below 2^31
// (where signed differences change sign) or just below 2^32 (where the
// counter wraps to 0 during play).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "app/game_state.h"
#include "app/random.h"
#include "app/replay.h"
#include "platform/vk.h"
#include "test_support.h"
#include "world/player_state.h"

namespace zmx {
namespace {

namespace fs = std::filesystem;

struct PlayRecord {
  std::vector<uint32_t> checksums;  // grid and sprites, every 250 ms of play
  std::vector<int32_t> values;      // stage, phase, lives, score, bombs out
  int mostBombsOut = 0;
  bool started = false;
};

PlayRecord PlayFrom(uint32_t start) {
  PlayRecord record;
  test::TempFolder folder;
  fs::copy_file(fs::path(ZMX_TEST_BINARY_DIR) / "game" / "resource.dat", folder.File("resource.dat"));
  folder.Write("config.ini", "wait_vblank=0\nfullscreen=0\nmusic=0\nsound=0\n");
  test::HeadlessGame game(folder.Path());
  game.hp.clock.now = start;
  game.form->FormCreate();
  if (!StartupDone) return record;
  Randomize(4242);
  auto hold = [&](int key, uint32_t ms) {
    game.hp.input.held.insert(key);
    game.RunFor(ms);
    game.hp.input.held.erase(key);
    game.RunFor(80);
  };
  game.RunFor(200);
  hold(vk::Space, 120);  // new story game
  hold(vk::Space, 120);  // one player
  game.RunFor(3000);     // built, slid in
  record.started = ScreenMode == ScreenModes::Play && StagePhase == StagePhases::Running;
  if (!record.started) return record;
  BombType[1] = 2;  // bombs that wait to be set off
  const std::pair<int, uint32_t> script[] = {
      {vk::Space, 100}, {vk::Right, 500}, {vk::Down, 300}, {vk::Control, 100}, {0, 1200},
      {vk::Space, 100}, {vk::Left, 500},  {vk::Up, 300},   {vk::Control, 100}, {0, 1200},
  };
  for (int round = 0; round < 4; ++round) {
    for (auto [key, ms] : script) {
      if (key) {
        hold(key, ms);
      } else {
        game.RunFor(ms);
      }
      record.mostBombsOut = std::max(record.mostBombsOut, BombsOut[1]);
      record.checksums.push_back(GridAndSpritesChecksum());
      record.values.insert(record.values.end(), {StageNumber, StagePhase, Lives, Score, BombsOut[1], TimeLeft});
    }
  }
  return record;
}

TEST(ClockWrap, WholeGamesPlayAlikeAtAnyCounterValue) {
  if (!fs::exists(fs::path(ZMX_TEST_BINARY_DIR) / "game" / "resource.dat")) GTEST_SKIP() << "no resource.dat";
  // Every start has the same low 16 bits: blinking and the like follow the
  // counter's low bits, and must blink alike in every run.
  const PlayRecord reference = PlayFrom(0x0001DE00u);
  ASSERT_TRUE(reference.started);
  ASSERT_GE(reference.mostBombsOut, 1) << "the script lays no bomb";
  // Below 2^31, crossing it during play; above it; below 2^32, wrapping to 0
  // during play.
  struct Case {
    uint32_t start;
    bool samePicture;
  };
  for (const Case c : {Case{0x7FFFDE00u, true}, Case{0x8000DE00u, true}, Case{0xFFFFDE00u, false}}) {
    SCOPED_TRACE(::testing::Message() << "counter starts at " << c.start);
    const PlayRecord run = PlayFrom(c.start);
    ASSERT_TRUE(run.started) << "the menu did not start the game";
    EXPECT_EQ(run.mostBombsOut, reference.mostBombsOut);
    EXPECT_EQ(run.values, reference.values);
    // A moment stamped while the counter stands exactly on 0 is taken 1 ms
    // later (0 means "none" for a death or a breaking brick), which can move
    // a later event by one step: across the wrap the play is the same, the
    // sprites' positions may differ by a step.
    if (c.samePicture) {
      EXPECT_EQ(run.checksums, reference.checksums);
    }
  }
}

}  // namespace
}  // namespace zmx
