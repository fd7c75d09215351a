// Arena files made by players: read, written back, checked for arenas that
// cannot be played, and named safely in their folder.
#include <gtest/gtest.h>

#include "assets/arena_file.h"
#include "assets/object_codes.h"

namespace zmx {
namespace {

// Pillars on every second cell, a brick ring, the starts in the corners.
constexpr const char* kField =
    "###################\n"
    "#1.++++++.++++++.2#\n"
    "#.#+#+#+#.#+#+#+#.#\n"
    "#+++++++++++++++++#\n"
    "#+#+#+#+#+#+#+#+#+#\n"
    "#+++++++++++++++++#\n"
    "#+#+#+#+#+#+#+#+#+#\n"
    "#.......+++.......#\n"
    "#+#+#+#+#+#+#+#+#+#\n"
    "#+++++++++++++++++#\n"
    "#+#+#+#+#+#+#+#+#+#\n"
    "#+++++++++++++++++#\n"
    "#.#+#+#+#.#+#+#+#.#\n"
    "#3.++++++.++++++.4#\n"
    "###################\n";

std::string Arena(const std::string& keys, std::string field = kField) { return keys + field; }

// The field with one cell changed (row and column from 0).
std::string WithCell(int row, int col, char c) {
  // A row is 19 cells and a newline, 20 characters in all: row 3, column 5 is character 65.
  std::string f = kField;
  f[size_t(row * 20 + col)] = c;
  return f;
}

TEST(ArenaFile, AFileIsReadAndWrittenBackAsItWas) {
  std::string error;
  // One line ends in CR LF, and the extras vary in case, spacing and order; the reader has to
  // accept all of it.
  const auto arena = ReadArenaFile(Arena("name=Four Corners\r\nworld=3\nextras=flame, BOMB,remote\nextra_share=40\n"), error);
  ASSERT_TRUE(arena) << error;
  EXPECT_EQ(arena->name, "Four Corners");
  EXPECT_EQ(arena->world, 3);
  EXPECT_EQ(arena->extraShare, 40);
  // The file names flame first, yet bomb leads here: the order in the file is not kept.
  EXPECT_EQ(arena->extras, (std::vector<int32_t>{ExtraCode::Bomb, ExtraCode::Flame, ExtraCode::Remote}));
  EXPECT_EQ(arena->At(0, 0), ArenaCell::Pillar);
  EXPECT_EQ(arena->At(3, 1), ArenaCell::Brick);
  EXPECT_EQ(arena->At(1, 1), ArenaCell::Floor);
  // Starts are cell numbers in a grid 19 wide, without the newline the text has: player 2 at row
  // 1, column 17 is 36.
  EXPECT_EQ(arena->starts, (std::array<int, 4>{1 * 19 + 1, 1 * 19 + 17, 13 * 19 + 1, 13 * 19 + 17}));
  EXPECT_EQ(ArenaProblem(*arena), "");
  const std::string written = WriteArenaFile(*arena);
  // The keys are written in one fixed form, lower case with plain newlines, so they differ from
  // the text that was read, while the field is the same character for character.
  EXPECT_EQ(written, "name=Four Corners\nworld=3\nextras=bomb,flame,remote\nextra_share=40\n" + std::string(kField));
  const auto back = ReadArenaFile(written, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, *arena);
}

TEST(ArenaFile, LeftOutKeysTakeTheirDefaults) {
  std::string error;
  const auto arena = ReadArenaFile(Arena("name=Plain\n"), error);
  ASSERT_TRUE(arena) << error;
  EXPECT_EQ(arena->world, 1);
  EXPECT_EQ(arena->extraShare, kDefaultExtraShare);
  EXPECT_EQ(arena->extras.size(), ExtraNames().size()) << "every extra";
  // A full set is written as the word all, not name by name.
  EXPECT_NE(WriteArenaFile(*arena).find("extras=all\n"), std::string::npos);
}

TEST(ArenaFile, AMalformedFileIsRefusedSayingWhere) {
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {Arena(""), "the arena has no name (name=...)"},
      {Arena("name=\n"), "line 1: the arena has no name"},
      {Arena("name=" + std::string(25, 'x') + "\n"), "line 1: the name is longer than 24 characters"},
      {Arena("name=../../etc\n"), "line 1: the name may hold only letters, digits, spaces and - _ . ! '"},
      {Arena("name=A\nname=B\n"), "line 2: 'name' is given twice"},
      {Arena("name=A\ncolour=red\n"), "line 2: unknown key 'colour'"},
      {Arena("name=A\nworld=9\n"), "line 2: the world is a number from 1 to 8"},
      {Arena("name=A\nworld=-1\n"), "line 2: the world is a number from 1 to 8"},
      {Arena("name=A\nextra_share=101\n"), "line 2: the share of bricks with extras is a number from 0 to 100"},
      {Arena("name=A\nextras=bomb,rocket\n"), "line 2: unknown extra 'rocket'"},
      {Arena("name=A\n", WithCell(3, 5, 'x')), "line 5: row 4 holds 'x': cells are # + . or 1 to 4"},
      {Arena("name=A\n", WithCell(0, 5, '.')), "line 2: row 1: the cells along the edge are all pillars (#)"},
      {Arena("name=A\n", WithCell(7, 9, '2')), "line 9: start cell 2 is there twice"},
      {Arena("name=A\n", WithCell(13, 1, '.')), "start cell 3 is missing"},
      {Arena("name=A\n", std::string(kField).substr(0, 20 * 14)), "the field has 14 rows, not 15"},
      {Arena("name=A\n", std::string(kField) + "###################\n"), "line 17: more than 15 rows"},
      {Arena("name=A\n", std::string(kField).erase(25, 1)), "line 3: row 2 has 18 cells, not 19"},
      {Arena("name=A\n" + std::string(kMaxArenaFileBytes, ' ')), "the file is longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadArenaFile(c.text, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

// These files are well formed, so ReadArenaFile accepts them; ArenaProblem is the separate check
// of whether the layout can be played.
TEST(ArenaFile, ArenasThatCannotBePlayedSayWhy) {
  struct Case {
    // Row, column and new character, counted from 0 and applied to kField; an empty list leaves
    // the field as it is.
    std::vector<std::tuple<int, int, char>> changes;
    const char* problem;
  };
  // In kField player 1 has floor to the right and below. The last case cuts off both bottom
  // players, and the text names the first of them.
  const Case cases[] = {
      // Player 1 alone between pillars and bricks.
      {{{1, 2, '+'}, {2, 1, '+'}}, "player 1's start cell is walled in: it needs two floor cells beside it to get away from its first bomb"},
      // One floor cell beside it is still inside the flame of a bomb on either.
      {{{2, 1, '+'}}, "player 1's start cell is walled in: it needs two floor cells beside it to get away from its first bomb"},
      // Two in line are enough: the bomb goes on the start, the player two cells on.
      {{{2, 1, '+'}, {1, 3, '.'}}, ""},
      // So is the corner: the bomb beside the start, the player round the corner.
      {{}, ""},
      // A wall of pillars across the middle row parts the bottom players.
      {{{7, 1, '#'}, {7, 2, '#'}, {7, 3, '#'}, {7, 4, '#'}, {7, 5, '#'}, {7, 6, '#'}, {7, 7, '#'}, {7, 8, '#'},
        {7, 9, '#'}, {7, 10, '#'}, {7, 11, '#'}, {7, 12, '#'}, {7, 13, '#'}, {7, 14, '#'}, {7, 15, '#'},
        {7, 16, '#'}, {7, 17, '#'}},
       "pillars part player 3 from player 1 for good"},
  };
  for (const Case& c : cases) {
    std::string field = kField;
    for (const auto& [row, col, cell] : c.changes) field[size_t(row * 20 + col)] = cell;
    std::string error;
    const auto arena = ReadArenaFile(Arena("name=Test\n", field), error);
    ASSERT_TRUE(arena) << error;
    EXPECT_EQ(ArenaProblem(*arena), c.problem);
  }
}

// Letters become lower case, a run of spaces becomes one underscore, and dots and slashes are
// dropped. Spaces at the ends go too, and the name is cut to 24 characters before the ending is
// added. When nothing is left, as with two dots, the name is arena.
TEST(ArenaFile, FileNamesNeverLeaveTheArenasFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"Four Corners", "four_corners.arena"},
      {"../../etc/passwd", "etcpasswd.arena"},
      {"..", "arena.arena"},
      {"", "arena.arena"},
      {"A  B_C-d", "a_b_c-d.arena"},
      {"  Lead and trail  ", "lead_and_trail.arena"},
      {"0123456789012345678901234567", "012345678901234567890123.arena"},
  };
  for (const auto& [name, file] : cases) EXPECT_EQ(ArenaFileName(name), file) << name;
}

}  // namespace
}  // namespace zmx
