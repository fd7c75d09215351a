// zmxarena: its command lines, a few rounds played twice alike, and a
// story stage played by computer players alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "arena.h"
#include "story.h"

namespace zmx::arena {
namespace {

// A refused command line must both return false and leave a message in error; the parser may not
// fail silently.
TEST(ArenaOptions, ReadsTheCommandLineOrSaysWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    size_t players;
  };
  // The rows pin the limits from both sides: two and four players pass while one and five fail,
  // and arena 16 passes while 17 fails. The players value of a refused row is a filler 0 that is
  // not compared.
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
  // Options and error text are declared inside the loop, so a message left by one row cannot
  // satisfy the check of the next.
  for (const Case& c : cases) {
    ArenaOptions o;
    std::string error;
    // EXPECT lets the remaining rows run after a mismatch; the argument count and message streamed
    // here help tell which row failed.
    EXPECT_EQ(ParseArenaOptions(c.args, o, error), c.ok) << c.args.size() << " " << error;
    if (c.ok) EXPECT_EQ(o.players.size(), c.players);
    else EXPECT_FALSE(error.empty());
  }
}

TEST(ArenaRun, RoundsAddUpAndTheSameSeedPlaysTheSameRounds) {
  const std::string archive = std::string(ZMX_TEST_BINARY_DIR) + "/game/resource.dat";
  // The rounds need the packed game data, so a build without it skips the test rather than failing
  // it.
  if (!std::filesystem::exists(archive)) GTEST_SKIP() << "the build has not made game/resource.dat";
  ArenaOptions o;
  o.players = {PlaceKind::Hard, PlaceKind::Easy};
  o.rounds = 4;
  o.seed = 3;
  o.archive = archive;
  const ArenaResult a = PlayArena(o);
  ASSERT_TRUE(a.error.empty()) << a.error;
  EXPECT_EQ(a.rounds, 4);
  // A round must land in exactly one of these four totals, for example 2 + 1 + 1 + 0 = 4. One
  // counted twice or not at all breaks the sum. Places are indexed from 1, like the players.
  EXPECT_EQ(a.places[1].wins + a.places[2].wins + a.noWinner + a.byClock, a.rounds);
  EXPECT_GT(a.totalSeconds, 0.0);
  for (size_t p = 1; p <= 2; ++p) EXPECT_LE(a.places[p].ownBombDeaths, a.places[p].deaths);
  // The second run shares the process with the first, so equal reports also show that nothing left
  // behind by the first run changes the outcome.
  const ArenaResult b = PlayArena(o);
  EXPECT_EQ(ArenaReport(o, a), ArenaReport(o, b));
  // Only the path differs from the runs above, so the error has to come from the archive.
  o.archive = "/nonexistent/resource.dat";
  EXPECT_FALSE(PlayArena(o).error.empty());
}

TEST(StoryOptions, ReadsTheCommandLineOrSaysWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    size_t players;
    int first, last;
  };
  // Both ends of the range belong to it: 64..64 is a valid run of one stage, whereas 8..1 is
  // refused. The second row puts --story after other options to show that order is free.
  const Case cases[] = {
      {{"--story", "--players", "hard,hard", "--stages", "1..8"}, true, 2, 1, 8},
      {{"--players", "easy", "--stages", "64..64", "--story", "--seed", "9"}, true, 1, 64, 64},
      {{"--story", "--players", "hard,hard,hard", "--stages", "1..8"}, false, 0, 0, 0},  // a story takes two at most
      {{"--story", "--players", "keys", "--stages", "1..8"}, false, 0, 0, 0},
      {{"--story", "--players", "hard", "--stages", "0..8"}, false, 0, 0, 0},
      {{"--story", "--players", "hard", "--stages", "1..65"}, false, 0, 0, 0},
      {{"--story", "--players", "hard", "--stages", "8..1"}, false, 0, 0, 0},
      {{"--story", "--players", "hard", "--stages", "5"}, false, 0, 0, 0},
      {{"--story", "--players", "hard"}, false, 0, 0, 0},                                 // no stages
      {{"--story", "--players", "hard", "--stages", "1..2", "--rounds", "5"}, false, 0, 0, 0},
      {{"--story", "--players", "hard", "--stages"}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Mode choice is separate from validity: even the rows the parser refuses must be recognised
    // as story command lines.
    EXPECT_TRUE(WantsStory(c.args));
    StoryOptions o;
    std::string error;
    EXPECT_EQ(ParseStoryOptions(c.args, o, error), c.ok) << c.args.size() << " " << error;
    if (c.ok) {
      EXPECT_EQ(o.players.size(), c.players);
      EXPECT_EQ(o.first, c.first);
      EXPECT_EQ(o.last, c.last);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
  EXPECT_FALSE(WantsStory({"--players", "hard,easy", "--rounds", "5"}));
}

TEST(StoryRun, PlaysTheStagesAskedForAndTellsTheLivesLost) {
  const std::string archive = std::string(ZMX_TEST_BINARY_DIR) + "/game/resource.dat";
  if (!std::filesystem::exists(archive)) GTEST_SKIP() << "the build has not made game/resource.dat";
  StoryOptions o;
  o.players = {PlaceKind::Hard, PlaceKind::Hard};
  // Starting at 2 shows that the run honours the first stage asked for instead of beginning at 1.
  o.first = 2;
  o.last = 3;
  o.seed = 4;
  o.archive = archive;
  const StoryResult a = PlayStory(o);
  ASSERT_TRUE(a.error.empty()) << a.error;
  // This must stop the test, because front() and back() on an empty vector are undefined.
  ASSERT_FALSE(a.stages.empty());
  EXPECT_EQ(a.stages.front().stage, 2);
  for (size_t i = 0; i < a.stages.size(); ++i) {
    // Stages come in order without gaps or repeats: index 0 is stage 2 and index 1 is stage 3.
    EXPECT_EQ(a.stages[i].stage, 2 + int(i));
    EXPECT_GE(a.stages[i].livesLost, 0);
    EXPECT_LE(a.stages[i].livesLost, 7);  // six lives and the last one
    EXPECT_GT(a.stages[i].seconds, 0.0);
    // Play moves on only after a clear, so just the last entry may be uncleared.
    if (i + 1 < a.stages.size()) {
      EXPECT_TRUE(a.stages[i].cleared);
    }
  }
  // Stage 3 ends the run, cleared or where the game ended.
  EXPECT_TRUE(a.stages.back().stage == 3 || !a.stages.back().cleared);
  const std::string report = StoryReport(a);
  // Searching backwards from position 0 can match only at the very start, making this a prefix
  // test; the trailing space keeps "stage 20" from passing.
  EXPECT_EQ(report.rfind("stage 2 ", 0), 0u) << report;
  EXPECT_NE(report.find("lives lost"), std::string::npos) << report;
  EXPECT_EQ(report, StoryReport(PlayStory(o)));
  o.archive = "/nonexistent/resource.dat";
  EXPECT_FALSE(PlayStory(o).error.empty());
}

}  // namespace
}  // namespace zmx::arena
