/*
 * Drives player sprites through the real move pass and checks steering, corner slides, extras,
 * bombs, the shield, deaths, round ends, the exit and overlays. A test builds an empty stage, sets
 * players down with Put, writes flames or blocks straight into the grids, holds keys and calls
 * Step, then reads the results from sprites and globals. Powers, scores, requests and screen modes
 * are globals that outlive a stage, so tests set or clear the ones they compare. Loops that build
 * again call RemoveAllSprites first, so that no sprite of the last case takes part in the next.
 * Times follow from the step count, at 16 ms a step unless a test passes another length.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "world/rumble_requests.h"
#include "world_players_support.h"

namespace zmx {
namespace {

using test::Action;
using test::kBomb;
using test::kDetonate;
using test::kDown;
using test::kLeft;
using test::kRight;
using test::kUp;

// Sixteen steps make one whole cell, and the value is exact in binary, so positions reached by
// repeated steps can be compared without drift.
constexpr double kD = 0.0625;  // a normal step

class WorldPlayerTest : public test::PlayfieldTest {
 protected:
  // Counts shield sprites by picture name, plain or warning, instead of looking at PlayerPoles: a
  // cleared pointer alone would not show that the sprite itself has gone.
  int Shields() {
    int n = 0;
    for (TMyImageSprite* s : Live<TMyImageSprite>())
      if (s->Picture && (s->Picture->Name == "pole1" || s->Picture->Name == "pole2")) ++n;
    return n;
  }
};

// Opposite keys cancel out, and a third key then acts as if held alone: up, down and right
// together give one step right.
TEST_F(WorldPlayerTest, HeldDirectionsGiveOneStep) {
  struct Case {
    std::vector<Action> held;
    double dCol, dRow;
  };
  const Case cases[] = {
      {{kUp}, 0, -kD},          {{kDown}, 0, kD},         {{kLeft}, -kD, 0},
      {{kRight}, kD, 0},        {{kUp, kDown}, 0, 0},     {{kLeft, kRight}, 0, 0},
      {{kUp, kDown, kRight}, kD, 0}, {{kLeft, kRight, kDown}, 0, kD}, {{}, 0, 0},
  };
  Build();
  for (const Case& c : cases) {
    ReleaseAll();
    // Put sets the previous position as well, so the move of the last case cannot influence this
    // one.
    Put(1, 3, 3);  // a crossing, open all four ways
    for (Action a : c.held) Hold(1, a);
    Step();
    SCOPED_TRACE(testing::Message() << "keys " << c.held.size() << " first " << (c.held.empty() ? 0 : c.held[0]));
    EXPECT_DOUBLE_EQ(Player(1).Col, 3 + c.dCol);
    EXPECT_DOUBLE_EQ(Player(1).Row, 3 + c.dRow);
    EXPECT_DOUBLE_EQ(PlayerCol[1], Player(1).Col);
    // For the right step the column is 3.0625, so X is 48 + 66 - 10 = 104; row 3 gives Y 52 + 64 -
    // 14 = 102 and Z 96 + 10000.
    EXPECT_DOUBLE_EQ(Player(1).X, 48 + 32 * (Player(1).Col - 1) - 10);
    EXPECT_DOUBLE_EQ(Player(1).Y, 52 + 32 * (Player(1).Row - 1) - 14);
    EXPECT_EQ(int32_t(Player(1).Z), Round(32 * Player(1).Row) + 10000);
  }
}

// Player 1 is fireproof and survives the flame, so the shake for a burning cell can be told apart
// from the shake for a death, which player 2 provides.
TEST_F(WorldPlayerTest, FlameOnTheCellAndDeathAskForShakes) {
  Build(2);
  Put(1, 3, 3);
  Put(2, 5, 5);
  RumbleRequests.fill(RumbleKind::None);
  Fireproof[1] = 1;
  At(FlameGrid, 3, 3) = 1;
  Step();
  EXPECT_EQ(RumbleRequests[1], RumbleKind::FlameOnCell);
  // The request stays set until someone clears it; without this line the check after the next
  // steps could not tell an old request from a new one.
  RumbleRequests[1] = RumbleKind::None;
  Step(3);
  EXPECT_EQ(RumbleRequests[1], RumbleKind::None) << "one shake per flame reaching the cell";
  At(FlameGrid, 3, 3) = 0;
  Step();
  At(FlameGrid, 3, 3) = 1;
  Step();
  EXPECT_EQ(RumbleRequests[1], RumbleKind::FlameOnCell) << "the next flame shakes again";
  EXPECT_EQ(RumbleRequests[2], RumbleKind::None);
  // Player 2 has no fireproofing, so the same kind of flame kills and the request is Death, not
  // FlameOnCell.
  At(FlameGrid, 5, 5) = 1;
  Step();
  EXPECT_EQ(RumbleRequests[2], RumbleKind::Death);
  RumbleRequests.fill(RumbleKind::None);
  Fireproof[1] = 0;
}

TEST_F(WorldPlayerTest, EachPlayerSteersByTheControllerOfTheirPlace) {
  // Controller buttons share nothing with the keyboard's player states
  // (button 7, Start, is not player 1's up key); only the bound stick,
  // d-pad, A (bomb) and B (detonate) act, and only for the place's player.
  struct Case {
    int x, y;
    uint32_t buttons;
    double dCol, dRow;
    int bombs;
  };
  // The last case is a slight push of the stick: 40 is too little to count as steering, while 1000
  // gives a normal step.
  const Case cases[] = {
      {0, -1000, 0, 0, -kD, 0}, {1000, 0, 0, kD, 0, 0},  {0, 0, 1u << 6, 0, 0, 0},
      {0, 0, 1u << 0, 0, 0, 1}, {0, 0, 1u << 7, 0, 0, 0}, {0, 40, 0, 0, 0, 0},
  };
  for (int place = 0; place < kPadPlaces; ++place)
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "place " << place << ": " << c.x << "," << c.y << " buttons " << c.buttons);
      Engine().RemoveAllSprites();
      Build(4);
      // Puts the four on (3, 5), (5, 3), (7, 5) and (9, 3), separate crossings, so a wrongly
      // routed controller shows up as a move or a bomb of another player.
      for (int p = 1; p <= 4; ++p) Put(p, 1 + 2 * p, 3 + 2 * (p % 2));
      const JoystickState held{true, c.x, c.y, 0, c.buttons};
      // The first place reads the joystick field and the others their entry in pads; the devices
      // of all other places are set to an empty state, so one controller is held at a time.
      hp.input.joystick = place == 0 ? held : JoystickState{};
      for (int k = 1; k < kPadPlaces; ++k) hp.input.pads[size_t(k)] = k == place ? held : JoystickState{};
      // Goes through the real input update, unlike Hold, which forces a key state and would bypass
      // the binding of sticks and buttons under test.
      form->Input.Update(hp.input);
      Step();
      for (int p = 1; p <= 4; ++p) {
        const bool own = p == place + 1;
        EXPECT_DOUBLE_EQ(Player(p).Col, 1 + 2 * p + (own ? c.dCol : 0)) << "player " << p;
        EXPECT_DOUBLE_EQ(Player(p).Row, 3 + 2 * (p % 2) + (own ? c.dRow : 0)) << "player " << p;
        EXPECT_EQ(BombsOut[size_t(p)], own ? c.bombs : 0) << "player " << p;
      }
    }
  hp.input.joystick = {};
  hp.input.pads = {};
}

// A slide moves along the other axis by one normal step: steering right from row 3.5 with the
// upper cell open gives row 3.4375 and leaves the column at 3.
TEST_F(WorldPlayerTest, SlidesRoundCornersWithTheLaterLaneWinning) {
  // The player stands between two lines and steers across them; the lane
  // it may slide into is chosen from the cells ahead.
  struct Case {
    const char* name;
    double col, row;
    Action key;
    bool first, second;  // the upper/left and lower/right cell ahead open
    double wantCol, wantRow;
  };
  const Case cases[] = {
      {"right, both open: down", 3, 3.5, kRight, true, true, 3, 3.5 + kD},
      {"right, upper open: up", 3, 3.5, kRight, true, false, 3, 3.5 - kD},
      {"right, lower open: down", 3, 3.5, kRight, false, true, 3, 3.5 + kD},
      {"right, none open: still", 3, 3.5, kRight, false, false, 3, 3.5},
      {"left, upper open: up", 5, 3.5, kLeft, true, false, 5, 3.5 - kD},
      {"down, both open: right", 3.5, 3, kDown, true, true, 3.5 + kD, 3},
      {"down, left open: left", 3.5, 3, kDown, true, false, 3.5 - kD, 3},
      {"up, none open: still", 3.5, 5, kUp, false, false, 3.5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine().RemoveAllSprites();
    Build();
    ReleaseAll();
    // The two cells ahead, all in line 4 from the starting places above:
    // for a horizontal key column 4 in rows 3 and 4, for a vertical key
    // row 4 in columns 3 and 4.
    const bool horizontal = c.key == kRight || c.key == kLeft;
    const int cellA[2] = {horizontal ? 4 : 3, horizontal ? 3 : 4};
    const int cellB[2] = {4, 4};
    // Written over whatever the stage build put there, so the two flags alone decide what lies
    // ahead. Code 2 is a solid block, not a brick.
    At(BlockGrid, cellA[0], cellA[1]) = c.first ? CellEmpty : 2;
    At(BlockGrid, cellB[0], cellB[1]) = c.second ? CellEmpty : 2;
    // Both lanes of the player's own line are open.
    if (horizontal) At(BlockGrid, int(c.col), 4) = CellEmpty;
    else At(BlockGrid, 4, int(c.row)) = CellEmpty;
    Put(1, c.col, c.row);
    Hold(1, c.key);
    Step();
    EXPECT_DOUBLE_EQ(Player(1).Col, c.wantCol);
    EXPECT_DOUBLE_EQ(Player(1).Row, c.wantRow);
  }
}

TEST_F(WorldPlayerTest, StopsAtTheEdgeOfABlockedCellAndSnapsToTheLine) {
  Build();
  At(BlockGrid, 4, 3) = 2;
  // The player is 0.03 off the line, less than one step of 0.0625, so the step can end exactly on
  // row 3.
  Put(1, 3, 3.03);  // almost on row 3: a right step snaps onto it
  Hold(1, kRight);
  Step();
  EXPECT_DOUBLE_EQ(Player(1).Row, 3.0);
  EXPECT_DOUBLE_EQ(Player(1).Col, 3.0) << "the block ahead stops it at its own cell's edge";
  Put(1, 1, 1);
  ReleaseAll();
  Hold(1, kLeft);
  Step();
  EXPECT_DOUBLE_EQ(Player(1).Col, 1.0) << "the border";
  // Moving vertically is only possible on a column line.
  ReleaseAll();
  Put(1, 3.25, 3);
  Hold(1, kDown);
  // Both cells below must be closed: with one open the player would slide towards it, as in the
  // corner test, and the column would not stay at 3.25.
  At(BlockGrid, 3, 4) = 2;
  At(BlockGrid, 4, 4) = 2;
  Step();
  EXPECT_DOUBLE_EQ(Player(1).Row, 3.0);
  EXPECT_DOUBLE_EQ(Player(1).Col, 3.25);
}

// With two keys held the player changes axis at a crossing, so holding both leads it along a
// staircase. The previous row tells which axis it came by.
TEST_F(WorldPlayerTest, BothKeysAtACrossingTurnByThePreviousRow) {
  Build();
  // Came along the row (previous row whole): turns to the vertical.
  Put(1, 3, 3);
  Hold(1, kRight);
  Hold(1, kDown);
  Step();
  EXPECT_DOUBLE_EQ(Player(1).Row, 3 + kD);
  EXPECT_DOUBLE_EQ(Player(1).Col, 3);
  // Came down the column (previous row fractional): turns to the horizontal.
  Put(1, 3, 3);
  // One step above row 3, as if the player had just stepped down onto the crossing. Both keys are
  // still held from the first half.
  Player(1).PrevRow = 2.9375;
  Step();
  EXPECT_DOUBLE_EQ(Player(1).Col, 3 + kD);
  EXPECT_DOUBLE_EQ(Player(1).Row, 3);
}

// A bomb blocks its cell like a wall, except for the player still standing on it. Bomb walk lifts
// the block for coming back as well.
TEST_F(WorldPlayerTest, LeavesItsFreshBombAnyWayButCannotComeBack) {
  struct Case {
    Action away, back;
    double col, row;  // a whole cell away
  };
  const Case cases[] = {{kRight, kLeft, 4, 3}, {kLeft, kRight, 2, 3}, {kUp, kDown, 3, 2}, {kDown, kUp, 3, 4}};
  for (bool bombWalk : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "away " << c.away << " bomb walk " << bombWalk);
      Engine().RemoveAllSprites();
      Build();
      ReleaseAll();
      BombWalk[1] = bombWalk;
      Put(1, 3, 3);
      Hold(1, kBomb);
      Step();
      ASSERT_EQ(At(BlockGrid, 3, 3), CellBomb);
      ASSERT_EQ(BombsOut[1], 1);
      Hold(1, kBomb, false);
      Hold(1, c.away);
      // Sixteen steps of 0.0625 carry the player exactly one cell, so it has left the bomb
      // completely before it tries to return.
      Step(16);
      EXPECT_DOUBLE_EQ(Player(1).Col, c.col);
      EXPECT_DOUBLE_EQ(Player(1).Row, c.row);
      Hold(1, c.away, false);
      Hold(1, c.back);
      Step();
      // Either axis may show the return, since the cases leave in all four directions; one step is
      // enough to see whether the bomb's cell lets the player in.
      const bool moved = Player(1).Col != c.col || Player(1).Row != c.row;
      EXPECT_EQ(moved, bombWalk);
    }
  }
}

TEST_F(WorldPlayerTest, FacingPicturesReloadAndTheFigureIdles) {
  Build();
  Put(1, 3, 3);
  Hold(1, kLeft);
  Step();
  EXPECT_EQ(Player(1).Picture->Name, "player1_down") << "the first move loads the pictures afresh";
  Step();
  // Facing uses the numbers of the direction actions, so 3 is kLeft; -1 further down stands for
  // idle.
  EXPECT_EQ(Facing[1], 3);
  EXPECT_EQ(Player(1).Picture->Name, "player1_left");
  EXPECT_EQ(Player(1).FrameCount, 4);
  // Changing fireproofing swaps the whole picture set, which costs one step in the "_down" picture
  // before the real facing shows again.
  Fireproof[1] = 1;  // the "P" pictures, starting again from "_down"
  Step();
  EXPECT_EQ(Player(1).Picture->Name, "player1_downP");
  Step();
  EXPECT_EQ(Player(1).Picture->Name, "player1_leftP");
  ReleaseAll();
  Step(12);  // 192 ms without steering: still walking
  EXPECT_EQ(Facing[1], 3);
  // The thirteenth step without keys brings the total to 208 ms, past the 200 ms limit.
  Step(1);
  EXPECT_EQ(Facing[1], -1) << "idle after 200 ms";
  EXPECT_EQ(Player(1).FrameCount, 1);
  EXPECT_EQ(Player(1).FramePos, 0);
  Put(1, 3, 3);
  Hold(1, kUp);
  // Coming out of idle needs no reload, as the picture set is unchanged: the right picture is
  // there after a single step.
  Step();
  EXPECT_EQ(Player(1).Picture->Name, "player1_upP");
  EXPECT_EQ(Player(1).FrameCount, 4);
}

// One extra to take: `before` runs after the stage is built and sets the starting powers, `check`
// runs after the step that takes the extra. Both work on the globals, so they need no captures.
struct ExtraCase {
  int code;
  std::function<void()> before;
  std::function<void()> check;
  int points;
};

TEST_F(WorldPlayerTest, ExtrasTakeEffectPayAndSound) {
  // The bomb count stops at 9 and the flame length at 19, but an extra taken at the limit still
  // pays. Extra 6007 gives a life per player: 2 lives and 2 players make 4.
  const ExtraCase cases[] = {
      {6001, [] { MaxBombs[1] = 3; }, [] { EXPECT_EQ(MaxBombs[1], 4); }, 200},
      {6001, [] { MaxBombs[1] = 9; }, [] { EXPECT_EQ(MaxBombs[1], 9); }, 200},
      {6002, [] { FlameLength[1] = 2; }, [] { EXPECT_EQ(FlameLength[1], 3); }, 200},
      {6002, [] { FlameLength[1] = 19; }, [] { EXPECT_EQ(FlameLength[1], 19); }, 200},
      {6003, [] {}, [] { EXPECT_EQ(BombWalk[1], 1); EXPECT_EQ(TimedExtra[1], 6003); }, 300},
      {6004, [] {}, [] { EXPECT_EQ(WallWalk[1], 1); }, 300},
      {6005, [] {}, [] { EXPECT_EQ(PlayerSpeed[1], 1.5); }, 350},
      {6006, [] {}, [] { EXPECT_EQ(BombType[1], 2); EXPECT_EQ(TimedExtra[1], 0); }, 350},
      {6007, [] { Lives = 2; PlayerCount = 2; }, [] { EXPECT_EQ(Lives, 4); EXPECT_TRUE(LifeGained); }, 400},
      {6008, [] {}, [] { EXPECT_EQ(Fireproof[1], 1); EXPECT_EQ(TimedExtra[1], 6008); }, 650},
      {6010, [] {}, [] { EXPECT_EQ(PlayerSpeed[1], 0.5); }, 0},
      {6012, [] {}, [] { EXPECT_EQ(TimedExtra[1], 6012); }, 0},
      {6013, [] {}, [] { ASSERT_NE(PlayerPoles[1], nullptr); EXPECT_EQ(PlayerPoles[1]->Width, 128); }, 0},
      {6014, [] {}, [] { EXPECT_TRUE(NextStageRequest); }, 1000},
      {6015, [] {}, [] { EXPECT_EQ(EnemyFreezeUntil, int32_t(GameClock + 30000)); }, 1000},
      {6016, [] {}, [] { EXPECT_TRUE(KillAllRequest); }, 1000},
      {6017, [] {}, [] { EXPECT_EQ(TimedExtra[1], 0); }, 15000},
      {6018, [] {}, [] { EXPECT_EQ(PiercingFlames[1], 1); }, 2000},
  };
  for (const ExtraCase& c : cases) {
    SCOPED_TRACE(c.code);
    Engine().RemoveAllSprites();
    Build();
    // These requests are not acted on here and would otherwise still be set from an earlier case,
    // letting a later check pass for the wrong reason.
    NextStageRequest = KillAllRequest = LifeGained = false;
    c.before();
    Score = 0;
    LastWaveError.clear();
    Put(1, 3, 3);
    Extra(c.code, 3, 3, c.points);
    Step();
    EXPECT_EQ(At(ExtraGrid, 3, 3), 0);
    EXPECT_TRUE(Asked("bonus"));
    EXPECT_EQ(Score, c.points) << "paid by the extra in its move after the taking";
    EXPECT_TRUE(Live<TExtra>().empty());
    c.check();
    // Extras with a lasting effect but no time limit leave TimedExtra at 0; for the others the end
    // lies 30000 ms after the step that took them.
    if (TimedExtra[1] != 0) {
      EXPECT_EQ(TimedExtraEnd[1], int32_t(GameClock + 30000));
    }
  }
}

TEST_F(WorldPlayerTest, SurpriseExtraIsOneOfTenByADraw) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    Engine().RemoveAllSprites();
    Build();
    Put(1, 3, 3);
    Extra(6009, 3, 3, 500);
    MaxBombs[1] = FlameLength[1] = 1;
    // Makes the draw in advance to learn the expected extra, then seeds again so that the player's
    // draw repeats it. This holds as long as the taking makes the first draw of the step; a new
    // draw before it would break the test.
    Randomize(seed);
    const int32_t expected = SurpriseExtra(Random(10));
    Randomize(seed);
    Score = 0;
    Step();
    SCOPED_TRACE(expected);
    // The two permanent extras raise a count from 1 to 2 and leave the timed slot empty; the other
    // results occupy it.
    const bool timed = expected != 6001 && expected != 6002;
    EXPECT_EQ(TimedExtra[1], timed ? expected : 0);
    EXPECT_EQ(MaxBombs[1], expected == 6001 ? 2 : 1);
    EXPECT_EQ(FlameLength[1], expected == 6002 ? 2 : 1);
    EXPECT_EQ(Score, 500);
  }
}

// A player has one slot for a timed extra, so a new one replaces the old. What happens to the old
// ability depends on the kind of game, except for the shield, which is taken away in both.
TEST_F(WorldPlayerTest, TimedExtraEndsByTheNextPickUpAndByTime) {
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind == 1 ? "story" : "battle");
    Engine().RemoveAllSprites();
    Build(kind == 1 ? 1 : 2, kind);
    Put(1, 3, 3);
    Extra(6005, 3, 3, 350);
    Step();
    ASSERT_EQ(PlayerSpeed[1], 1.5);
    Extra(6013, 3, 3, 0);
    Step();
    EXPECT_EQ(TimedExtra[1], 6013);
    EXPECT_EQ(PlayerSpeed[1], kind == 1 ? 1.5 : 1.0) << "a battle takes the earlier ability away";
    ASSERT_NE(PlayerPoles[1], nullptr);
    EXPECT_EQ(Shields(), 1);
    Extra(6008, 3, 3, 650);
    Step();
    EXPECT_EQ(PlayerPoles[1], nullptr) << "the shield goes with its timed extra";
    EXPECT_EQ(Shields(), 0);
    EXPECT_EQ(Fireproof[1], 1);
    // Thirty seconds later the fireproofing ends: in a battle it is taken
    // away, in a story game it stays for the stage.
    Step(1, 30000);
    EXPECT_EQ(TimedExtra[1], 0);
    EXPECT_EQ(Fireproof[1], kind == 1 ? 1 : 0);
  }
}

TEST_F(WorldPlayerTest, ShieldFollowsAndWarnsOfFireNearby) {
  Build();
  Put(1, 3, 3);
  Extra(6013, 3, 3, 0);
  Step();
  TMyImageSprite* shield = PlayerPoles[1];
  ASSERT_NE(shield, nullptr);
  // A second step, so that the shield is checked after following the player and not just after
  // being made.
  Step();
  EXPECT_DOUBLE_EQ(shield->X, Player(1).X - 24);
  EXPECT_DOUBLE_EQ(shield->Y, Player(1).Y - 24);
  EXPECT_EQ(int32_t(shield->Z), int32_t(Player(1).Z) + 1);
  EXPECT_EQ(shield->Visible, GameClock % 2 == 0);
  // Visibility follows the parity of the clock. Steps of 16 ms never change it, so an odd step is
  // needed to see the other half of the blink.
  Step(1, 17);
  EXPECT_EQ(shield->Visible, GameClock % 2 == 0) << "blinks with the clock";
  At(FlameGrid, 4, 4) = 1;  // a diagonal neighbour burns
  Step();
  EXPECT_EQ(shield->Picture->Name, "pole2");
  EXPECT_TRUE(Player(1).PoleFlashing);
  EXPECT_EQ(Player(1).DeathTime, 0);
  // With the fire gone the warning runs on for 200 ms: twelve steps leave it showing, the
  // thirteenth, at 208 ms, ends it.
  At(FlameGrid, 4, 4) = 0;
  Step(12);  // 192 ms: still warning
  EXPECT_EQ(shield->Picture->Name, "pole2");
  Step(1);
  EXPECT_EQ(shield->Picture->Name, "pole1");
  EXPECT_FALSE(Player(1).PoleFlashing);
  EXPECT_EQ(Player(1).PoleFlashUntil, 0);
  Step(1, 30000);
  EXPECT_EQ(PlayerPoles[1], nullptr);
  EXPECT_EQ(Shields(), 0);
}

TEST_F(WorldPlayerTest, BombControlLaysOnePer200MsOfTickTime) {
  Build();
  // Well above the two bombs laid here, so the bomb limit cannot be what holds the second one
  // back.
  MaxBombs[1] = 9;
  Put(1, 3, 3);
  Hold(1, kBomb);
  Step();
  EXPECT_EQ(BombsOut[1], 1);
  // Still on the bomb: attempts fail but keep the 200 ms rhythm.
  Step(12);  // 192 ms
  Hold(1, kRight);
  Step(4);  // walks off; 256 ms since the first bomb, one failed attempt in between
  EXPECT_EQ(BombsOut[1], 1);
  // Reaches 512 ms. The try after the failed one falls due at about 400 ms, when the player is
  // nearer to column 4 than to the first bomb, so the second bomb finds a clear cell.
  Step(16);
  EXPECT_EQ(BombsOut[1], 2) << "a second bomb as soon as the next 200 ms tick allows and the cell is clear";
}

TEST_F(WorldPlayerTest, AutoBombsAfterStandingStillAndNoBombsWhenBarred) {
  Build();
  // One step short of the cell, so that the extra is taken while moving and the standing time
  // starts only after the keys are released.
  Put(1, 3 - kD, 3);
  Extra(6011, 3, 3, 0);
  Hold(1, kRight);
  Step();  // taken in passing, the last step onto the line
  ASSERT_EQ(TimedExtra[1], 6011);
  ReleaseAll();
  Step(62);  // 992 ms standing
  EXPECT_EQ(BombsOut[1], 0);
  // Step 63 brings the standing time to 1008 ms.
  Step(1);
  EXPECT_EQ(BombsOut[1], 1) << "laid by itself after 1000 ms of standing";
  EXPECT_EQ(At(BlockGrid, 3, 3), CellBomb);

  Engine().RemoveAllSprites();
  Build();
  Put(1, 3, 3);
  Extra(6012, 3, 3, 0);
  Hold(1, kBomb);
  // Covers 320 ms, longer than the 200 ms between tries. Not even the first step lays a bomb, so
  // the extra takes effect before the bomb key is acted on in that step.
  Step(20);
  EXPECT_EQ(BombsOut[1], 0);
}

TEST_F(WorldPlayerTest, RemoteBombsGoOffOldestFirstOnePer500Ms) {
  Build();
  BombType[1] = 2;
  MaxBombs[1] = 3;
  Put(1, 3, 3);
  Hold(1, kBomb);
  Step();
  Hold(1, kBomb, false);
  Hold(1, kRight);
  // 32 steps of 0.0625 put the player on (5, 3), where the second bomb goes.
  Step(32);  // two cells on
  Hold(1, kRight, false);
  Hold(1, kBomb);
  Step();
  Hold(1, kBomb, false);
  ASSERT_EQ(BombsOut[1], 2);
  EXPECT_EQ(RemoteBombsLaid, 2);
  // The slots hold the bombs' serial numbers in the order of laying, and a press empties the slot
  // of the oldest.
  EXPECT_EQ(RemoteBombSlots[1][1], 1);
  EXPECT_EQ(RemoteBombSlots[1][2], 2);
  Step(200);
  EXPECT_EQ(BombsOut[1], 2) << "remote bombs have no fuse";

  Player(1).Col = 7;  // out of the way of both blasts
  Player(1).Row = 1;
  // The key stays held to the end of the test: the second bomb goes off by the 500 ms repeat, not
  // by a new press.
  Hold(1, kDetonate);
  Step();
  EXPECT_EQ(RemoteBombSlots[1][1], 0);
  EXPECT_EQ(RemoteBombSlots[1][2], 2);
  EXPECT_EQ(At(BlockGrid, 3, 3), CellEmpty) << "the oldest went off in its next move, later in the same pass";
  EXPECT_EQ(At(BlockGrid, 5, 3), CellBomb);
  Step(30);  // 496 ms since the press
  EXPECT_EQ(At(BlockGrid, 5, 3), CellBomb);
  Step(2);
  EXPECT_EQ(At(BlockGrid, 5, 3), CellEmpty);
  EXPECT_EQ(BombsOut[1], 0);
  // A request still set here would be left over for a bomb laid later.
  EXPECT_EQ(DetonateRequest[1], 0);
}

TEST_F(WorldPlayerTest, FireKillsUnlessFireproofTouchKillsUnlessShielded) {
  struct Case {
    bool fireproof, shield, fire, enemy, dies;
    bool frozen = false;  // the enemies stand still under extra 6015
  };
  // Fireproofing helps against flames but not against touch; the shield stops both, even at the
  // same time.
  const Case cases[] = {
      {false, false, true, false, true},  {true, false, true, false, false}, {true, false, false, true, true},
      {false, true, true, true, false},   {false, false, false, true, true}, {false, false, false, false, false},
      {false, false, false, true, true, true},  // a frozen enemy still kills
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fireproof << c.shield << c.fire << c.enemy << c.frozen);
    Engine().RemoveAllSprites();
    Build();
    Put(1, 3, 3);
    Fireproof[1] = c.fireproof;
    EnemyFreezeUntil = c.frozen ? int32_t(GameClock + 30000) : 0;
    if (c.shield) {
      Extra(6013, 3, 3, 0);
      // The shield must be taken in a step of its own, before fire and enemy are there, or the
      // player could die in the step that picks it up.
      Step();
    }
    if (c.fire) At(FlameGrid, 3, 3) = 1;
    if (c.enemy) Enemy(3, 3);
    // Row 3.4 rounds to 3, so the flame on row 3 still counts, and an enemy 0.4 of a cell away
    // still touches.
    Player(1).Row = 3.4;  // mostly in row 3 still
    Step();
    EXPECT_EQ(Player(1).DeathTime != 0, c.dies);
    EXPECT_EQ(PlayerAlive[1] == 0, c.dies);
    if (c.dies) {
      // The death picture comes from the set in use, so a fireproof player killed by touch gets
      // the "P" one. Its four frames play once.
      EXPECT_EQ(Player(1).Picture->Name, c.fireproof ? "player1_deadP" : "player1_dead");
      EXPECT_EQ(Player(1).FrameCount, 4);
      EXPECT_FALSE(Player(1).Looped);
    }
  }
}

TEST_F(WorldPlayerTest, RemoteBombHintOnlyForAPersonsBomb) {
  struct Case {
    PlaceKind place2;
    int layer;
    bool hint;
  };
  // Place 1 is a person throughout. What matters is who laid the bomb, not who else plays: with a
  // computer player in place 2, a bomb of player 1 still gives the hint.
  const Case cases[] = {
      {PlaceKind::Keys, 1, true},  {PlaceKind::Keys, 2, true},   {PlaceKind::Hard, 1, true},
      {PlaceKind::Hard, 2, false}, {PlaceKind::Easy, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("place 2 kind " + std::to_string(int(c.place2)) + ", laid by player " + std::to_string(c.layer));
    Engine().RemoveAllSprites();
    PlaceKinds.fill(PlaceKind::Keys);
    PlaceKinds[2] = c.place2;
    RemoteBombsLaid = RemoteHintUntil = 0;
    Build(2, GameKinds::Battle);
    BombType[size_t(c.layer)] = 2;
    Hold(c.layer, kBomb);
    Step();
    ReleaseAll();
    // The bomb itself is laid in all cases, so a missing hint cannot come from a missing bomb.
    ASSERT_EQ(BombsOut[size_t(c.layer)], 1);
    EXPECT_EQ(RemoteBombsLaid, c.hint ? 1 : 0);
    EXPECT_EQ(RemoteHintUntil != 0, c.hint);
  }
  PlaceKinds.fill(PlaceKind::Keys);
}

TEST_F(WorldPlayerTest, BattleFlameDeathsCountFragsForTheFlameOwner) {
  struct Case {
    int owner;
    bool touched;
    int frags1, frags2;
  };
  // A frag goes to the owner of the flame, unless the owner is the victim. In the last case an
  // enemy touches player 1 in the same step, and the touch takes precedence: no frag, although a
  // flame of player 2 burns there.
  const Case cases[] = {{2, false, 0, 1}, {1, false, 0, 0}, {2, true, 0, 0}};
  for (const Case& c : cases) {
    Engine().RemoveAllSprites();
    Frags = {};
    Build(2, 2);
    Put(1, 3, 3);
    At(FlameGrid, 3, 3) = 1;
    // Set after Build, which clears the owner grid.
    At(FlameOwnerGrid, 3, 3) = c.owner;
    if (c.touched) Enemy(3, 3);
    Step();
    ASSERT_NE(Player(1).DeathTime, 0);
    EXPECT_EQ(Frags[1], c.frags1);
    EXPECT_EQ(Frags[2], c.frags2);
  }
}

// Losing a life puts powers back to the values carried into the stage: 7 bombs become 2 and flame
// length 8 becomes 3. Bomb type and speed have no carried value here and return to 1. With no life
// left the powers stay as they were.
TEST_F(WorldPlayerTest, StoryDeathCostsALifeAndRestartsOrEndsTheGame) {
  for (int lives : {2, 0}) {
    SCOPED_TRACE(lives);
    Engine().RemoveAllSprites();
    PlayOverlay = PlayOverlays::None;
    PendingScreenMode = ScreenModes::None;
    CarriedMaxBombs[1] = 2;
    CarriedFlameLength[1] = 3;
    Build();
    Lives = lives;
    MaxBombs[1] = 7;
    FlameLength[1] = 8;
    BombType[1] = 2;
    PlayerSpeed[1] = 1.5;
    MaxBombs[2] = 6;  // a partner's collection goes too
    Put(1, 3, 3);
    At(FlameGrid, 3, 3) = 1;
    Step();
    // The flame is taken away once it has killed, so the remaining steps show the course of the
    // death alone.
    At(FlameGrid, 3, 3) = 0;
    ASSERT_NE(Player(1).DeathTime, 0);
    LastWaveError.clear();
    Step(9);  // 144 ms
    EXPECT_FALSE(Player(1).DeadSoundPlayed);
    // The tenth step, 160 ms after the death, is the first at which the sound has been asked for.
    Step(1);
    EXPECT_TRUE(Player(1).DeadSoundPlayed);
    EXPECT_TRUE(Asked("dead"));
    Step(177);  // 3008 ms after the death
    EXPECT_EQ(PendingScreenMode, ScreenModes::None);
    EXPECT_EQ(PlayOverlay, PlayOverlays::None);
    Step(1);
    if (lives > 0) {
      EXPECT_EQ(Lives, lives - 1);
      EXPECT_EQ(PendingScreenMode, ScreenModes::Play);
      EXPECT_EQ(MaxBombs[1], 2);
      EXPECT_EQ(FlameLength[1], 3);
      EXPECT_EQ(BombType[1], 1);
      EXPECT_EQ(PlayerSpeed[1], 1.0);
      EXPECT_EQ(MaxBombs[2], CarriedMaxBombs[2]);
    } else {
      EXPECT_EQ(PlayOverlay, PlayOverlays::GameOver) << "game over";
      EXPECT_EQ(PendingScreenMode, ScreenModes::None);
      EXPECT_EQ(MaxBombs[1], 7);
    }
    // The death is marked as dealt with in both outcomes, game over included.
    EXPECT_EQ(DeathHandled[1], 1);
  }
  PendingScreenMode = ScreenModes::None;
  PlayOverlay = PlayOverlays::None;
}

TEST_F(WorldPlayerTest, BattleRoundEndsWhenAtMostOneIsLeft) {
  num_of_wins = 2;
  RoundsWon = {};
  Build(3, 2);
  Put(1, 3, 3);
  At(FlameGrid, 3, 3) = 1;
  Step();
  At(FlameGrid, 3, 3) = 0;
  // The death of player 1 is dealt with after three seconds, but with players 2 and 3 alive it
  // does not end the round.
  Step(200);  // 3.2 s: two players still alive
  EXPECT_EQ(PendingScreenMode, ScreenModes::None);
  EXPECT_EQ(DeathHandled[1], 1);

  Put(3, 5, 5);
  At(FlameGrid, 5, 5) = 1;
  Step();
  At(FlameGrid, 5, 5) = 0;
  // 187 steps make 2992 ms, just under three seconds; the step after them crosses the limit and
  // settles the round for player 2, the last one alive.
  Step(187);
  EXPECT_EQ(PendingScreenMode, ScreenModes::None);
  Step(1);
  EXPECT_EQ(PendingScreenMode, ScreenModes::Play);
  EXPECT_EQ(RoundsWon[2], 1);
  EXPECT_EQ(PlayOverlay, PlayOverlays::None);

  // The next round won reaches the number of wins: the match is decided.
  PendingScreenMode = ScreenModes::None;
  Engine().RemoveAllSprites();
  Build(3, 2);
  // Player 3 is marked dead directly, without a death of its own to run its course, so the death
  // of player 1 settles this round. RoundsWon keeps its 1 from the round before, as Build does not
  // reset it.
  PlayerAlive[3] = 0;
  Put(1, 3, 3);
  At(FlameGrid, 3, 3) = 1;
  Step();
  At(FlameGrid, 3, 3) = 0;
  Step(200);
  EXPECT_EQ(RoundsWon[2], 2);
  EXPECT_EQ(PlayOverlay, PlayOverlays::BattleResultsUnranked);
  EXPECT_EQ(PendingScreenMode, ScreenModes::Play);
  PendingScreenMode = ScreenModes::None;
  PlayOverlay = PlayOverlays::None;
}

TEST_F(WorldPlayerTest, EntersTheOpenExitAndCountsItsSteps) {
  Build();
  Exit(5, 3);
  ExitState = ExitStates::Open;
  // A full step from 4.95 would end at 5.0125; the player is placed exactly on the exit's column
  // instead.
  Put(1, 4.95, 3);
  Hold(1, kRight);
  Step();
  EXPECT_EQ(Player(1).Col, 5.0);
  // The entering step already leaves the count at 2; from then on it rises by one a step, so three
  // more steps give 5. The right key is still held, yet the player does not move on.
  EXPECT_EQ(ExitSteps[1], 2);
  EXPECT_EQ(Player(1).Picture->Name, "player1_out");
  EXPECT_FALSE(Player(1).Looped);
  Step(3);
  EXPECT_EQ(ExitSteps[1], 5);
  EXPECT_EQ(Player(1).Col, 5.0) << "frozen in the exit";
}

TEST_F(WorldPlayerTest, OverlayHidesAndFreezesPlayers) {
  Build();
  Put(1, 3, 3);
  PlayOverlay = PlayOverlays::QuitConfirm;
  Hold(1, kRight);
  Step();
  EXPECT_FALSE(Player(1).Visible);
  EXPECT_EQ(Player(1).Col, 3.0);
  PlayOverlay = PlayOverlays::None;
  // The key was held all through the overlay, but the hidden step is not made up for: the player
  // moves one normal step from where it stood.
  Step();
  EXPECT_TRUE(Player(1).Visible);
  EXPECT_EQ(Player(1).Col, 3 + kD);
}

}  // namespace
}  // namespace zmx
