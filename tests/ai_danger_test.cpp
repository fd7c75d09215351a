// Danger reading and the choice of a way out, on small hand-drawn fields.
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "ai/brain.h"
#include "ai/danger.h"
#include "ai/field_view.h"
#include "ai/routes.h"
#include "assets/object_codes.h"

namespace zmx::ai {
namespace {

// A field drawn in text from the top-left corner, solid everywhere else:
// '#' solid, '+' brick, '.' open, '*' burning (goes out in 200 ms),
// 'e' an enemy on open ground, '1'..'4' a player of that place on open
// ground. The clock stands at 10000.
FieldView Field(const std::vector<std::string>& rows) {
  FieldView v;
  v.now = 10000;
  v.gameKind = 2;
  v.playerCount = 4;
  v.ground.fill(Ground::Solid);
  for (int r = 0; r < int(rows.size()); ++r)
    for (int c = 0; c < int(rows[size_t(r)].size()); ++c) {
      const char ch = rows[size_t(r)][size_t(c)];
      const int cell = CellOf(c, r);
      v.ground[size_t(cell)] = ch == '#' ? Ground::Solid : ch == '+' ? Ground::Brick : Ground::Open;
      if (ch == '*') v.flameEnd[size_t(cell)] = v.now + 200;
      if (ch == 'e') v.enemies.push_back({double(c), double(r), false});
      if (ch >= '1' && ch <= '4') {
        SeatView& s = v.seats[size_t(ch - '0')];
        s.present = s.alive = true;
        s.col = c;
        s.row = r;
      }
    }
  return v;
}

// A bomb of `owner` laid `agoMs` before the view's moment.
BombView Bomb(const FieldView& v, int col, int row, int owner, int blast, int32_t agoMs, bool remote = false) {
  BombView b;
  b.col = col;
  b.row = row;
  b.owner = owner;
  b.blast = blast;
  b.laidAt = v.now - agoMs;
  b.remote = remote;
  return b;
}

// Lays the bombs on the field (their cells close to walkers).
void Lay(FieldView& v, const std::vector<BombView>& bombs) {
  for (const BombView& b : bombs) {
    v.bombs.push_back(b);
    v.ground[size_t(CellOf(b.col, b.row))] = Ground::Bomb;
  }
}

struct DangerCase {
  const char* name;
  std::vector<std::string> rows;
  std::vector<BombView> (*bombs)(FieldView&);
  DangerOptions options;
  int col, row;          // the cell asked about
  bool hitSoon;          // burns some time in the next 3 s
  int32_t firstFire;     // ms until it may first burn (checked when hit)
};

const std::vector<std::string> kCorridor = {
    "###########",
    "#.........#",
    "###########",
};

TEST(AiDanger, ReadsWhenAndWhereFlamesBurn) {
  const DangerCase cases[] = {
      {"fuse reaches two cells", kCorridor, [](FieldView& v) { return std::vector{Bomb(v, 3, 1, 2, 2, 1500)}; },
       {1, true, kForever}, 5, 1, true, 500},
      {"fuse stops short of the third cell", kCorridor, [](FieldView& v) { return std::vector{Bomb(v, 3, 1, 2, 2, 1500)}; },
       {1, true, kForever}, 6, 1, false, 0},
      {"a brick stops the arm", {"#######", "#..+..#", "#######"},
       [](FieldView& v) { return std::vector{Bomb(v, 1, 1, 2, 4, 1000)}; }, {1, true, kForever}, 4, 1, false, 0},
      {"piercing flames run on behind a brick", {"#######", "#..+..#", "#######"},
       [](FieldView& v) {
         BombView b = Bomb(v, 1, 1, 2, 4, 1000);
         b.piercing = true;
         return std::vector{b};
       },
       {1, true, kForever}, 4, 1, true, 1000},
      {"a chain sets off a fresh bomb early", kCorridor,
       [](FieldView& v) { return std::vector{Bomb(v, 2, 1, 2, 3, 1900), Bomb(v, 4, 1, 3, 3, 0)}; },
       {1, true, kForever}, 7, 1, true, 100},
      {"without reading chains the fresh bomb keeps its fuse", kCorridor,
       [](FieldView& v) { return std::vector{Bomb(v, 2, 1, 2, 3, 1900), Bomb(v, 4, 1, 3, 3, 0)}; },
       {1, false, kForever}, 7, 1, true, 2000},
      {"a rival's remote bomb may burst at once", kCorridor,
       [](FieldView& v) { return std::vector{Bomb(v, 3, 1, 2, 2, 0, true)}; }, {1, true, kForever}, 4, 1, true, 0},
      {"one's own remote bomb waits for its signal", kCorridor,
       [](FieldView& v) { return std::vector{Bomb(v, 3, 1, 1, 2, 0, true)}; }, {1, true, kForever}, 4, 1, false, 0},
      {"a remote bomb of a dead player lies still", kCorridor,
       [](FieldView& v) {
         v.seats[3].present = true;
         v.seats[3].alive = false;
         return std::vector{Bomb(v, 3, 1, 3, 2, 0, true)};
       },
       {1, true, kForever}, 4, 1, false, 0},
      {"one's own remote bomb, to be set off, burns once its wait is over", kCorridor,
       [](FieldView& v) { return std::vector{Bomb(v, 3, 1, 1, 2, 400, true)}; }, {1, true, kForever, 1600}, 4, 1,
       true, 1200},
      {"one's own remote bomb long due still leaves time to get out of its way", kCorridor,
       [](FieldView& v) { return std::vector{Bomb(v, 3, 1, 1, 2, 9000, true)}; }, {1, true, kForever, 1600}, 4, 1,
       true, kOwnRemoteLeadMs},
      {"a rival's remote bomb read as sure to burn lies still", kCorridor,
       [](FieldView& v) { return std::vector{Bomb(v, 3, 1, 2, 2, 0, true)}; }, {1, true, kForever, kForever, true}, 4,
       1, false, 0},
      {"a flame burning now", {"#####", "#.*.#", "#####"}, [](FieldView&) { return std::vector<BombView>{}; },
       {1, true, kForever}, 2, 1, true, 0},
      {"a short horizon overlooks a distant burst", kCorridor,
       [](FieldView& v) { return std::vector{Bomb(v, 3, 1, 2, 2, 200)}; }, {1, true, 1200}, 4, 1, false, 0},
      {"the reader's own bomb is always read", kCorridor,
       [](FieldView& v) { return std::vector{Bomb(v, 3, 1, 1, 2, 200)}; }, {1, true, 1200}, 4, 1, true, 1800},
  };
  for (const DangerCase& c : cases) {
    FieldView v = Field(c.rows);
    v.seats[2].present = v.seats[2].alive = true;
    v.seats[3].present = v.seats[3].alive = true;
    const std::vector<BombView> bombs = c.bombs(v);
    Lay(v, bombs);
    const DangerMap d = ReadDanger(v, bombs, c.options);
    const int cell = CellOf(c.col, c.row);
    EXPECT_EQ(d.Hits(cell, 0, 3000), c.hitSoon) << c.name;
    if (c.hitSoon) {
      EXPECT_NEAR(d.NextFire(cell, 0), c.firstFire, kStepMs) << c.name;
    }
  }
}

TEST(AiDanger, CrumblingBrickLetsALaterBurstThrough) {
  FieldView v = Field({"#######", "#..+..#", "#######"});
  v.bricksOpenAt[size_t(CellOf(3, 1))] = v.now + 100;
  v.seats[2].present = v.seats[2].alive = true;
  const std::vector<BombView> bombs = {Bomb(v, 1, 1, 2, 4, 1000)};
  Lay(v, bombs);
  EXPECT_TRUE(ReadDanger(v, bombs, {1, true, kForever}).Hits(CellOf(5, 1), 0, 3000));
}

struct EscapeCase {
  const char* name;
  std::vector<std::string> rows;
  std::vector<BombView> (*bombs)(FieldView&);
  bool found;
  int targetCol, targetRow;  // checked when found
  bool waits;                // the way holds a wait
};

// A corridor that turns down at its end.
const std::vector<std::string> kTurn = {
    "#######", "#1....#", "#####.#", "#####.#", "#####.#", "#######",
};

TEST(AiEscape, FindsTheWayOutOrKnowsThereIsNone) {
  const EscapeCase cases[] = {
      {"round the corner from its own bomb", {"#####", "#1..#", "###.#", "#####"},
       [](FieldView& v) { return std::vector{Bomb(v, 1, 1, 1, 1, 0)}; }, true, 3, 1, false},
      {"a longer flame sends it round the corner", {"#####", "#1..#", "###.#", "#####"},
       [](FieldView& v) { return std::vector{Bomb(v, 1, 1, 1, 2, 0)}; }, true, 3, 2, false},
      {"a closed corner has no way out", {"######", "#1..+#", "######"},
       [](FieldView& v) { return std::vector{Bomb(v, 1, 1, 1, 3, 0)}; }, false, 0, 0, false},
      {"too little time: the fuse is nearly out", {"#######", "#1....#", "#####.#", "#######"},
       [](FieldView& v) { return std::vector{Bomb(v, 1, 1, 1, 5, 1400)}; }, false, 0, 0, false},
      {"a flame closes the corridor ahead", kTurn,
       [](FieldView& v) { return std::vector{Bomb(v, 1, 1, 1, 4, 600), Bomb(v, 5, 4, 2, 2, 1000)}; }, false, 0, 0,
       false},
      {"the same corridor without that flame", kTurn,
       [](FieldView& v) { return std::vector{Bomb(v, 1, 1, 1, 4, 600)}; }, true, 5, 2, false},
      {"waits for a flame to go out, then passes", {"#######", "#1.*..#", "#######"},
       [](FieldView& v) {
         v.flameEnd[size_t(CellOf(3, 1))] = v.now + 600;
         return std::vector{Bomb(v, 1, 1, 1, 3, 0)};
       },
       true, 5, 1, true},
      {"keeps away from an enemy's reach", {"#######", "#1....#", "#.###.#", "#.e...#", "#######"},
       [](FieldView& v) { return std::vector{Bomb(v, 1, 1, 1, 1, 0)}; }, true, 3, 1, false},
  };
  for (const EscapeCase& c : cases) {
    FieldView v = Field(c.rows);
    v.seats[2].present = v.seats[2].alive = true;
    const std::vector<BombView> bombs = c.bombs(v);
    Lay(v, bombs);
    const DangerMap d = ReadDanger(v, bombs, {1, true, kForever});
    const Walker w = SeatWalker(v.seats[1], 60);
    const Route r = FindEscape(v, d, w, EnemyReach(v));
    EXPECT_EQ(r.found, c.found) << c.name;
    if (!r.found || !c.found) continue;
    EXPECT_EQ(ColOf(r.target), c.targetCol) << c.name;
    EXPECT_EQ(RowOf(r.target), c.targetRow) << c.name;
    bool waited = false;
    for (size_t i = 0; i < r.cells.size(); ++i) waited = waited || r.cells[i] == (i ? r.cells[i - 1] : w.cell);
    EXPECT_EQ(waited, c.waits) << c.name;
    // Every cell of the way is walkable and next to the one before.
    int at = w.cell;
    for (int cell : r.cells) {
      EXPECT_LE(std::abs(ColOf(cell) - ColOf(at)) + std::abs(RowOf(cell) - RowOf(at)), 1) << c.name;
      at = cell;
    }
  }
}

// Passes the brain the view (the clock moving on, nobody walking) until it
// lays a bomb, at most `passes` times: whether it laid one.
bool LaysWithinPasses(Brain& brain, FieldView& v, int passes = 40) {
  for (int pass = 0; pass < passes; ++pass) {
    const bool laid = brain.Pass(v).bomb;
    v.now += 17;
    if (laid) return true;
  }
  return false;
}

// A computer player never lays a bomb in a closed corner, and in an open
// corridor lays one at a brick and walks out of its reach.
TEST(AiBrain, BombsOnlyWithAWayOut) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    bool lays;
  };
  const Case cases[] = {
      {"closed corner", {"#####", "#1.+#", "#####"}, false},
      {"corridor with a side way", {"######", "#..1+#", "#.####", "######"}, true},
  };
  for (const Case& c : cases) {
    FieldView v = Field(c.rows);
    v.seats[1].flame = 2;
    Brain brain(1, SkillLevel::Hard, 7);
    EXPECT_EQ(LaysWithinPasses(brain, v), c.lays) << c.name;
  }
}

// Plays the brain's controls on the view as the game would, roughly: a
// step of 1/16 cell a pass along a lane, never into a closed cell.
void Follow(FieldView& v, int place, const Controls& c) {
  SeatView& s = v.seats[size_t(place)];
  const double step = 0.0625;
  const double dc = c.left ? -step : c.right ? step : 0.0, dr = c.up ? -step : c.down ? step : 0.0;
  const double col = s.col + dc, row = s.row + dr;
  const int here = StandingCell(s.col, s.row);
  const int next = StandingCell(col + (dc > 0 ? 0.5 : dc < 0 ? -0.5 : 0.0), row + (dr > 0 ? 0.5 : dr < 0 ? -0.5 : 0.0));
  if (next == here || v.Walkable(next)) {
    s.col = col;
    s.row = row;
  }
  v.now += 17;
}

bool InCross(int cell, int col, int row, int blast) {
  return (ColOf(cell) == col && std::abs(RowOf(cell) - row) <= blast) ||
         (RowOf(cell) == row && std::abs(ColOf(cell) - col) <= blast);
}

// Positions that the computer players once got wrong, each a small field:
// where they stood still, walked into a dead end or laid a bomb whose way
// out a rival could shut.
TEST(AiBrain, KeepsAWayOutOfBombsItCannotStop) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    void (*setUp)(FieldView&);
    int passes;
    bool (*holds)(const FieldView& v, bool laid, bool detonated);
  };
  const Case cases[] = {
      // Its own cell and the next one on the way out lie in the cross of a
      // rival's remote bombs, which may go off at any moment; the other way
      // is a dead end that its own bomb is sure to burn. Out through the
      // cross it goes, rather than into the dead end.
      {"out through a rival's remote reach, not into a dead end that is sure to burn",
       {"#######", "#..1..#", "###..##", "#####2#", "#######"},
       [](FieldView& v) { Lay(v, {Bomb(v, 1, 1, 1, 1, 1000), Bomb(v, 3, 2, 2, 1, 500, true), Bomb(v, 4, 2, 2, 1, 500, true)}); },
       40,
       [](const FieldView& v, bool, bool) { return StandingCell(v.seats[1].col, v.seats[1].row) == CellOf(5, 1); }},
      // It has just laid a remote bomb; beside it lies a dead end next to a
      // brick, in the bomb's cross. It keeps out of the cross and sets the
      // bomb off once its wait is over, rather than walking into the dead
      // end for the brick and standing there for good (the bomb shuts the
      // way out, and from inside the cross the signal would burn it).
      {"its own remote bomb is kept away from, then set off",
       {"#######", "#+.1..#", "#####.#", "#####.#", "#######"},
       [](FieldView& v) {
         v.seats[1].remote = true;
         v.seats[1].bombsOut = v.seats[1].maxBombs = 1;
         Lay(v, {Bomb(v, 3, 1, 1, 1, 0, true)});
         v.seats[1].col = 3.375;
         v.seats[2].present = v.seats[2].alive = true;  // far off, walled in
       },
       150,
       [](const FieldView& v, bool, bool detonated) {
         return detonated && !InCross(StandingCell(v.seats[1].col, v.seats[1].row), 3, 1, 1);
       }},
      // A rival three cells off could answer with a bomb of its own whose
      // flame covers the only way out: late in the round as early on, no
      // bomb is laid there.
      {"no bomb whose way out a rival's answer shuts",
       {"######", "##1+##", "#...2#", "######"},
       [](FieldView& v) {
         v.timeLeft = 200;
         v.seats[2].flame = 3;
       },
       40, [](const FieldView&, bool laid, bool) { return !laid; }},
      // A fire coat in a battle ends as soon as any extra is taken: with an
      // extra in sight the coated player takes no shelter in the coat and
      // gets out of its own bomb's cross (down a side way), rather than
      // walk to the extra inside it and lose the coat there.
      {"a fire coat is no shelter while an extra lies in sight",
       {"#########", "#...1...#", "#.#####.#", "#.#####.#", "#########"},
       [](FieldView& v) {
         v.seats[1].fireproof = true;
         v.seats[1].unharmedFor = 10000;
         v.seats[1].bombsOut = 1;
         v.seats[2].present = v.seats[2].alive = true;  // far off, walled in
         v.extra[size_t(CellOf(6, 1))] = ExtraCode::Flame;
         Lay(v, {Bomb(v, 4, 1, 1, 3, 500)});
       },
       90,
       [](const FieldView& v, bool, bool) { return !InCross(StandingCell(v.seats[1].col, v.seats[1].row), 4, 1, 3); }},
  };
  for (const Case& c : cases) {
    FieldView v = Field(c.rows);
    c.setUp(v);
    Brain brain(1, SkillLevel::Hard, 7);
    bool laid = false, detonated = false;
    for (int pass = 0; pass < c.passes; ++pass) {
      const Controls out = brain.Pass(v);
      laid = laid || out.bomb;
      detonated = detonated || out.detonate;
      // A bomb and a signal never go together: the way out of a new bomb is
      // chosen without the burst the signal brings.
      EXPECT_FALSE(out.bomb && out.detonate) << c.name;
      Follow(v, 1, out);
    }
    EXPECT_TRUE(c.holds(v, laid, detonated)) << c.name;
  }
}

// Late in a round a hard player fleeing its own bomb lays another on the
// way when that one shuts the rival in (the new bomb goes off with the old
// one), and gets out of both crosses; so does a normal player in a duel.
// Earlier in the round, or while the rival still has a way out, it only
// flees.
TEST(AiBrain, LaysASecondBombOnTheRunWhenItShutsTheRivalIn) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int timeLeft;
    bool lays;
    SkillLevel level = SkillLevel::Hard;
  };
  const Case cases[] = {
      {"late, the rival shut in a dead end", {"###########", "#2.1......#", "###.#######", "###.#######", "###########"}, 100, true},
      {"normal, late, in a duel: it hunts as well",
       {"###########", "#2.1......#", "###.#######", "###.#######", "###########"},
       100,
       true,
       SkillLevel::Normal},
      {"earlier in the round", {"###########", "#2.1......#", "###.#######", "###.#######", "###########"}, 200, false},
      {"late, the rival has a side way",
       {"###########", "#2.1......#", "#.#.#######", "#.#.#######", "#.#########", "###########"},
       100,
       false},
  };
  for (const Case& c : cases) {
    FieldView v = Field(c.rows);
    v.timeLeft = c.timeLeft;
    SeatView& me = v.seats[1];
    me.flame = 2;  // reaches the rival from the junction, not from a step further on
    me.maxBombs = 2;
    me.bombsOut = 1;
    Lay(v, {Bomb(v, 3, 3, 1, 2, 500)});
    Brain brain(1, c.level, 7);
    // A bomb laid in the first half second is laid on the run (the old
    // bomb bursts after 1.5 s); one laid later is an ordinary one.
    bool laid = false;
    for (int pass = 0; pass < 120; ++pass) {
      const Controls out = brain.Pass(v);
      if (out.bomb && me.bombsOut < me.maxBombs) {
        laid = laid || pass < 30;
        const int at = StandingCell(me.col, me.row);
        Lay(v, {Bomb(v, ColOf(at), RowOf(at), 1, me.flame, 0)});
        ++me.bombsOut;
      }
      Follow(v, 1, out);
    }
    EXPECT_EQ(laid, c.lays) << c.name;
    const int end = StandingCell(me.col, me.row);
    EXPECT_FALSE(InCross(end, 3, 3, 2)) << c.name;
    if (laid) {
      EXPECT_FALSE(InCross(end, 3, 1, 2)) << c.name;
    }
  }
}

// Late in a duel a hard player keeps its last bomb in hand for a bomb that
// shuts the rival in: a rival in line with a side way out just steps aside.
// With a bomb to spare, or earlier in the round, it lays one all the same,
// as the normal player does; a rival in a dead end is shut in by any of them.
TEST(AiBrain, KeepsItsLastBombForATrapLateInADuel) {
  // The hunter's way out is to the left and down; the rival's, if any, to
  // the right and down.
  const std::vector<std::string> sideWay = {"#########", "#...1.2.#", "#.#####.#", "#.#####.#", "#########"};
  const std::vector<std::string> deadEnd = {"#########", "#...1.2.#", "#.#######", "#.#######", "#########"};
  struct Case {
    const char* name;
    SkillLevel level;
    const std::vector<std::string>* rows;
    int timeLeft;
    int maxBombs;
    bool lays;
  };
  const Case cases[] = {
      {"hard, late, last bomb, the rival can step aside", SkillLevel::Hard, &sideWay, 200, 1, false},
      {"normal, late, last bomb, the rival can step aside", SkillLevel::Normal, &sideWay, 200, 1, true},
      {"hard, late, a bomb to spare", SkillLevel::Hard, &sideWay, 200, 2, true},
      {"normal, early in the round", SkillLevel::Normal, &sideWay, 290, 1, true},
      {"hard, late, last bomb, the rival in a dead end", SkillLevel::Hard, &deadEnd, 200, 1, true},
      {"normal, late, last bomb, the rival in a dead end", SkillLevel::Normal, &deadEnd, 200, 1, true},
  };
  for (const Case& c : cases) {
    FieldView v = Field(*c.rows);
    // A brick far off keeps the arena from counting as cleared.
    for (int cell = CellOf(0, 6); cell < CellOf(0, 6) + 13; ++cell) v.ground[size_t(cell)] = Ground::Brick;
    v.timeLeft = c.timeLeft;
    v.seats[1].flame = 4;
    v.seats[1].maxBombs = c.maxBombs;
    v.seats[2].bombsOut = v.seats[2].maxBombs = 1;  // the rival cannot answer
    Brain brain(1, c.level, 7);
    // It stays where it stands: the rival is in line and in reach there.
    EXPECT_EQ(LaysWithinPasses(brain, v), c.lays) << c.name;
  }
}

// In the last minute of a duel a hard player reckons with a rival slower
// to react than at first: a bomb that such a rival cannot outrun (here six
// steps to the side way, past the flame's end) counts as half a trap and is
// worth its last bomb. Earlier it keeps that bomb in hand.
TEST(AiBrain, CountsOnASlowerRivalInTheLastMinute) {
  struct Case {
    const char* name;
    int timeLeft;
    bool lays;
  };
  const Case cases[] = {
      {"last minute: the rival cannot outrun the flame", 50, true},
      {"earlier: a quick rival would outrun it", 100, false},
  };
  for (const Case& c : cases) {
    FieldView v = Field({"############", "#.....2..1.#", "#.########.#", "#.########.#", "############"});
    // A brick far off keeps the arena from counting as cleared.
    for (int cell = CellOf(0, 6); cell < CellOf(0, 6) + 13; ++cell) v.ground[size_t(cell)] = Ground::Brick;
    v.timeLeft = c.timeLeft;
    v.seats[1].flame = 8;
    v.seats[2].bombsOut = v.seats[2].maxBombs = 1;  // the rival cannot answer
    Brain brain(1, SkillLevel::Hard, 7);
    EXPECT_EQ(LaysWithinPasses(brain, v), c.lays) << c.name;
  }
}

// Walking through bricks that is about to end is no way out: the hard
// player, on its own fresh bomb, takes the longer open way rather than the
// shorter one through bricks when its wall walking ends before it is
// through. With the walking lasting, the way through bricks is quicker.
TEST(AiBrain, PlansNoWayThroughBricksWhoseWalkingEnds) {
  struct Case {
    const char* name;
    int32_t walkThroughFor;
    bool throughBricks;  // its first step is to the left, into the bricks
  };
  const Case cases[] = {
      {"wall walking ends in half a second", 500, false},
      {"wall walking lasts ten seconds", 10000, true},
  };
  for (const Case& c : cases) {
    FieldView v = Field({"##########", "#+++1....#", "#+######.#", "#.######.#", "##########"});
    SeatView& me = v.seats[1];
    me.wallWalk = true;
    me.walkThroughFor = c.walkThroughFor;
    me.flame = 4;
    me.bombsOut = me.maxBombs = 1;
    Lay(v, {Bomb(v, 4, 1, 1, 4, 0)});
    Brain brain(1, SkillLevel::Hard, 7);
    const Controls first = brain.Pass(v);
    EXPECT_EQ(first.left, c.throughBricks) << c.name;
    EXPECT_EQ(first.right, !c.throughBricks) << c.name;
  }
}

// A rival's remote bomb next to its own may set its own off at any moment;
// a hard player still in its own bomb's cross does not make sure of that
// by giving the signal itself, though the rival stands in reach: it steps
// out of the cross first (down the side way), and only then may set it off.
TEST(AiBrain, SetsOffItsRemoteBombOnlyOutOfItsCross) {
  FieldView v = Field({"#######", "#1...2#", "#.#####", "#.#####", "#######"});
  SeatView& me = v.seats[1];
  me.remote = true;
  me.flame = 3;
  me.bombsOut = me.maxBombs = 1;
  v.seats[2].remote = true;
  v.seats[2].col = 4;  // in the cross of its own bomb too, and of the hard player's
  Lay(v, {Bomb(v, 2, 1, 1, 3, 100, true), Bomb(v, 3, 1, 2, 1, 500, true)});
  Brain brain(1, SkillLevel::Hard, 7);
  bool detonated = false;
  for (int pass = 0; pass < 60; ++pass) {
    const Controls out = brain.Pass(v);
    if (out.detonate) {
      detonated = true;
      EXPECT_FALSE(InCross(StandingCell(me.col, me.row), 2, 1, 3)) << "set off at pass " << pass;
    }
    Follow(v, 1, out);
  }
  EXPECT_TRUE(detonated);  // out of the cross, with the rival in reach, it does set it off
}

// A rival a step away may lay a bomb where an older bomb's flame comes soon:
// that bomb goes off at once and takes a new bomb in its line with it, long
// before the new bomb's fuse. A hard player lays none whose way out is not
// walked by then. A rival that fire cannot harm may lay it in the flame
// itself, and a rival whose bombs are all out has one again once one of
// them bursts. A rival's bomb laid a moment ago, not yet taken in, holds
// the hard player's own bomb back for that moment.
TEST(AiBrain, LaysNoBombThatARivalsEarlyAnswerSetsOff) {
  struct Case {
    const char* name;
    int rivalBombsOut;      // of 2; the older bomb is one of them
    int32_t olderAgeMs;     // it bursts 2000 ms after it was laid
    bool fireproofRival;
    int32_t farBombAgeMs;   // a second rival bomb, far off (0: none)
    int passes;             // few: nobody walks and the clock runs on
    bool lays;
  };
  const Case cases[] = {
      {"the answer would go off in 400 ms", 1, 1600, false, 0, 5, false},
      {"the rival has no bomb to answer with", 2, 1600, false, 0, 5, true},
      {"the answer would go off after the way out is walked", 1, 200, false, 0, 5, true},
      {"its far bomb bursts before it gets there", 2, 1600, false, 1950, 5, false},
      {"the flame comes before the rival does", 1, 1900, false, 0, 5, true},
      {"a rival that fire cannot harm lays in the flame", 1, 1900, true, 0, 5, false},
      {"a rival bomb not yet taken in", 2, 1600, false, 10, 1, false},
      {"the same bomb once taken in", 2, 1600, false, 40, 1, true},
  };
  for (const Case& c : cases) {
    // The hard player's way out is along the top row; the rival's answer
    // would lie below it, in the older bomb's cross and in line with it.
    FieldView v = Field({"##########", "#+1......#", "##.#######", "##.3.....#", "##.#######", "##########"});
    v.timeLeft = 290;  // early in the round, bricks left: no hunt yet
    for (int cell = CellOf(0, 7); cell < CellOf(0, 7) + 13; ++cell) v.ground[size_t(cell)] = Ground::Brick;
    v.seats[1].flame = 1;
    SeatView& rival = v.seats[3];
    rival.flame = 2;
    rival.maxBombs = 2;
    rival.bombsOut = c.rivalBombsOut;
    rival.unharmedFor = c.fireproofRival ? 5000 : 0;
    std::vector<BombView> bombs{Bomb(v, 4, 3, 3, 2, c.olderAgeMs)};
    if (c.farBombAgeMs > 0) bombs.push_back(Bomb(v, 8, 3, 3, 1, c.farBombAgeMs));
    Lay(v, bombs);
    Brain brain(1, SkillLevel::Hard, 7);
    EXPECT_EQ(LaysWithinPasses(brain, v, c.passes), c.lays) << c.name;
  }
}

}  // namespace
}  // namespace zmx::ai

namespace zmx::ai {
namespace {

// A slime (80 px/s: 0.04 cells a pass, 417 ms a cell) in a corridor, and a
// bat that flies over bricks: the first moment each may be in a cell within
// the next second.
TEST(AiEnemies, ReadsWhereEachEnemyMayBeWithinASecond) {
  FieldView v = Field({"#########", "#...e.+.#", "#########"});
  v.enemies[0].speed = 0.04;
  struct Case {
    int col;
    bool overBricks;
    int32_t at;
  };
  for (const Case c : {Case{4, false, 0}, Case{3, false, 208}, Case{5, false, 208}, Case{2, false, 625},
                       Case{1, false, kForever}, Case{6, false, kForever}, Case{7, false, kForever},
                       Case{6, true, 625}, Case{7, true, kForever}}) {
    v.enemies[0].overBricks = c.overBricks;
    EXPECT_EQ(EnemyArrivals(v, 1000)[size_t(CellOf(c.col, 1))], c.at) << c.col << (c.overBricks ? " flying" : "");
  }
  // Half-way to the next cell already: in it sooner, the one behind later.
  v.enemies[0].col = 4.25;
  v.enemies[0].overBricks = false;
  const EnemyTimes at = EnemyArrivals(v, 1000);
  EXPECT_EQ(at[size_t(CellOf(5, 1))], 104);
  EXPECT_EQ(at[size_t(CellOf(3, 1))], 312);
}

// A walker meeting a slime in a corridor: the cell the slime gets to first
// is no way for it, but for a shield; with no enemies read it is.
TEST(AiEnemies, NoWalkThroughACellAnEnemyReachesFirst) {
  FieldView v = Field({"#######", "#1...e#", "#.#####", "#.#", "###"});
  v.gameKind = GameKinds::Story;
  v.enemies[0].speed = 0.04;
  const EnemyTimes at = EnemyArrivals(v, 1000);
  struct Case {
    bool read;
    int32_t shield;
    int dist;  // to (3, 1); -1: no way
  };
  for (const Case c : {Case{false, 0, 2}, Case{true, 0, -1}, Case{true, 5000, 2}}) {
    Walker w = SeatWalker(v.seats[1], 60);
    if (c.read) {
      w.enemies = &at;
      w.enemiesUntil = 1000;
      w.enemyStandMs = 450;
      w.touchproofFor = c.shield;
    }
    const Reach r = ReachFrom(v, ReadDanger(v, {}, DangerOptions{1}), w, CellSet{});
    EXPECT_EQ(r.dist[size_t(CellOf(3, 1))], c.dist) << c.read << " " << c.shield;
    EXPECT_EQ(r.dist[size_t(CellOf(1, 3))], 2);  // away from it: open
  }
}

}  // namespace
}  // namespace zmx::ai
