/*
 * Keeps the latest views of the field and turns them into text once a player has burnt or the
 * clock has run out. Keep is called once a pass and drops the oldest view when the store is full;
 * Tell and TellClockOut only read what is there. Tell works backwards to find the bomb behind a
 * death, then forwards from the pass where that bomb first shows. The history has to be cleared
 * between rounds, or the views of two arenas would mix in one story.
 */
#include "death_trace.h"

#include <cstdlib>
#include <sstream>

namespace zmx::arena {

namespace {

// At 16.6875 ms a pass, 330 passes hold about 5.5 seconds.
constexpr size_t kKeptPasses = 330;

// Each view holds its own copies of the bombs, so a bomb is followed from pass to pass by its
// values. The laying time tells apart two bombs laid by one owner in the same cell one after the
// other.
bool SameBomb(const ai::BombView& a, const ai::BombView& b) {
  return a.col == b.col && a.row == b.row && a.laidAt == b.laidAt && a.owner == b.owner;
}

// Only the distance along the row or column counts, not the ground in between. A bomb at 5,3 with
// blast 2 covers 7,3 but neither 8,3 nor 6,4.
bool Covers(const ai::BombView& b, int cell) {
  const int c = ai::ColOf(cell), r = ai::RowOf(cell);
  return (c == b.col && std::abs(r - b.row) <= b.blast) || (r == b.row && std::abs(c - b.col) <= b.blast);
}

std::string Picture(const ai::FieldView& v) {
  std::string out;
  for (int r = 0; r < ai::kRows; ++r) {
    for (int c = 0; c < ai::kCols; ++c) {
      const int cell = ai::CellOf(c, r);
      char ch = '.';
      switch (v.ground[size_t(cell)]) {
        case ai::Ground::Solid: ch = '#'; break;
        case ai::Ground::Brick: ch = v.bricksOpenAt[size_t(cell)] ? '%' : '+'; break;
        case ai::Ground::Bomb: ch = 'o'; break;
        default: break;
      }
      // Later marks overwrite earlier ones: a flame hides the ground, a bomb hides the flame, and
      // a living player hides them all. Bombs show their owner as a letter, 1 as a and 3 as c;
      // players show as digits.
      if (v.flameEnd[size_t(cell)] != 0) ch = '*';
      for (const ai::BombView& b : v.bombs)
        if (ai::CellOf(b.col, b.row) == cell) ch = char('a' + b.owner - 1);
      for (int p = 1; p <= 4; ++p) {
        const ai::SeatView& s = v.seats[size_t(p)];
        if (s.present && s.alive && ai::StandingCell(s.col, s.row) == cell) ch = char('0' + p);
      }
      out += ch;
    }
    out += '\n';
  }
  return out;
}

}  // namespace

void DeathTrace::Keep(const ai::FieldView& view) {
  history_.push_back(view);
  if (history_.size() > kKeptPasses) history_.pop_front();
}

std::string DeathTrace::Tell(int cell, int owner) const {
  std::ostringstream out;
  // The latest own bomb whose cross covers the cell.
  const ai::BombView* fatal = nullptr;
  // Runs from the newest pass back and stops at the first one with a match, so a bomb already gone
  // from the last views is still found. The pointer leads into the history, which must not change
  // while it is used.
  for (auto it = history_.rbegin(); it != history_.rend() && !fatal; ++it)
    for (const ai::BombView& b : it->bombs)
      if (b.owner == owner && Covers(b, cell) && (!fatal || b.laidAt - fatal->laidAt > 0)) fatal = &b;
  if (!fatal) return "  (no bomb of that owner in the kept passes covers the cell)\n";
  size_t laid = 0;
  // Finds the first pass that shows the bomb. If it was laid before the oldest kept view, this is
  // pass 0, and the times below count from there and not from the laying.
  for (size_t i = 0; i < history_.size(); ++i) {
    bool has = false;
    for (const ai::BombView& b : history_[i].bombs) has = has || SameBomb(b, *fatal);
    if (has) {
      laid = i;
      break;
    }
  }
  const ai::FieldView& at = history_[laid];
  const ai::FieldView& last = history_.back();
  out << "  bomb at " << fatal->col << ',' << fatal->row << " blast " << fatal->blast
      << (fatal->remote ? " remote" : "") << ", first seen " << int32_t(last.now - at.now) << " ms before death, "
      << at.timeLeft << " s left; died at " << ai::ColOf(cell) << ',' << ai::RowOf(cell) << '\n';
  for (const ai::BombView& b : at.bombs)
    out << "   bomb " << b.col << ',' << b.row << " of " << b.owner << " age " << int32_t(at.now - b.laidAt)
        << " blast " << b.blast << (b.remote ? " remote" : "") << '\n';
  for (int p = 1; p <= 4; ++p) {
    const ai::SeatView& s = at.seats[size_t(p)];
    if (!s.present) continue;
    out << "   player " << p << " at " << s.col << ',' << s.row << " speed " << s.speed << " flame " << s.flame
        << " bombs " << s.bombsOut << '/' << s.maxBombs << (s.remote ? " remote" : "") << '\n';
  }
  out << Picture(at);
  // The walk of each player from then on, cell by cell, with the time.
  for (int p = 1; p <= 4; ++p) {
    if (!at.seats[size_t(p)].present) continue;
    out << "   walk " << p << ':';
    int lastCell = -1;
    for (size_t i = laid; i < history_.size(); ++i) {
      const ai::SeatView& s = history_[i].seats[size_t(p)];
      // The walk ends with the player's death. A cell is written only when it differs from the one
      // before, with the milliseconds since the bomb was first seen: entered at 12500 after a
      // start at 12000, it reads @500.
      if (!s.alive) break;
      const int c = ai::StandingCell(s.col, s.row);
      if (c == lastCell) continue;
      lastCell = c;
      out << ' ' << ai::ColOf(c) << ',' << ai::RowOf(c) << '@' << int32_t(history_[i].now - at.now);
    }
    out << '\n';
  }
  // Bombs laid after it, and the flames seen at the death's cell.
  for (size_t i = laid + 1; i < history_.size(); ++i)
    for (const ai::BombView& b : history_[i].bombs) {
      bool old = false;
      // Comparing with the pass just before reports a bomb once, when it first appears. The bombs
      // of the starting pass are listed above already, so the loop begins one later.
      for (const ai::BombView& o : history_[i - 1].bombs) old = old || SameBomb(o, b);
      if (!old)
        out << "   later bomb " << b.col << ',' << b.row << " of " << b.owner << " at +" << int32_t(history_[i].now - at.now)
            << " blast " << b.blast << '\n';
    }
  // PlayArena keeps its views before the step, so a flame that reached the cell only in the fatal
  // step is not in them and this line is then left out.
  for (size_t i = laid; i < history_.size(); ++i)
    if (history_[i].flameEnd[size_t(cell)] != 0) {
      out << "   the cell burns from +" << int32_t(history_[i].now - at.now) << '\n';
      break;
    }
  return out.str();
}

std::string DeathTrace::TellClockOut() const {
  if (history_.empty()) return {};
  const ai::FieldView& v = history_.back();
  int bricks = 0;
  for (ai::Ground g : v.ground) bricks += g == ai::Ground::Brick;
  std::ostringstream out;
  out << "  bricks left " << bricks << '\n';
  for (int p = 1; p <= 4; ++p) {
    const ai::SeatView& s = v.seats[size_t(p)];
    if (!s.present) continue;
    out << "   player " << p << " at " << s.col << ',' << s.row << " flame " << s.flame << " bombs " << s.maxBombs
        << (s.remote ? " remote" : "") << (s.alive ? "" : " dead") << '\n';
  }
  // Where each lived over the last five seconds: how often it changed
  // cell, and the cells in turn, each with the pass it was entered on and a
  // "b" while a bomb of the player's lies (a player stepping to and fro
  // between two cells shows there).
  for (int p = 1; p <= 4; ++p) {
    if (!v.seats[size_t(p)].present) continue;
    // No cell is -1, so the starting cell is listed and counted too: a player who never moved
    // shows 1.
    int lastCell = -1, moves = 0;
    std::ostringstream cells;
    for (size_t i = 0; i < history_.size(); ++i) {
      const ai::SeatView& s = history_[i].seats[size_t(p)];
      const int c = ai::StandingCell(s.col, s.row);
      if (c != lastCell) {
        ++moves;
        // The number after @ is the index of the pass from the oldest kept view, not a time as in
        // Tell.
        cells << ' ' << ai::ColOf(c) << ',' << ai::RowOf(c) << '@' << i << (s.bombsOut ? "b" : "");
      }
      lastCell = c;
    }
    out << "   player " << p << " changed cell " << moves << " times in the last " << history_.size() << " passes\n";
    out << "    cells:" << cells.str() << '\n';
  }
  out << Picture(v);
  return out.str();
}

}  // namespace zmx::arena
