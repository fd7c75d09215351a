// A network match's record played headless: records the game cannot play
// are refused with a reason, and any record it can play runs to its end.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "match_run.h"
#include "net/match_record.h"
#include "test_support.h"

namespace zmx {
namespace {

std::string Archive() { return std::string(ZMX_TEST_BINARY_DIR) + "/game/resource.dat"; }

net::MatchRecord Record(uint8_t gameKind, uint8_t stage, std::vector<net::Seat> seats, uint32_t steps) {
  net::MatchRecord r;
  r.settings.gameKind = gameKind;
  r.settings.stage = stage;
  r.settings.seats = std::move(seats);
  r.settings.wins = 3;
  r.settings.seed = 4242;
  r.settings.inputDelay = 3;
  r.divergedAt = 64;
  // Every place's controls and the pause change from step to step, as no
  // player would; places 2 and then 1 leave.
  uint32_t x = 12345;
  for (uint32_t i = 0; i < steps; ++i) {
    net::StepInput s;
    s.step = i;
    for (int p = 1; p <= net::kMaxPlaces; ++p) {
      x = x * 1103515245 + 12345;
      s.controls[size_t(p)] = uint8_t((x >> 16) & net::kControlBits);
    }
    s.paused = i % 97 > 90;
    if (i == 150) s.placesLeaving = {2};
    if (i == 170) s.placesLeaving = {1};
    r.steps.push_back(s);
  }
  return r;
}

replay::MatchPlaybackResult Play(const std::string& bytes) {
  test::TempFolder folder;
  folder.Write("match.zmxnet", bytes);
  return replay::PlayMatchRecord(folder.File("match.zmxnet"), Archive());
}

class MatchPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(Archive())) GTEST_SKIP() << "the build has not made game/resource.dat";
  }
};

TEST_F(MatchPlayback, RecordsTheGameCannotPlayAreRefusedWithTheReason) {
  const std::vector<net::Seat> two = {{0, 0}, {1, 0}};
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {"not a record", "ZMXREPLAY and more", "not a match record"},
      {"cut short", net::EncodeMatchRecord(Record(2, 1, two, 20)).substr(0, 60), "fewer steps than it says"},
      {"an arena the level file lacks", net::EncodeMatchRecord(Record(2, 17, two, 20)), "arena 17 is not in"},
      {"a computer in a story game", net::EncodeMatchRecord(Record(1, 1, {{0, 0}, {net::kComputerSeat, 2}}, 20)),
       "battles only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const replay::MatchPlaybackResult r = Play(c.bytes);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    EXPECT_EQ(r.stepsPlayed, 0u);
  }
  EXPECT_NE(replay::PlayMatchRecord("/nonexistent/match.zmxnet", Archive()).error.find("cannot open"),
            std::string::npos);
}

TEST_F(MatchPlayback, ARecordThatEndsBeforeItsDivergenceSaysSo) {
  const replay::MatchPlaybackResult r = Play(net::EncodeMatchRecord(Record(2, 3, {{0, 0}, {1, 0}}, 40)));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.stepsPlayed, 40u);
  EXPECT_TRUE(r.checkpoints.empty());
  EXPECT_EQ(r.endNotice, "The record ends at step 40, before step 64 where the machines differed");
}

TEST_F(MatchPlayback, WildControlsPausesAndLeavingPlacesPlayToTheEndAlikeEachTime) {
  const struct {
    const char* what;
    net::MatchRecord record;
  } cases[] = {
      {"battle with a computer", Record(2, 16, {{0, 0}, {1, 0}, {net::kComputerSeat, 3}, {2, 0}}, 260)},
      {"story for two", Record(1, 8, {{0, 0}, {1, 0}}, 260)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = net::EncodeMatchRecord(c.record);
    const replay::MatchPlaybackResult first = Play(bytes);
    ASSERT_EQ(first.error, "");
    const replay::MatchPlaybackResult again = Play(bytes);
    ASSERT_EQ(again.error, "");
    EXPECT_GT(first.stepsPlayed, 0u);
    EXPECT_EQ(again.stepsPlayed, first.stepsPlayed);
    ASSERT_EQ(again.checkpoints.size(), first.checkpoints.size());
    for (size_t i = 0; i < first.checkpoints.size(); ++i) {
      EXPECT_EQ(again.checkpoints[i].step, first.checkpoints[i].step);
      EXPECT_EQ(again.checkpoints[i].checksum, first.checkpoints[i].checksum) << "at step " << first.checkpoints[i].step;
    }
    // Unless the match was decided first, every step is played.
    if (first.stepsPlayed < c.record.steps.size()) {
      EXPECT_NE(first.endNotice.find("decided"), std::string::npos) << first.endNotice;
    } else {
      EXPECT_EQ(first.checkpoints.size(), 4u);
    }
  }
}

// Controls a player might give: each place walks one way for a while, then
// another, and now and then lays a bomb as it turns.
net::MatchRecord Walkers(uint8_t gameKind, uint8_t stage, size_t places, uint32_t steps) {
  net::MatchRecord r;
  r.settings.gameKind = gameKind;
  r.settings.stage = stage;
  for (size_t p = 0; p < places; ++p) r.settings.seats.push_back({uint8_t(p), 0});
  r.settings.wins = 3;
  r.settings.seed = 9001 + stage;
  r.settings.inputDelay = 2;
  r.divergedAt = 64;
  uint32_t x = 777u + stage;
  std::array<uint8_t, net::kMaxPlaces + 1> held{};
  for (uint32_t i = 0; i < steps; ++i) {
    net::StepInput s;
    s.step = i;
    for (size_t p = 1; p <= places; ++p) {
      if ((i + 7 * p) % 24 == 0) {
        x = x * 1103515245 + 12345;
        held[p] = uint8_t(1u << ((x >> 16) % 4));
        if ((x >> 20) % 3 == 0) held[p] |= 16;  // a bomb as it turns
      } else if ((i + 7 * p) % 24 == 2) {
        held[p] &= uint8_t(~16u);
      }
      s.controls[p] = held[p];
    }
    r.steps.push_back(s);
  }
  return r;
}

// The checksums the machines exchange must not depend on how a machine
// shows the game: the same record played flat and in 3D gives the same
// figure at every checkpoint, in a stage and an arena of every world (the
// players of world 3 stand lifted; their pictures are cut differently by
// the two presentations).
TEST_F(MatchPlayback, FlatAnd3dPlayTheSameRecordToTheSameChecksums) {
  struct Case {
    uint8_t gameKind;
    uint8_t stage;
    size_t places;
  };
  std::vector<Case> cases;
  for (uint8_t world = 1; world <= 8; ++world) {
    cases.push_back({net::kStoryMatch, uint8_t(8 * (world - 1) + 1), 1});
    cases.push_back({net::kBattleMatch, uint8_t(2 * (world - 1) + 1), 2});
  }
  const uint32_t steps = 64 * 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gameKind == net::kStoryMatch ? "stage " : "arena ") + std::to_string(c.stage));
    test::TempFolder folder;
    folder.Write("match.zmxnet", net::EncodeMatchRecord(Walkers(c.gameKind, c.stage, c.places, steps)));
    const replay::MatchPlaybackResult flat = replay::PlayMatchRecord(folder.File("match.zmxnet"), Archive());
    const replay::MatchPlaybackResult quads =
        replay::PlayMatchRecord(folder.File("match.zmxnet"), Archive(), "mode3d=1\r\n");
    ASSERT_EQ(flat.error, "");
    ASSERT_EQ(quads.error, "");
    EXPECT_EQ(quads.stepsPlayed, flat.stepsPlayed);
    ASSERT_FALSE(flat.checkpoints.empty());
    ASSERT_EQ(quads.checkpoints.size(), flat.checkpoints.size());
    for (size_t i = 0; i < flat.checkpoints.size(); ++i) {
      EXPECT_EQ(quads.checkpoints[i].step, flat.checkpoints[i].step);
      EXPECT_EQ(quads.checkpoints[i].checksum, flat.checkpoints[i].checksum) << "at step " << flat.checkpoints[i].step;
    }
  }
}

}  // namespace
}  // namespace zmx
