#pragma once
// Arenas made by players: one small text file each, in the `arenas` folder
// of the game folder.
//
//   name=Four Corners
//   world=3
//   extras=bomb,flame,remote
//   extra_share=40
//   ###################
//   #1.+++++.+.+++++.2#
//   ... 15 lines of 19 cells in all
//
// The `key=value` lines come first, in any order, each at most once; every
// key but `name` may be left out (world 1, every extra, a share of 30).
// Then the field, row by row from the top: `#` a pillar, `+` a brick,
// `.` floor, `1` to `4` the players' start cells (floor), each exactly once.
// The ring of cells along the edge is all pillars. Lines end with LF or
// CR LF; a file is at most kMaxArenaFileBytes long.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zmx {

inline constexpr int kArenaCols = 19;
inline constexpr int kArenaRows = 15;
inline constexpr size_t kMaxArenaFileBytes = 4096;
inline constexpr size_t kMaxArenaNameBytes = 24;
inline constexpr int kDefaultExtraShare = 30;

enum class ArenaCell : uint8_t { Floor, Pillar, Brick };

struct ArenaFile {
  std::string name;
  int world = 1;                        // 1..8: whose pictures draw it
  int extraShare = kDefaultExtraShare;  // percent of the bricks that hide an extra
  std::vector<int32_t> extras;          // the extra codes bricks may hide, in code order
  std::array<ArenaCell, kArenaCols * kArenaRows> cells{};
  std::array<int, 4> starts{};  // the cell (row * kArenaCols + col) of players 1..4

  ArenaCell At(int col, int row) const { return cells[size_t(row * kArenaCols + col)]; }
  bool operator==(const ArenaFile&) const = default;
};

// The extras by the names arena files and the rules use, in code order.
struct ExtraName {
  const char* name;
  int32_t code;
};
const std::vector<ExtraName>& ExtraNames();
// The code of an extra's name (any case), or nothing.
std::optional<int32_t> ExtraCodeOfName(std::string_view name);

// Reads an arena file. On failure returns nothing and says why in `error`
// ("line 7: row 3 has 18 cells, not 19").
std::optional<ArenaFile> ReadArenaFile(std::string_view text, std::string& error);
// The file's text, as ReadArenaFile reads it back.
std::string WriteArenaFile(const ArenaFile& arena);

// Why the arena cannot be played, or empty when it can: a name that is
// missing or too long, a start cell walled in (its player could not get
// out of the first bomb's flame), or players that pillars part for good.
std::string ArenaProblem(const ArenaFile& arena);

// The file name an arena of this name is kept under in the arenas folder:
// lower-case letters, digits, '-' and '_' only, so that it never leaves
// that folder, then ".arena".
std::string ArenaFileName(std::string_view name);

}  // namespace zmx
