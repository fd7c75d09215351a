/*
 * Turns the text form of an arena into an ArenaFile and back, and judges whether the result can be
 * played. The text is a block of key=value lines followed by the field, one character per cell;
 * ReadArenaFile goes through it line by line and stops at the first error. ArenaProblem is a
 * separate step that floods the grid from the start cells with Reach. The table in ExtraNames
 * links reader and writer, and problems are returned as sentences, where an empty string means
 * that there is none.
 */
#include "assets/arena_file.h"

#include <algorithm>
#include <cctype>
#include <deque>

#include "assets/object_codes.h"

namespace zmx {

namespace {

// The name must stay first, because ReadArenaFile looks at keySeen[0] to see whether one was
// given.
constexpr std::string_view kKeys[] = {"name", "world", "extras", "extra_share"};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A whole number from lo to hi, written in plain digits.
std::optional<int> Number(std::string_view s, int lo, int hi) {
  // The limit of four digits keeps v far from overflowing, and a sign fails the digit test. "0100"
  // reads as 100, but "00100" is refused.
  if (s.empty() || s.size() > 4) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

// Line breaks are not among these characters, so a name that passes stays on its one line when
// WriteArenaFile puts it out.
bool NameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' || c == '_' || c == '.' || c == '!' ||
         c == '\'';
}

std::string NameProblem(std::string_view name) {
  if (name.empty()) return "the arena has no name";
  if (name.size() > kMaxArenaNameBytes)
    return "the name is longer than " + std::to_string(kMaxArenaNameBytes) + " characters";
  for (char c : name)
    if (!NameCharacter(c)) return "the name may hold only letters, digits, spaces and - _ . ! '";
  return {};
}

// Turns a list such as "gem, bomb,,gem" into codes: blanks are trimmed, empty words skipped and
// repeats dropped, which leaves two codes here, sorted by value. An empty list is valid and means
// no extras. On an unknown word `error` is set and the codes found so far are dropped.
std::optional<std::vector<int32_t>> ExtrasOf(std::string_view list, std::string& error) {
  std::vector<int32_t> codes;
  if (Lower(Trim(list)) == "all") {
    for (const ExtraName& e : ExtraNames()) codes.push_back(e.code);
    return codes;
  }
  while (true) {
    const size_t comma = list.find(',');
    const std::string_view word = Trim(list.substr(0, comma));
    if (!word.empty()) {
      const auto code = ExtraCodeOfName(word);
      if (!code) {
        error = "unknown extra '" + std::string(word.substr(0, 20)) + "'";
        return std::nullopt;
      }
      if (std::find(codes.begin(), codes.end(), *code) == codes.end()) codes.push_back(*code);
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  std::sort(codes.begin(), codes.end());
  return codes;
}

int CellIndex(int col, int row) { return row * kArenaCols + col; }

// The cells reachable from `from` over cells that `passable` lets through.
std::vector<bool> Reach(const ArenaFile& arena, int from, bool (*passable)(ArenaCell)) {
  // A breadth-first search. `from` must be a real cell index and counts as reached without being
  // put to `passable`; a cell is marked when it is queued, so none is queued twice.
  std::vector<bool> seen(arena.cells.size(), false);
  std::deque<int> queue = {from};
  seen[size_t(from)] = true;
  while (!queue.empty()) {
    const int cell = queue.front();
    queue.pop_front();
    const int col = cell % kArenaCols, row = cell / kArenaCols;
    constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : kSteps) {
      const int c = col + d[0], r = row + d[1];
      // Tested on column and row, because with the index alone a step right from the last column
      // would land on the first cell of the next row.
      if (c < 0 || r < 0 || c >= kArenaCols || r >= kArenaRows) continue;
      const int next = CellIndex(c, r);
      if (seen[size_t(next)] || !passable(arena.cells[size_t(next)])) continue;
      seen[size_t(next)] = true;
      queue.push_back(next);
    }
  }
  return seen;
}

}  // namespace

// Serves reading, writing and the default set of extras alike. A name added here must be in lower
// case, because ExtraCodeOfName lowers only the name it is asked for.
const std::vector<ExtraName>& ExtraNames() {
  static const std::vector<ExtraName> names = {
      {"bomb", ExtraCode::Bomb},         {"flame", ExtraCode::Flame},       {"bombwalk", ExtraCode::BombWalker},
      {"wallwalk", ExtraCode::WallWalker}, {"boots", ExtraCode::Boots},   {"remote", ExtraCode::Remote},
      {"heart", ExtraCode::Heart},       {"firecoat", ExtraCode::FireCoat}, {"surprise", ExtraCode::Surprise},
      {"slow", ExtraCode::Slow},         {"autobomb", ExtraCode::AutoBomb}, {"nobombs", ExtraCode::NoBombs},
      {"shield", ExtraCode::Shield},     {"gatekey", ExtraCode::GateKey},   {"clock", ExtraCode::Clock},
      {"thunder", ExtraCode::Thunder},   {"gem", ExtraCode::Gem},           {"drill", ExtraCode::Drill},
  };
  return names;
}

std::optional<int32_t> ExtraCodeOfName(std::string_view name) {
  const std::string lower = Lower(name);
  for (const ExtraName& e : ExtraNames())
    if (lower == e.name) return e.code;
  return std::nullopt;
}

// Checks the form only; whether the players can move and meet is left to ArenaProblem. Of the keys
// just the name is required: the others keep their starting values when absent, which for the
// extras means all of them.
std::optional<ArenaFile> ReadArenaFile(std::string_view text, std::string& error) {
  if (text.size() > kMaxArenaFileBytes) {
    error = "the file is longer than " + std::to_string(kMaxArenaFileBytes) + " bytes";
    return std::nullopt;
  }
  ArenaFile arena;
  for (const ExtraName& e : ExtraNames()) arena.extras.push_back(e.code);
  arena.starts.fill(-1);
  bool keySeen[std::size(kKeys)] = {};
  int row = 0;
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNumber) + ": " + why;
    return std::nullopt;
  };
  while (!text.empty()) {
    ++lineNumber;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t equals = line.find('=');
    // Keys count only before the first row. Once a row has been read, a line with '=' is judged as
    // part of the field and fails.
    if (row == 0 && equals != std::string_view::npos) {
      const std::string key = Lower(Trim(line.substr(0, equals)));
      const std::string_view value = Trim(line.substr(equals + 1));
      const auto known = std::find(std::begin(kKeys), std::end(kKeys), key);
      if (known == std::end(kKeys)) return fail("unknown key '" + key.substr(0, 20) + "'");
      bool& seen = keySeen[size_t(known - std::begin(kKeys))];
      if (seen) return fail("'" + key + "' is given twice");
      seen = true;
      if (key == "name") {
        if (const std::string why = NameProblem(value); !why.empty()) return fail(why);
        arena.name = std::string(value);
      } else if (key == "world") {
        const auto v = Number(value, 1, 8);
        if (!v) return fail("the world is a number from 1 to 8");
        arena.world = *v;
      } else if (key == "extra_share") {
        const auto v = Number(value, 0, 100);
        if (!v) return fail("the share of bricks with extras is a number from 0 to 100");
        arena.extraShare = *v;
      } else {
        std::string why;
        auto codes = ExtrasOf(value, why);
        if (!codes) return fail(why);
        arena.extras = std::move(*codes);
      }
      continue;
    }
    // A blank line between two rows is not skipped: it goes on to the length test and fails as a
    // row of 0 cells.
    if (line.empty() && (row == 0 || row == kArenaRows)) continue;  // blank lines around the field
    if (row == kArenaRows) return fail("more than " + std::to_string(kArenaRows) + " rows");
    if (line.size() != size_t(kArenaCols))
      return fail("row " + std::to_string(row + 1) + " has " + std::to_string(line.size()) + " cells, not " +
                  std::to_string(kArenaCols));
    for (int col = 0; col < kArenaCols; ++col) {
      const char c = line[size_t(col)];
      const bool edge = row == 0 || col == 0 || row == kArenaRows - 1 || col == kArenaCols - 1;
      ArenaCell& cell = arena.cells[size_t(CellIndex(col, row))];
      switch (c) {
        case '#': cell = ArenaCell::Pillar; break;
        case '+': cell = ArenaCell::Brick; break;
        case '.': cell = ArenaCell::Floor; break;
        case '1': case '2': case '3': case '4': {
          int& start = arena.starts[size_t(c - '1')];
          if (start >= 0) return fail("start cell " + std::string(1, c) + " is there twice");
          start = CellIndex(col, row);
          cell = ArenaCell::Floor;
          break;
        }
        default:
          return fail("row " + std::to_string(row + 1) + " holds '" +
                      (std::isprint(static_cast<unsigned char>(c)) ? std::string(1, c) : std::string("?")) +
                      "': cells are # + . or 1 to 4");
      }
      // A start cell has been stored as Floor by now, so a digit on the edge is refused here as
      // well.
      if (edge && cell != ArenaCell::Pillar)
        return fail("row " + std::to_string(row + 1) + ": the cells along the edge are all pillars (#)");
    }
    ++row;
  }
  // What is missing at the end belongs to no line.
  auto missing = [&](const std::string& why) {
    error = why;
    return std::nullopt;
  };
  if (!keySeen[0]) return missing("the arena has no name (name=...)");
  if (row != kArenaRows)
    return missing("the field has " + std::to_string(row) + " rows, not " + std::to_string(kArenaRows));
  for (int p = 0; p < 4; ++p)
    if (arena.starts[size_t(p)] < 0) return missing("start cell " + std::to_string(p + 1) + " is missing");
  return arena;
}

// The keys are written before the field because ReadArenaFile accepts them only there. With no
// extras the line is a bare "extras=", which reads back as an empty set and not as the default.
std::string WriteArenaFile(const ArenaFile& arena) {
  std::string out = "name=" + arena.name + "\nworld=" + std::to_string(arena.world) + "\nextras=";
  // Only the counts are compared, so this relies on `extras` holding no repeats and no code from
  // outside the table, as is the case after ReadArenaFile.
  if (arena.extras.size() == ExtraNames().size()) {
    out += "all";
  } else {
    bool first = true;
    for (const ExtraName& e : ExtraNames())
      if (std::find(arena.extras.begin(), arena.extras.end(), e.code) != arena.extras.end()) {
        out += (first ? "" : ",") + std::string(e.name);
        first = false;
      }
  }
  out += "\nextra_share=" + std::to_string(arena.extraShare) + "\n";
  for (int row = 0; row < kArenaRows; ++row) {
    for (int col = 0; col < kArenaCols; ++col) {
      const int cell = CellIndex(col, row);
      const auto start = std::find(arena.starts.begin(), arena.starts.end(), cell);
      // Start cells are looked up before the terrain, because in `cells` they are plain floor and
      // the digit would be lost. The digit is the index plus one: a match at starts[2] is written
      // as '3'.
      if (start != arena.starts.end()) out += char('1' + (start - arena.starts.begin()));
      else out += arena.At(col, row) == ArenaCell::Pillar ? '#' : arena.At(col, row) == ArenaCell::Brick ? '+' : '.';
    }
    out += '\n';
  }
  return out;
}

std::string ArenaProblem(const ArenaFile& arena) {
  if (std::string why = NameProblem(arena.name); !why.empty()) return why;
  // Each player lays a first bomb of flame 1 and must get out of its
  // cross over floor alone (no brick has burnt yet): from any cell of a
  // floor area of three cells or more some other cell of it lies off the
  // cross, and from an area of one or two none does.
  for (int p = 0; p < 4; ++p) {
    // All four starts must be set, as they are after a successful ReadArenaFile; a start of -1
    // would index outside the grid. The count below includes the start cell itself.
    const auto reach = Reach(arena, arena.starts[size_t(p)], [](ArenaCell c) { return c == ArenaCell::Floor; });
    if (std::count(reach.begin(), reach.end(), true) < 3)
      return "player " + std::to_string(p + 1) +
             "'s start cell is walled in: it needs two floor cells beside it to get away from its first bomb";
  }
  // Bricks burn, pillars stand: every player must be able to reach the
  // others once the bricks are gone.
  const auto open = Reach(arena, arena.starts[0], [](ArenaCell c) { return c != ArenaCell::Pillar; });
  for (int p = 1; p < 4; ++p)
    if (!open[size_t(arena.starts[size_t(p)])])
      return "pillars part player " + std::to_string(p + 1) + " from player 1 for good";
  return {};
}

// Keeps letters in lower case, digits, '-' and '_', turns a run of spaces into one '_' and drops
// the rest. "My Arena!" gives "my_arena.arena", while "!!!" leaves nothing and becomes
// "arena.arena". Different names can therefore lead to the same file name.
std::string ArenaFileName(std::string_view name) {
  std::string out;
  for (char c : name) {
    const char l = char(std::tolower(static_cast<unsigned char>(c)));
    if ((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9') || l == '-' || l == '_') out += l;
    else if (l == ' ' && !out.empty() && out.back() != '_') out += '_';
    // Each turn adds at most one character, so the length cannot jump over the limit and a test
    // for equality is enough. The ending added below is not counted.
    if (out.size() == kMaxArenaNameBytes) break;
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  if (out.empty()) out = "arena";
  return out + ".arena";
}

}  // namespace zmx
