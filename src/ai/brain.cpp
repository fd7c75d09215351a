#include "ai/brain.h"

#include <algorithm>
#include <cmath>

#include "ai/enemy_course.h"
#include "app/game_state.h"
#include "assets/object_codes.h"

namespace zmx::ai {

namespace {

constexpr int kDc[4] = {0, 0, -1, 1};
constexpr int kDr[4] = {-1, 1, 0, 0};

// Cells walked per pass at a speed (as the player's own step sizes).
double StepSize(double speed) { return speed == 1.0 ? 0.0625 : speed == 1.5 ? 0.08333333 : 0.03125; }

bool Later(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)) > 0; }

// What a bomb that leaves a rival no way out is worth.
constexpr int kTrapWorth = 40;
// How long a rival is taken to need before it notices a new bomb.
constexpr int32_t kReactionMs = 250;
// In the last minute of a duel a hard player counts on a slower rival: a
// rival that has lived so long against it is no quicker than this. (With
// the slower reckoning from the start of the chase, the hard player laid
// more bombs close to a slow rival and died more often by its answers; in
// the last minute it ends rounds that would run out the clock.)
constexpr int32_t kLateReactionMs = 600;
constexpr int kLateReactionSeconds = 60;
// So few bricks are left that breaking them is no plan any more.
constexpr int kFewBricks = 12;
// Cells a hunter looks at closely for a trap: this many steps away at most.
constexpr int kTrapLookSteps = 5;
// With less than this on the clock (s) a hunter on the run from fire lays
// another bomb that shuts a rival in; earlier that risk does not pay.
constexpr int kLateChaseSeconds = 150;
// The way out of such a bomb keeps this much further from flames in time,
// and every rival within reach is taken to answer with a bomb of its own.
constexpr int32_t kOnTheRunMarginMs = 150;
// A rival this many steps from where it stands may answer a new bomb with
// one of its own that a flame sets off soon after; when that takes the new
// bomb with it at least kEarlyAnswerMs before its fuse, its way out must
// hold then too.
constexpr int kAnswerSteps = 2;
constexpr int32_t kEarlyAnswerMs = 100;
// Enemies are read as far ahead as this in a story game: every cell one
// may walk into within it is kept off from the moment it could be there.
constexpr int32_t kEnemyLookMs = 1000;
// With less than this on a story stage's clock (s), the enemies are
// hunted where they will be, lest the clock run out: bombs go where an
// enemy is likely to walk into the flames, and the hunter walks towards
// them. (Hunting so from the start, or once the bricks were nearly gone,
// cleared stages far sooner but lost more lives: the hunters stood closer
// to the enemies. From 230 s or 260 s on, a lone partner lost more too.)
constexpr int kHurrySeconds = 200;
// What standing next to an enemy's cell but one is worth then (less
// further off), drawing the hunter on when no bomb spot is in reach.
constexpr double kHurryPull = 6;
// A bomb sure to catch an enemy is worth this (less as it is less sure).
constexpr int kEnemyHitWorth = 16;
// The way out of a new bomb keeps off the cells an enemy walks into with
// at least this chance before the flames are out.
constexpr double kLikelyEnemy = 0.2;
// An enemy that may be in the player's cell this soon is fled from.
constexpr int32_t kEnemyThreatMs = 450;

// The timed bomb the player of `seat` (place `owner`) would lay on `cell` now.
BombView FreshBomb(const SeatView& seat, int owner, int cell, int32_t now) {
  BombView bomb;
  bomb.col = ColOf(cell);
  bomb.row = RowOf(cell);
  bomb.owner = owner;
  bomb.blast = seat.flame;
  bomb.laidAt = now;
  bomb.piercing = seat.piercing;
  return bomb;
}

int Manhattan(int a, int b) { return std::abs(ColOf(a) - ColOf(b)) + std::abs(RowOf(a) - RowOf(b)); }

// How many cells (up to kRoomCap) the walker can walk to without stopping,
// passing no fire, and then stand on for good: its room to flee to.
constexpr int kRoomCap = 12;
int FleeRoom(const FieldView& view, const DangerMap& fire, const Walker& w) {
  const Reach reach = ReachFrom(view, fire, w, CellSet{});
  int room = 0;
  for (int cell = 0; cell < kCells && room < kRoomCap; ++cell) {
    const int d = reach.dist[size_t(cell)];
    if (d < 0) continue;
    const int32_t arrival = w.startDelay + d * w.stepMs;
    if (!Harms(fire, w, cell, arrival - w.stepMs / 2, kForever)) ++room;
  }
  return room;
}

// A walker that sees a new bomb only after a reaction time.
Walker Slowed(Walker w, int32_t reactionMs = kReactionMs) {
  w.startDelay += reactionMs;
  w.aheadDelay += reactionMs;
  w.crossAt += reactionMs;
  return w;
}

int32_t ExtraWorth(int32_t code, int gameKind) {
  if (code == 0 || UnwantedExtra(code, gameKind)) return 0;
  return gameKind == GameKinds::Battle ? 14 : 6;
}

// Once a battle round's clock shows less than 260 s the rivals are hunted
// harder, and an answering bomb is feared only from close by: a round
// should not run out its clock. (Below 200 s the chase began too late;
// from the very start it cost the hard player its caution while the
// arena was still full of bricks.)
// Once the bricks are (nearly) all gone there is nothing left to do but
// hunt, whatever the clock shows.
bool FewBricks(const FieldView& view) {
  int bricks = 0;
  for (Ground g : view.ground) bricks += g == Ground::Brick;
  return bricks <= kFewBricks;
}

bool Pressing(const FieldView& view) {
  if (view.gameKind != GameKinds::Battle) return false;
  return view.timeLeft < 260 || FewBricks(view);
}

// Taking any extra ends the timed one in hand: a shield in any game, and
// in a battle a fire coat too. With an extra in sight the player takes no
// shelter in them, lest it walk over the extra in a bomb's cross (and be
// burnt there, its cover gone).
void TrustCoverOnlyWithoutExtras(const FieldView& view, const SeatView& me, Walker& w) {
  const bool coverEndsOnExtra = me.shielded || (me.fireproof && view.gameKind == GameKinds::Battle);
  if (!coverEndsOnExtra || w.unharmedFor <= 0) return;
  for (int32_t code : view.extra)
    if (code != 0) {
      w.unharmedFor = 0;
      return;
    }
}

// Wall or bomb walking about to end is no way to plan by: a way out
// through a brick or past a bomb that closes before the walker is through
// leaves it shut in its own bomb's cross. Inside a brick it keeps the
// walking, to get out.
constexpr int32_t kWalkThroughEndingMs = 1000;
void PlanWithoutWalkingThatEnds(const FieldView& view, const SeatView& me, Walker& w) {
  if (me.walkThroughFor >= kWalkThroughEndingMs || view.ground[size_t(w.cell)] == Ground::Brick) return;
  w.wallWalk = w.bombWalk = false;
}

}  // namespace

bool UnwantedExtra(int32_t code, int gameKind) {
  switch (code) {
    case ExtraCode::Slow:
    case ExtraCode::AutoBomb:
    case ExtraCode::NoBombs:
      return true;
    case ExtraCode::Surprise:  // may be one of the above
      return gameKind == GameKinds::Battle;
    default: return false;
  }
}

CellSet RivalReach(const FieldView& view, int self) {
  CellSet near;
  if (view.gameKind != GameKinds::Battle) return near;
  for (int p = 1; p <= 4; ++p) {
    const SeatView& s = view.seats[size_t(p)];
    if (p == self || !s.present || !s.alive) continue;
    const int at = StandingCell(s.col, s.row);
    near.set(size_t(at));
    for (int k = 0; k < 4; ++k) {
      const int c = ColOf(at) + kDc[k], r = RowOf(at) + kDr[k];
      if (OnField(c, r)) near.set(size_t(CellOf(c, r)));
    }
  }
  return near;
}

CellSet EnemyReach(const FieldView& view, int radius) {
  CellSet near;
  for (const EnemyView& e : view.enemies) {
    const int cell = StandingCell(e.col, e.row);
    const int c0 = ColOf(cell), r0 = RowOf(cell);
    for (int dc = -radius; dc <= radius; ++dc)
      for (int dr = -radius; dr <= radius; ++dr)
        if (std::abs(dc) + std::abs(dr) <= radius && OnField(c0 + dc, r0 + dr))
          near.set(size_t(CellOf(c0 + dc, r0 + dr)));
    for (int k = 1; k <= radius + 1; ++k) {
      const int c = c0 + e.dirX * k, r = r0 + e.dirY * k;
      if (!OnField(c, r) || view.ground[size_t(CellOf(c, r))] == Ground::Solid) break;
      near.set(size_t(CellOf(c, r)));
    }
  }
  return near;
}

Brain::Brain(int place, SkillLevel level, uint64_t seed)
    : place_(place), level_(level), skill_(SkillOf(level)), random_(seed) {}

void Brain::Forget() {
  path_.clear();
  seen_.clear();
  waiting_ = false;
  decided_ = false;
  bombsNoticed_ = 0;
  pressBomb_ = pressDetonate_ = false;
  stuckPasses_ = 0;
  lastCol_ = lastRow_ = -1;
  goal_ = -1;
}

Controls Brain::Pass(const FieldView& view) {
  const SeatView& me = view.seats[size_t(place_)];
  if (!me.present || !me.alive || me.inExit) {
    Forget();
    return {};
  }
  // A new bomb comes to notice after the skill's reaction time.
  size_t noticed = 0;
  for (const BombView& b : view.bombs)
    if (b.owner == place_ || !Later(b.laidAt + skill_.noticeMs, view.now)) ++noticed;
  const bool newBomb = noticed > bombsNoticed_;
  bombsNoticed_ = noticed;

  // Walking against a wall: decide anew.
  const bool stuck = stuckPasses_ >= 4;
  const bool idle = path_.empty() && !waiting_ && !Later(lastDecision_ + 2 * kStepMs, view.now);
  if (!decided_ || stuck || newBomb || idle || !Later(nextDecision_, view.now)) Decide(view);
  Controls out = Steer(view);
  out.bomb = pressBomb_;
  out.detonate = pressDetonate_;
  pressBomb_ = pressDetonate_ = false;
  return out;
}

void Brain::Decide(const FieldView& view) {
  decided_ = true;
  lastDecision_ = view.now;
  nextDecision_ = view.now + skill_.thinkMs;
  stuckPasses_ = 0;
  waiting_ = false;
  path_.clear();
  const SeatView& me = view.seats[size_t(place_)];

  seen_.clear();
  for (const BombView& b : view.bombs)
    if (b.owner == place_ || !Later(b.laidAt + skill_.noticeMs, view.now)) seen_.push_back(b);
  DangerOptions options{place_, skill_.readsChains, skill_.horizonMs};
  options.ownRemoteMs = skill_.remoteWaitMs;
  danger_ = ReadDanger(view, seen_, options);
  Walker w = SeatWalker(me, skill_.marginMs);
  // In a story game; in a battle the enemies of an arena stay kept one cell
  // off (reading them ahead there made hard players slower to end rounds
  // and burn themselves more often).
  enemyAt_.fill(kForever);
  if (!view.enemies.empty() && view.gameKind != GameKinds::Battle) {
    enemyAt_ = EnemyArrivals(view, kEnemyLookMs);
    w.enemies = &enemyAt_;
    w.enemiesUntil = kEnemyLookMs;
    w.enemyStandMs = kEnemyThreatMs;
  }
  if (skill_.laysTraps) {
    TrustCoverOnlyWithoutExtras(view, me, w);
    PlanWithoutWalkingThatEnds(view, me, w);
  }
  lastCell_ = w.cell;

  // Enemies: kept off their cells, the cells next to them and those ahead.
  CellSet avoid = EnemyReach(view, 1);
  for (int cell = 0; cell < kCells; ++cell)
    if (UnwantedExtra(view.extra[size_t(cell)], view.gameKind)) avoid.set(size_t(cell));

  // 1. Out of the way of fire and enemies.
  const bool threatened = Harms(danger_, w, w.cell, 0, kForever) || avoid[size_t(w.cell)];
  // A hunter on the run from fire lays another bomb on the way when that
  // one shuts the last rival in, and a way out is still sure. (With more
  // rivals about, the risk made rounds longer.)
  if (threatened && !avoid[size_t(w.cell)] && Hunts(view) && InDuel(view) && view.timeLeft < kLateChaseSeconds &&
      ConsiderBomb(view, w, avoid, true))
    return;
  if (threatened) {
    avoid.reset(size_t(w.cell));
    CellSet wide = avoid | RivalReach(view, place_);
    wide.reset(size_t(w.cell));
    Route r = FindEscape(view, danger_, w, wide);
    if (!r.found) r = FindEscape(view, danger_, w, avoid);
    CellSet close = EnemyReach(view, 1);
    close.reset(size_t(w.cell));
    if (!r.found) r = FindEscape(view, danger_, w, close);
    if (!r.found) r = FindEscape(view, danger_, w, CellSet{});
    // Its own cell may burn before it is out (a rival's remote bomb may go
    // off at any moment): out all the same, to where nothing will burn.
    if (!r.found) r = FindEscape(view, danger_, w, close, 24, true);
    // Every way burns should a rival give the signal to its remote bombs:
    // then the way out of what is sure to burn (a fuse, a chain), rather
    // than a dead end that is sure to burn.
    DangerOptions sureOnly = options;
    sureOnly.othersRemotesWait = true;
    const DangerMap sure = r.found ? DangerMap{} : ReadDanger(view, seen_, sureOnly);
    CellSet leave = close;
    leave.set(size_t(w.cell));
    if (!r.found) r = FindEscape(view, sure, w, leave, 24, true);
    if (r.found) {
      path_ = r.cells;
      if (me.remote) ConsiderDetonating(view, w);
      return;
    }
    // No safe way: put off the fire, or an enemy's touch, as long as possible.
    int best = w.cell;
    int32_t latest = std::min(sure.NextFire(w.cell, 0), enemyAt_[size_t(w.cell)]);
    for (int k = 0; k < 4; ++k) {
      const int b = CellOf(ColOf(w.cell) + kDc[k], RowOf(w.cell) + kDr[k]);
      if (!Enterable(view, w, b)) continue;
      const int32_t fire = std::min(sure.NextFire(b, w.stepMs / 2), enemyAt_[size_t(b)]);
      if (fire > latest) {
        latest = fire;
        best = b;
      }
    }
    if (best != w.cell) path_ = {best};
    return;
  }

  // 2. Remote bombs. A bomb set off now changes the danger that a bomb of
  // its own would have to be left by: none is laid in the same decision.
  const bool detonated = me.remote && ConsiderDetonating(view, w);
  // 3. A bomb where it stands.
  if (!detonated && ConsiderBomb(view, w, avoid)) return;
  // 4. Somewhere worth going.
  ChooseGoal(view, w, avoid);
}

bool Brain::ConsiderDetonating(const FieldView& view, const Walker& w) {
  // The oldest remote bomb goes first.
  const BombView* oldest = nullptr;
  for (const BombView& b : seen_)
    if (b.owner == place_ && b.remote && (!oldest || Later(oldest->laidAt, b.laidAt))) oldest = &b;
  if (!oldest) return false;
  const int32_t age = view.now - oldest->laidAt;

  // What bursts if it goes off now (with what it sets off).
  std::vector<BombView> bombs = seen_;
  for (BombView& b : bombs)
    if (b.col == oldest->col && b.row == oldest->row) {
      b.remote = false;
      b.laidAt = view.now - kFuseMs;
    }
  const DangerMap now = ReadDanger(view, bombs, DangerOptions{place_, true, kForever});
  const int32_t soon = kFlameMs + 3 * kStepMs;
  // Never while it would burn itself: fire that the burst adds where it
  // stands or steps next (what burns there anyway it is fleeing already).
  // The fire there anyway is read with its own remote bombs lying still,
  // and with others' remote bombs waiting too: a rival's remote bomb next
  // to its own may go off or may not, and setting its own off then makes
  // sure of the fire it was only fleeing.
  DangerOptions sure{place_, skill_.readsChains, skill_.horizonMs};
  sure.othersRemotesWait = true;
  const DangerMap before = ReadDanger(view, seen_, sure);
  const auto adds = [&](int cell) {
    return Harms(now, w, cell, 0, soon + skill_.marginMs) && !Harms(before, w, cell, 0, soon + skill_.marginMs);
  };
  if (adds(w.cell) || (!path_.empty() && adds(path_.front()))) return false;
  int rivals = 0, enemies = 0;
  for (int p = 1; p <= 4; ++p) {
    const SeatView& s = view.seats[size_t(p)];
    if (p == place_ || !s.present || !s.alive || s.inExit) continue;
    const bool hit = now.Hits(StandingCell(s.col, s.row), 0, soon);
    if (view.gameKind != GameKinds::Battle && hit) return false;
    if (hit) ++rivals;
  }
  for (const EnemyView& e : view.enemies)
    if (now.Hits(StandingCell(e.col, e.row), 0, soon)) ++enemies;
  if (view.gameKind != GameKinds::Battle && view.exitUncovered && now.Hits(CellOf(view.exitCol, view.exitRow), 0, soon))
    return false;

  bool go = age >= skill_.remoteWaitMs;
  if (skill_.detonatesOnPurpose && (rivals > 0 || enemies > 0)) go = true;
  if (go) {
    pressDetonate_ = true;
    danger_ = now;  // the way on is chosen with that burst in mind
  }
  return go;
}

int Brain::BombWorth(const FieldView& view, int cell, bool deep, int32_t layAt) {
  const SeatView& me = view.seats[size_t(place_)];
  const BombView bomb = FreshBomb(me, place_, cell, view.now);
  std::array<int32_t, kCells> gone;
  gone.fill(kForever);
  std::vector<int> cells, bricks;
  BlastCells(view, bomb, kFuseMs, gone, cells, &bricks);

  // The field as it would be: the bomb's cell closed to walkers.
  FieldView after;
  if (deep) {
    after = view;
    after.ground[size_t(cell)] = Ground::Bomb;
  }
  int worth = 0;
  for (int b : bricks) {
    worth += 3;
    // Something lies under a brick a hint pointer shows.
    if (std::find(view.pointedCells.begin(), view.pointedCells.end(), b) != view.pointedCells.end())
      worth += (view.exitCol != 0 && b == CellOf(view.exitCol, view.exitRow)) ? 40 : 6;
  }
  for (int c : cells) {
    if (c != cell && ExtraWorth(view.extra[size_t(c)], view.gameKind) > 0) worth -= 4;
    if (view.gameKind != GameKinds::Battle && view.exitUncovered && c == CellOf(view.exitCol, view.exitRow)) return -1;
  }
  // Enemies in reach, or walking into it: the flames stand 300 ms.
  CellSet cross;
  for (int c : cells) cross.set(size_t(c));
  for (const EnemyView& e : view.enemies) {
    const int at = StandingCell(e.col, e.row);
    if (view.gameKind != GameKinds::Battle && !e.boss && view.timeLeft < kHurrySeconds) {
      // Late on a story stage's clock: where it will be when the bomb
      // bursts, the bomb turning it back should it walk into it. Cells it
      // cannot walk by then are not looked at.
      const int32_t burst = layAt + kFuseMs;
      constexpr double kPassMs = 16.6875;  // an enemy walks `speed` cells a pass
      const int steps = e.speed > 0 ? int(double(burst + kFlameLifeMs) * e.speed / kPassMs) + 2 : 1;
      if (Manhattan(at, cell) > me.flame + steps) continue;
      const double chance = EnemyChanceIn(view, e, cross, burst, burst + kFlameLifeMs, cell);
      worth += int(std::lround(kEnemyHitWorth * chance));
      continue;
    }
    const int ahead = OnField(ColOf(at) + e.dirX, RowOf(at) + e.dirY) ? CellOf(ColOf(at) + e.dirX, RowOf(at) + e.dirY) : at;
    const bool inReach = std::find(cells.begin(), cells.end(), at) != cells.end() ||
                         std::find(cells.begin(), cells.end(), ahead) != cells.end();
    if (inReach) worth += e.boss ? 12 : 8;
  }
  for (int p = 1; p <= 4; ++p) {
    const SeatView& s = view.seats[size_t(p)];
    if (p == place_ || !s.present || !s.alive || s.inExit) continue;
    const int at = StandingCell(s.col, s.row);
    const bool inLine = std::find(cells.begin(), cells.end(), at) != cells.end();
    if (view.gameKind != GameKinds::Battle) {
      // A partner in reach must keep a way out.
      if (inLine && deep) {
        std::vector<BombView> bombs = seen_;
        bombs.push_back(bomb);
        const DangerMap fire = ReadDanger(after, bombs, DangerOptions{p, true, kForever});
        if (!FindEscape(after, fire, SeatWalker(s, 80), CellSet{}).found) return -1;
      }
      continue;
    }
    if (inLine) worth += 6;
    if (deep && LaysTraps(view) && Manhattan(at, cell) <= me.flame + 3) {
      // A trap: the rival finds no way out of this bomb's reach.
      std::vector<BombView> bombs = seen_;
      bombs.push_back(bomb);
      const DangerMap fire = ReadDanger(after, bombs, DangerOptions{p, true, kForever});
      const Walker rival = SeatWalker(s, 0);
      const int32_t reaction =
          skill_.laysTraps && InDuel(view) && view.timeLeft < kLateReactionSeconds ? kLateReactionMs : kReactionMs;
      if (!FindEscape(after, fire, rival, CellSet{}).found) {
        worth += kTrapWorth;
      } else if (!FindEscape(after, fire, Slowed(rival, reaction), CellSet{}).found) {
        // Out only for a rival that sees the bomb at once: anyone slower
        // to react is caught.
        worth += kTrapWorth / 2;
      } else if (Pressing(view) && InDuel(view)) {
        // Late in the round: a bomb that shuts every corridor a slower
        // rival could flee by without stopping (it is out only by waiting
        // for a flame to pass) is worth laying.
        const int before = FleeRoom(view, ReadDanger(view, seen_, DangerOptions{p, true, kForever}), Slowed(rival));
        if (before > 0 && FleeRoom(after, fire, Slowed(rival)) == 0) worth += std::min(kTrapWorth / 2, 3 * before);
      }
    }
  }
  return worth;
}

bool Brain::LaysTraps(const FieldView& view) const {
  return skill_.laysTraps || (skill_.detonatesOnPurpose && Pressing(view) && InDuel(view));
}

bool Brain::Hunts(const FieldView& view) const {
  const SeatView& me = view.seats[size_t(place_)];
  return LaysTraps(view) && Pressing(view) && me.bombsOut < me.maxBombs;
}

bool Brain::InDuel(const FieldView& view) const {
  int rivals = 0;
  for (int p = 1; p <= 4; ++p) {
    const SeatView& s = view.seats[size_t(p)];
    if (p != place_ && s.present && s.alive && !s.inExit) ++rivals;
  }
  return view.gameKind == GameKinds::Battle && rivals == 1;
}

bool Brain::ConsiderBomb(const FieldView& view, const Walker& w, const CellSet& avoid, bool onTheRun) {
  const SeatView& me = view.seats[size_t(place_)];
  if (me.noBombs || me.bombsOut >= me.maxBombs || view.ground[size_t(w.cell)] != Ground::Open) return false;
  // A rival has just laid a bomb that it has not taken in yet: a careful
  // player lays nothing in that moment (a new bomb next to it may go off
  // with it long before its fuse is out).
  if (skill_.laysTraps && view.bombs.size() > seen_.size()) return false;
  const int worth = BombWorth(view, w.cell, true);
  // On the run, only a bomb that shuts a rival in is worth the risk. Late
  // in a duel a hard player keeps its last bomb in hand for such a bomb:
  // one laid only because the rival stands in line is dodged, and the hand
  // is empty when the chance comes. (The normal player, slower to get to
  // the spot, was caught out more often than it caught the rival so.)
  const bool keepsLast = skill_.laysTraps && Hunts(view) && InDuel(view) && me.bombsOut + 1 >= me.maxBombs;
  if (worth < (onTheRun || keepsLast ? kTrapWorth / 2 : 3) || !random_.Percent(skill_.bombPercent)) return false;
  // Only with a way out: the new bomb counted as a timed one, its cell
  // closed behind the walker.
  std::vector<BombView> bombs = seen_;
  bombs.push_back(FreshBomb(me, place_, w.cell, view.now));
  FieldView withBomb = view;
  withBomb.ground[size_t(w.cell)] = Ground::Bomb;  // left, it cannot be entered again
  if (skill_.readsChains && view.gameKind == GameKinds::Battle) {
    // A rival that could answer with a bomb of its own where it stands:
    // the way out must hold even then.
    for (int p = 1; p <= 4; ++p) {
      const SeatView& s = view.seats[size_t(p)];
      if (p == place_ || !s.present || !s.alive || s.noBombs || s.bombsOut >= s.maxBombs) continue;
      const int at = StandingCell(s.col, s.row);
      const int wary = Pressing(view) && !onTheRun ? 3 : me.flame + s.flame + 4;
      if (at == w.cell || Manhattan(at, w.cell) > wary) continue;
      bombs.push_back(FreshBomb(s, p, at, view.now));
      withBomb.ground[size_t(at)] = Ground::Bomb;
    }
  }
  DangerOptions options{place_, skill_.readsChains, skill_.horizonMs};
  options.ownRemoteMs = skill_.remoteWaitMs;
  std::vector<BurstTime> bursts;
  const DangerMap after = ReadDanger(withBomb, bombs, options, &bursts);
  // A rival next to the way out could close it with a bomb of its own.
  CellSet open = avoid | RivalReach(view, place_);
  // In a story game the way out ends nowhere an enemy is likely to come
  // before the flames are out: fleeing it then, the player would have
  // nowhere to go but back into them.
  if (view.gameKind != GameKinds::Battle)
    for (const EnemyView& e : view.enemies) AddLikelyCells(view, e, kFuseMs + kFlameMs, kLikelyEnemy, open, w.cell);
  open.reset(size_t(w.cell));
  Walker leaving = w;
  leaving.marginMs = w.marginMs + (onTheRun ? kOnTheRunMarginMs : 60);
  const Route r = FindEscape(withBomb, after, leaving, open);
  if (!r.found) return false;
  if (skill_.laysTraps && view.gameKind == GameKinds::Battle &&
      !HoldsAgainstEarlyAnswers(withBomb, bombs, bursts, options, leaving, open))
    return false;
  pressBomb_ = true;
  danger_ = after;
  path_ = r.cells;
  return true;
}

bool Brain::HoldsAgainstEarlyAnswers(const FieldView& withBomb, const std::vector<BombView>& bombs,
                                     const std::vector<BurstTime>& bursts, const DangerOptions& options,
                                     const Walker& leaving, const CellSet& open) const {
  // The new bomb is the first one after those seen.
  const size_t mine = seen_.size();
  const int32_t due = bursts[mine].earliest;
  const DangerMap flamesNow = ReadDanger(withBomb, {}, options);
  std::vector<BombView> answered = bombs;
  answered.push_back({});
  FieldView field = withBomb;
  for (int p = 1; p <= 4; ++p) {
    const SeatView& s = withBomb.seats[size_t(p)];
    if (p == place_ || !s.present || !s.alive || s.noBombs) continue;
    // Where it can be within a step or two: past flames burning now, and
    // on into cells that burn later (it lays and is off before then).
    const Walker rival = SeatWalker(s, 0);
    const Reach reach = ReachFrom(withBomb, flamesNow, rival, CellSet{});
    for (int cell = 0; cell < kCells; ++cell) {
      const int d = reach.dist[size_t(cell)];
      if (d < 0 || d > kAnswerSteps || withBomb.ground[size_t(cell)] != Ground::Open) continue;
      const int32_t arrival = rival.startDelay + d * rival.stepMs;
      // A bomb in hand by then: one of its own that has burst gives it back.
      int inHand = s.maxBombs - s.bombsOut;
      for (size_t i = 0; i < mine; ++i)
        if (bombs[i].owner == p && bursts[i].earliest + kStepMs <= arrival) ++inHand;
      if (inHand <= 0) continue;
      BombView& answer = answered.back();
      answer = FreshBomb(s, p, cell, withBomb.now + arrival);
      field.ground[size_t(cell)] = Ground::Bomb;
      std::vector<BurstTime> with;
      const DangerMap fire = ReadDanger(field, answered, options, &with);
      // Early: the answer goes off soon after it is laid (a flame comes to
      // its cell) and takes the new bomb with it well before its fuse. A
      // flame that comes before the rival does leaves it no answer there,
      // unless fire cannot harm the rival: then it may lay it in the flame.
      const int32_t flameOut = withBomb.flameEnd[size_t(cell)];
      const bool burningThen = flameOut != 0 && Later(flameOut, withBomb.now + arrival);
      const bool layable = burningThen || s.unharmedFor > arrival || with.back().earliest + kStepMs >= arrival;
      const bool early = with[mine].earliest + kEarlyAnswerMs < due && layable;
      const bool holds = !early || FindEscape(field, fire, leaving, open).found;
      field.ground[size_t(cell)] = Ground::Open;
      if (!holds) return false;
    }
  }
  return true;
}

void Brain::ChooseGoal(const FieldView& view, const Walker& w, const CellSet& avoid) {
  const SeatView& me = view.seats[size_t(place_)];
  const Reach reach = ReachFrom(view, danger_, w, avoid);
  const bool hunting = Hunts(view);
  // A hunter in a duel keeps after its rival rather than strolling off.
  if (!(hunting && InDuel(view)) && random_.Percent(skill_.wanderPercent)) {
    Wander(reach);
    return;
  }
  const bool canBombSoon = !me.noBombs && me.maxBombs > 0;
  // Cells from which a flame of its own would reach a rival's cell.
  CellSet rivalNear;
  if (hunting)
    for (int p = 1; p <= 4; ++p) {
      const SeatView& s = view.seats[size_t(p)];
      if (p == place_ || !s.present || !s.alive) continue;
      const int at = StandingCell(s.col, s.row);
      rivalNear.set(size_t(at));
      // The cells around it, from where a bomb may shut its ways out.
      for (int dc = -2; dc <= 2; ++dc)
        for (int dr = -2; dr <= 2; ++dr)
          if (std::abs(dc) + std::abs(dr) <= 2 && OnField(ColOf(at) + dc, RowOf(at) + dr))
            rivalNear.set(size_t(CellOf(ColOf(at) + dc, RowOf(at) + dr)));
      for (int k = 0; k < 4; ++k)
        for (int i = 1; i <= me.flame; ++i) {
          const int c = ColOf(at) + kDc[k] * i, r = RowOf(at) + kDr[k] * i;
          if (!OnField(c, r) || view.ground[size_t(CellOf(c, r))] == Ground::Solid) break;
          rivalNear.set(size_t(CellOf(c, r)));
        }
    }
  int best = -1;
  double bestScore = 0;
  for (int cell = 0; cell < kCells; ++cell) {
    const int d = reach.dist[size_t(cell)];
    if (d < 0) continue;
    // A place to stand must stay clear of fire after arrival.
    const int32_t arrival = w.startDelay + d * w.stepMs;
    if (Harms(danger_, w, cell, arrival - w.stepMs / 2, kForever)) continue;
    double worth = 0;
    if (view.gameKind != GameKinds::Battle && view.exitOpen && cell == CellOf(view.exitCol, view.exitRow)) worth += 200;
    worth += ExtraWorth(view.extra[size_t(cell)], view.gameKind);
    if (canBombSoon && view.ground[size_t(cell)] == Ground::Open &&
        !(view.gameKind != GameKinds::Battle && view.exitOpen)) {
      // A hunter weighs the cells near a rival as it would where it stands:
      // a bomb there that leaves the rival no way out is what it walks to.
      const bool closeLook = hunting && d <= kTrapLookSteps && rivalNear[size_t(cell)];
      const int b = BombWorth(view, cell, closeLook, arrival);
      if (b > 0) worth += b;
    }
    if (view.gameKind == GameKinds::Battle) {
      // Hunting: closer to the nearest rival is better.
      for (int p = 1; p <= 4; ++p) {
        const SeatView& s = view.seats[size_t(p)];
        if (p == place_ || !s.present || !s.alive) continue;
        const int gap = Manhattan(cell, StandingCell(s.col, s.row));
        if (Pressing(view)) worth += gap >= 1 ? 12.0 / (1 + gap) : 0;
        else if (gap >= 1 && gap <= 3) worth += 4 - gap;
      }
    }
    if (view.gameKind != GameKinds::Battle && view.timeLeft < kHurrySeconds && !view.exitOpen) {
      // Hurrying: nearer the enemies, where bombs can catch them (how near
      // it may stand, the enemies' reach decides).
      double pull = 0;
      for (const EnemyView& e : view.enemies) {
        const int gap = Manhattan(cell, StandingCell(e.col, e.row));
        if (gap >= 2) pull = std::max(pull, kHurryPull / (1 + gap));
      }
      worth += pull;
    }
    if (worth <= 0) continue;
    if (cell == w.cell) worth *= 0.5;  // it stands there already and did not bomb
    if (cell == goal_) worth *= 1.5;   // keeps to its plan unless something clearly better shows
    const double score = worth / double(d + 2) * (1.0 + 0.001 * random_.Below(100));
    if (score > bestScore) {
      bestScore = score;
      best = cell;
    }
  }
  if (best < 0 || best == w.cell) {
    Wander(reach);
    return;
  }
  goal_ = best;
  path_ = reach.PathTo(best);
}

void Brain::Wander(const Reach& reach) {
  // Somewhere near that is safe to stand: never standing still long.
  std::vector<int> near;
  for (int cell = 0; cell < kCells; ++cell) {
    const int d = reach.dist[size_t(cell)];
    if (d >= 1 && d <= 6 && danger_.ClearFrom(cell, 0)) near.push_back(cell);
  }
  if (near.empty()) return;
  if (goal_ >= 0 && std::find(near.begin(), near.end(), goal_) != near.end() && goal_ != lastCell_) {
    path_ = reach.PathTo(goal_);
    return;
  }
  goal_ = near[size_t(random_.Below(int(near.size())))];
  path_ = reach.PathTo(goal_);
}

Controls Brain::Steer(const FieldView& view) {
  const SeatView& me = view.seats[size_t(place_)];
  const double d = StepSize(me.speed);
  Controls out;
  const bool moved = std::fabs(me.col - lastCol_) > 1e-9 || std::fabs(me.row - lastRow_) > 1e-9;
  lastCol_ = me.col;
  lastRow_ = me.row;

  const int here = StandingCell(me.col, me.row);
  // At the next cell's centre: on to the one after. A cell that repeats
  // the last one is a wait of one cell's time there.
  while (!path_.empty()) {
    const int t = path_.front();
    if (std::fabs(me.col - ColOf(t)) > d / 2 || std::fabs(me.row - RowOf(t)) > d / 2) break;
    if (t == lastCell_) {
      if (!waiting_) {
        waiting_ = true;
        waitUntil_ = view.now + StepMsForSpeed(me.speed);
      }
      if (Later(waitUntil_, view.now)) return out;
      waiting_ = false;
    }
    lastCell_ = t;
    path_.erase(path_.begin());
  }
  int target = path_.empty() ? here : path_.front();
  const double dc0 = ColOf(target) - me.col, dr0 = RowOf(target) - me.row;
  // Never into a flame a person would see: the walker crosses into the next
  // cell half-way, and holds back when the flame burns on by then.
  if (target != here && view.flameEnd[size_t(target)] != 0 && me.unharmedFor < 1000) {
    const double toBorder = std::fabs(dc0) + std::fabs(dr0) - 0.5;
    const double crossMs = std::max(0.0, toBorder) * StepMsForSpeed(me.speed);
    if (double(int32_t(view.flameEnd[size_t(target)] - view.now)) + kStepMs > crossMs) target = here;
  }
  const double dc = ColOf(target) - me.col, dr = RowOf(target) - me.row;
  const double ac = std::fabs(dc), ar = std::fabs(dr);
  if (ac <= d / 2 && ar <= d / 2) {
    stuckPasses_ = 0;
    return out;
  }
  // The walk snaps the other axis onto its lane when it is less than a
  // step off; further off, the walker first gets back onto the lane.
  bool horizontal;
  if (ac > d / 2 && ar < d) horizontal = true;
  else if (ar > d / 2 && ac < d) horizontal = false;
  else horizontal = std::fabs(me.col - std::round(me.col)) >= d;
  if (horizontal) {
    out.left = dc < 0;
    out.right = dc > 0;
  } else {
    out.up = dr < 0;
    out.down = dr > 0;
  }
  stuckPasses_ = moved ? 0 : stuckPasses_ + 1;
  return out;
}

}  // namespace zmx::ai
