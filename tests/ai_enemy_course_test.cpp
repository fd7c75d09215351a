// Where an enemy will walk, as a computer player reckons it, on small
// hand-drawn fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/enemy_course.h"
#include "ai/field_view.h"

namespace zmx::ai {
namespace {

// '#' solid, '+' brick, '.' open, 'e' an enemy walking right at 0.04 cells
// a pass (417 ms a cell); solid everywhere else.
FieldView Field(const std::vector<std::string>& rows) {
  FieldView v;
  v.gameKind = GameKinds::Story;
  v.ground.fill(Ground::Solid);
  for (int r = 0; r < int(rows.size()); ++r)
    for (int c = 0; c < int(rows[size_t(r)].size()); ++c) {
      const char ch = rows[size_t(r)][size_t(c)];
      v.ground[size_t(CellOf(c, r))] = ch == '#' ? Ground::Solid : ch == '+' ? Ground::Brick : Ground::Open;
      if (ch == 'e') v.enemies.push_back({double(c), double(r), false, 1, 0, 0.04, false});
    }
  return v;
}

CellSet Cells(std::initializer_list<std::pair<int, int>> cells) {
  CellSet s;
  for (auto [c, r] : cells) s.set(size_t(CellOf(c, r)));
  return s;
}

// Down a corridor: in the cell three ahead from about 1.0 s to 1.5 s
// (half a cell either side of 1.25 s), nowhere near it before.
TEST(AiEnemyCourse, StraightOnAlongACorridor) {
  const FieldView v = Field({"#########", "#e......#", "#########"});
  const CellSet third = Cells({{4, 1}});
  struct Case {
    int32_t from, to;
    double chance;
  };
  for (const Case c : {Case{0, 900, 0.0}, Case{1100, 1200, 1.0}, Case{1400, 1700, 1.0}, Case{1800, 2000, 0.0}})
    EXPECT_DOUBLE_EQ(EnemyChanceIn(v, v.enemies[0], third, c.from, c.to), c.chance) << c.from;
}

// A bomb about to be laid ahead turns it back: it is found behind its
// start later, and never beyond the bomb.
TEST(AiEnemyCourse, TurnsBackAtABombInADeadEndCorridor) {
  const FieldView v = Field({"#########", "#..e....#", "#########"});
  const int bomb = CellOf(5, 1);
  EXPECT_DOUBLE_EQ(EnemyChanceIn(v, v.enemies[0], Cells({{6, 1}, {7, 1}}), 0, 4000, bomb), 0.0);
  EXPECT_DOUBLE_EQ(EnemyChanceIn(v, v.enemies[0], Cells({{1, 1}}), 1500, 3000, bomb), 1.0);
  // Without the bomb it walks on past that cell.
  EXPECT_DOUBLE_EQ(EnemyChanceIn(v, v.enemies[0], Cells({{6, 1}}), 0, 1500), 1.0);
}

// Blocked ahead with ways open up and down: one turn in five takes it up,
// one down, and three back (right is blocked, left is back). It is at the
// wall at 834 ms and one cell on at 1251 ms.
TEST(AiEnemyCourse, TurnsAtAWallAsItsDrawGoes) {
  const FieldView v = Field({"#####", "###.#", "#e..#", "###.#", "###.#", "#####"});
  const CellSet up = Cells({{3, 1}}), down = Cells({{3, 3}}), back = Cells({{2, 2}});
  EXPECT_NEAR(EnemyChanceIn(v, v.enemies[0], up, 0, 1500), 0.2, 1e-9);
  EXPECT_NEAR(EnemyChanceIn(v, v.enemies[0], down, 0, 1500), 0.2, 1e-9);
  EXPECT_NEAR(EnemyChanceIn(v, v.enemies[0], back, 1100, 1500), 0.6, 1e-9);
  // Later: down to the dead end and back up through the crossing, or back
  // to the far wall and again up at the crossing (one in five).
  EXPECT_NEAR(EnemyChanceIn(v, v.enemies[0], up, 0, 3000), 0.2 + 0.2 + 0.6 * 0.2, 1e-9);
  // Its start is counted when it comes back to it.
  EXPECT_NEAR(EnemyChanceIn(v, v.enemies[0], Cells({{1, 2}}), 1500, 1800), 0.6, 1e-9);

  CellSet likely;
  AddLikelyCells(v, v.enemies[0], 1500, 0.5, likely);
  EXPECT_TRUE(likely[size_t(CellOf(2, 2))]);
  EXPECT_TRUE(likely[size_t(CellOf(3, 2))]);
  EXPECT_FALSE(likely[size_t(CellOf(3, 1))]);
  CellSet possible;
  AddLikelyCells(v, v.enemies[0], 1500, 0.1, possible);
  EXPECT_TRUE(possible[size_t(CellOf(3, 1))]);
  EXPECT_TRUE(possible[size_t(CellOf(3, 4))]);
}

// A halted enemy sets off any open way; one that flies passes bricks.
TEST(AiEnemyCourse, HaltedAndFlyingEnemies) {
  FieldView v = Field({"#######", "#.e+..#", "#######"});
  v.enemies[0].dirX = 0;
  EXPECT_NEAR(EnemyChanceIn(v, v.enemies[0], Cells({{1, 1}}), 0, 1000), 1.0, 1e-9);  // the only open way
  v.enemies[0].dirX = 1;
  EXPECT_DOUBLE_EQ(EnemyChanceIn(v, v.enemies[0], Cells({{4, 1}}), 0, 2000), 0.0);
  v.enemies[0].overBricks = true;
  EXPECT_DOUBLE_EQ(EnemyChanceIn(v, v.enemies[0], Cells({{4, 1}}), 0, 2000), 1.0);
}

}  // namespace
}  // namespace zmx::ai
