// zmxarena: its command line, and a few rounds played twice alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "arena.h"

namespace zmx::arena {
namespace {

TEST(ArenaOptions, ReadsTheCommandLineOrSaysWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    size_t players;
  };
  const Case cases[] = {
      {{"--players", "hard,easy", "--rounds", "200"}, true, 2},
      {{"--players", "easy,normal,hard,hard", "--rounds", "1", "--seed", "7", "--arena", "16"}, true, 4},
      {{"--players", "hard", "--rounds", "5"}, false, 0},                     // one player
      {{"--players", "hard,easy,easy,easy,easy", "--rounds", "5"}, false, 0},  // five
      {{"--players", "hard,keys", "--rounds", "5"}, false, 0},                // a person cannot play here
      {{"--players", "hard,easy", "--rounds", "0"}, false, 0},
      {{"--players", "hard,easy", "--rounds", "ten"}, false, 0},
      {{"--players", "hard,easy", "--rounds", "5", "--arena", "17"}, false, 0},
      {{"--players", "hard,easy"}, false, 0},                                 // no rounds
      {{"--players", "hard,easy", "--rounds"}, false, 0},                     // a value missing
      {{"--players", "hard,easy", "--rounds", "5", "--fast", "1"}, false, 0},
      {{"--players", "hard,easy", "--rounds", "5", "--trace-deaths", "1"}, true, 2},
      {{"--players", "hard,easy", "--rounds", "5", "--trace-deaths", "yes"}, false, 0},
  };
  for (const Case& c : cases) {
    ArenaOptions o;
    std::string error;
    EXPECT_EQ(ParseArenaOptions(c.args, o, error), c.ok) << c.args.size() << " " << error;
    if (c.ok) EXPECT_EQ(o.players.size(), c.players);
    else EXPECT_FALSE(error.empty());
  }
}

TEST(ArenaRun, RoundsAddUpAndTheSameSeedPlaysTheSameRounds) {
  const std::string archive = std::string(ZMX_TEST_BINARY_DIR) + "/game/resource.dat";
  if (!std::filesystem::exists(archive)) GTEST_SKIP() << "the build has not made game/resource.dat";
  ArenaOptions o;
  o.players = {PlaceKind::Hard, PlaceKind::Easy};
  o.rounds = 4;
  o.seed = 3;
  o.archive = archive;
  const ArenaResult a = PlayArena(o);
  ASSERT_TRUE(a.error.empty()) << a.error;
  EXPECT_EQ(a.rounds, 4);
  EXPECT_EQ(a.places[1].wins + a.places[2].wins + a.noWinner + a.byClock, a.rounds);
  EXPECT_GT(a.totalSeconds, 0.0);
  for (size_t p = 1; p <= 2; ++p) EXPECT_LE(a.places[p].ownBombDeaths, a.places[p].deaths);
  const ArenaResult b = PlayArena(o);
  EXPECT_EQ(ArenaReport(o, a), ArenaReport(o, b));
  o.archive = "/nonexistent/resource.dat";
  EXPECT_FALSE(PlayArena(o).error.empty());
}

}  // namespace
}  // namespace zmx::arena
