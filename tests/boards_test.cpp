/*
 * Checks what the status boards, bonus panels and play overlays draw by reading back a list of
 * draws instead of pixels. A typical test sets the shared game globals, clears the log, calls a
 * drawing function and compares the logged names, frames and positions. Boards remember what they
 * last showed and skip an unchanged value, so tests force a draw with ScoreShown or TimeShown at
 * -1, ResetBattleBoardMemory or FullRedraw. Drawing also changes state, such as clearing
 * LifeGained or moving PlayOverlay on, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/game_state.h"
#include "app/settings.h"
#include "platform/surface.h"
#include "flow/play_overlays.h"
#include "flow/screens.h"
#include "flow/status_boards.h"
#include "render/picture_draw.h"
#include "world/player_state.h"

namespace zmx {
namespace {

class BoardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    // The log dies with the fixture after each test, so TearDown must clear this pointer or a
    // later draw would write into a destroyed vector.
    DrawLog = &log;
    ResetBattleBoardMemory();
  }
  void TearDown() override { DrawLog = nullptr; }
  // Draws of one picture, in order.
  std::vector<DrawRecord> Of(const std::string& name) const {
    std::vector<DrawRecord> out;
    std::copy_if(log.begin(), log.end(), std::back_inserter(out), [&](const DrawRecord& r) { return r.name == name; });
    return out;
  }
  std::vector<DrawRecord> log;
  Surface layer{640, 480};
};

TEST_F(BoardsTest, ScoreIsRightAligned) {
  GameKind = GameKinds::Story;
  // The last digit stays at x 197 and earlier ones go 16 pixels left each: 12345 starts at 197 - 4
  // * 16 = 133.
  for (auto [score, xs] : {std::pair{0, std::vector<int>{197}}, {12345, {133, 149, 165, 181, 197}}}) {
    log.clear();
    Score = score;
    ScoreShown = -1;
    DrawStatusBoards(layer);
    std::vector<int> got;
    for (const DrawRecord& r : Of("big_digits"))
      if (r.y == -1) got.push_back(r.x);
    got.resize(xs.size());
    EXPECT_EQ(got, xs) << score;
  }
}

TEST_F(BoardsTest, BoardsAreRedrawnOnlyWhenTheirValueChanged) {
  GameKind = GameKinds::Story;
  BoardOffset = 0;
  Score = 10;
  ScoreShown = -1;
  TimeShown = -1;
  DrawStatusBoards(layer);
  EXPECT_EQ(Of("scoreboard").size(), 1u);
  EXPECT_EQ(Of("timeboard").size(), 1u);
  log.clear();
  DrawStatusBoards(layer);
  EXPECT_TRUE(Of("scoreboard").empty());
  EXPECT_TRUE(Of("timeboard").empty());
  EXPECT_TRUE(Of("livesboard").empty());
  Score = 20;
  TimeLeft = 5;
  LifeGained = true;
  DrawStatusBoards(layer);
  EXPECT_EQ(Of("scoreboard").size(), 1u);
  EXPECT_EQ(Of("timeboard").size(), 1u);
  EXPECT_EQ(Of("livesboard").size(), 1u);
  EXPECT_FALSE(LifeGained);
}

TEST_F(BoardsTest, TimeBoardShowsMinutesAndTwoDigitSeconds) {
  GameKind = GameKinds::Story;
  struct Case {
    int timeLeft;
    std::vector<int> frames;
  };
  for (const Case& c : {Case{65, {1, 0, 5}}, Case{0, {0, 0, 0}}, Case{300, {5, 0, 0}}}) {
    log.clear();
    TimeLeft = c.timeLeft;
    TimeShown = -1;
    DrawStatusBoards(layer);
    std::vector<int> frames;
    // The score uses the same digit picture, so the time is picked out by x: minutes at 307, tens
    // of seconds at 334, units at 350.
    for (const DrawRecord& r : Of("big_digits"))
      if (r.x == 307 || r.x == 334 || r.x == 350) frames.push_back(r.frame);
    EXPECT_EQ(frames, c.frames) << c.timeLeft;
  }
}

TEST_F(BoardsTest, ScoreBoardWaitsDuringTheFirstFramesOfTheSlide) {
  GameKind = GameKinds::Story;
  for (int off = -50; off <= 0; ++off) {
    log.clear();
    BoardOffset = off;
    DrawStatusBoards(layer);
    EXPECT_EQ(Of("scoreboard").empty(), off <= -40) << off;
    EXPECT_FALSE(Of("stageboard").empty()) << off;
    // At offset 0 the board has settled and is drawn only on a change, so it is checked just while
    // sliding.
    if (off < 0) {
      EXPECT_FALSE(Of("timeboard").empty()) << off;
    }
  }
}

TEST_F(BoardsTest, BattleTimeBoardFollowsThePlayerBoards) {
  GameKind = GameKinds::Battle;
  for (auto [players, x] : {std::pair{4, 363}, {2, 183}}) {
    log.clear();
    PlayerCount = players;
    TimeShown = -1;
    // Frags are the same in both passes, so without this the second pass would find its frag
    // boards unchanged and draw none.
    ResetBattleBoardMemory();
    DrawStatusBoards(layer);
    ASSERT_EQ(Of("timeboard").size(), 1u);
    EXPECT_EQ(Of("timeboard")[0].x, x);
    EXPECT_EQ(Of("fragboard").size(), size_t(players));
  }
  // Unchanged boards are not drawn again.
  log.clear();
  DrawStatusBoards(layer);
  EXPECT_TRUE(Of("fragboard").empty());
  Frags[2] = 1;
  DrawStatusBoards(layer);
  EXPECT_EQ(Of("fragboard").size(), 1u);
}

TEST_F(BoardsTest, PanelsShowTwoDigitFlameLengths) {
  PlayerCount = 1;
  // 19 puts its tens at x 25 and units at 32; 9 keeps the units at 32 and draws no leading zero.
  for (auto [flame, expected] :
       {std::pair{19, std::vector<DrawRecord>{{"little_digits", 1, 25, 121}, {"little_digits", 9, 32, 121}}},
        {9, {{"little_digits", 9, 32, 121}}}}) {
    log.clear();
    FlameLength[1] = flame;
    DrawBonusPanels(layer);
    std::vector<DrawRecord> got;
    for (const DrawRecord& r : Of("little_digits"))
      if (r.y == 70 + 51) got.push_back(r);
    EXPECT_EQ(got, expected) << flame;
  }
}

TEST_F(BoardsTest, BattleResultsRankingCupsAndFrags) {
  struct Case {
    std::array<int32_t, 5> wins;
    std::vector<int> order;
  };
  // More wins rank higher, but ties follow no simple player order: the first case puts 2 ahead of
  // 1, the second puts 2 ahead of 3. A change of sorting method can break these expectations.
  for (const Case& c : {Case{{0, 1, 1, 2, 0}, {3, 2, 1}}, Case{{0, 2, 3, 3, 0}, {2, 3, 1}}}) {
    PlayerCount = 3;
    RoundsWon = c.wins;
    RankBattleResults();
    EXPECT_EQ((std::vector<int>{ResultRank[1], ResultRank[2], ResultRank[3]}), c.order);
  }

  PlayerCount = 2;
  RoundsWon = {0, 5, 0, 0, 0};
  Frags = {0, 12, 0, 0, 0};
  EnemyFrags = {0, 3, 0, 0, 0};
  // Drawing in this state ranks the players itself, then moves PlayOverlay on to BattleResults.
  PlayOverlay = PlayOverlays::BattleResultsUnranked;
  log.clear();
  DrawPlayOverlays(layer);
  EXPECT_EQ(PlayOverlay, PlayOverlays::BattleResults);
  const auto cups = Of("kubok");
  ASSERT_EQ(cups.size(), 5u);
  EXPECT_EQ(cups.front().x, 210);
  EXPECT_EQ(cups.back().x, 330);
  EXPECT_EQ(Of("win_header")[0].y, 173 - 1);
  std::vector<DrawRecord> digits;
  for (const DrawRecord& r : Of("big_digits"))
    if (r.y == 173 + 38 + 4) digits.push_back(r);
  ASSERT_EQ(digits.size(), 4u);
  // The row reads frags, a separator, then enemy frags: 12 gives frames 1 and 2, frame 10 follows
  // the digits 0 to 9 and parts the numbers, and 3 gives frame 3.
  EXPECT_EQ(digits[0], (DrawRecord{"big_digits", 1, 502, 215}));
  EXPECT_EQ(digits[1], (DrawRecord{"big_digits", 2, 518, 215}));
  EXPECT_EQ(digits[2], (DrawRecord{"big_digits", 10, 534, 215}));
  EXPECT_EQ(digits[3], (DrawRecord{"big_digits", 3, 550, 215}));
}

TEST_F(BoardsTest, BattleResultsShowAPlaceForEachWinTheMatchNeeds) {
  // The winner has all the wins needed, the other player one fewer (none
  // for a one-win match): each row shows the places of the match, and cups
  // on as many of them as its player won.
  for (int wins = 1; wins <= 5; ++wins) {
    SCOPED_TRACE("wins needed " + std::to_string(wins));
    num_of_wins = wins;
    PlayerCount = 2;
    RoundsWon = {0, wins - 1, wins, 0, 0};
    PlayOverlay = PlayOverlays::BattleResultsUnranked;
    log.clear();
    DrawPlayOverlays(layer);
    const auto places = Of("kubok_place");
    ASSERT_EQ(places.size(), size_t(2 * wins));
    // Player 2 has the most wins and so takes the first row; its places lie 8 pixels below its
    // win2 picture.
    const int firstRow = Of("win2")[0].y;
    std::vector<int> xs;
    for (const DrawRecord& r : places)
      if (r.y == firstRow + 8) xs.push_back(r.x);
    ASSERT_EQ(xs.size(), size_t(wins));
    EXPECT_EQ(xs.front(), 210);
    EXPECT_EQ(xs.back(), 180 + 30 * wins);
    EXPECT_EQ(Of("kubok").size(), size_t(2 * wins - 1));
  }
}

TEST_F(BoardsTest, TimeBoardStandsStillBehindTheBattleResults) {
  GameKind = GameKinds::Battle;
  PlayerCount = 2;
  // Shift of the time digits from their story positions: -42 for two players, so minutes are read
  // at x 265.
  const int s = 90 * PlayerCount - 222;
  auto shown = [&] {
    log.clear();
    FullRedraw = true;  // every board drawn, changed or not
    DrawStatusBoards(layer);
    FullRedraw = false;
    int t = 0;
    for (const DrawRecord& r : Of("big_digits")) {
      if (r.x == s + 307) t += 60 * r.frame;
      if (r.x == s + 334) t += 10 * r.frame;
      if (r.x == s + 350) t += r.frame;
    }
    return t;
  };
  struct Step {
    int32_t overlay, timeLeft, shown;
  };
  // The steps share one remembered time, so their order matters: 100 is drawn before the results
  // open, stays while TimeLeft falls to 3, and gives way to the live 90 afterwards.
  const Step steps[] = {
      {PlayOverlays::None, 100, 100},
      {PlayOverlays::BattleResultsUnranked, 99, 100},
      {PlayOverlays::BattleResults, 80, 100},
      {PlayOverlays::BattleResults, 3, 100},
      {PlayOverlays::None, 90, 90},
  };
  for (const Step& st : steps) {
    PlayOverlay = st.overlay;
    TimeLeft = st.timeLeft;
    EXPECT_EQ(shown(), st.shown) << "overlay " << st.overlay << ", time left " << st.timeLeft;
  }
}

TEST_F(BoardsTest, StageBannerOnlyInStoryAndOnlyEarly) {
  StageNumber = 11;
  WorldNumber = 2;
  StageStartTime = 1000;
  struct Case {
    int kind;
    uint32_t clock;
    bool shown;
  };
  // The banner shows from 501 to 1999 ms after the start at 1000. The last case lies inside that
  // span, so only its kind hides the banner.
  for (const Case& c : {Case{1, 1500, false}, Case{1, 1501, true}, Case{1, 2999, true}, Case{1, 3000, false},
                        Case{2, 2000, false}}) {
    log.clear();
    GameKind = c.kind;
    GameClock = c.clock;
    DrawPlayOverlays(layer);
    EXPECT_EQ(!Of("stage").empty(), c.shown) << c.kind << " " << c.clock;
    if (c.shown) {
      EXPECT_EQ(Of("stage_digits")[1].frame, 3);
    }
  }
}

}  // namespace
}  // namespace zmx
