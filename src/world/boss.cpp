// Boss behaviour: shield, eggs, hits and phases, blinking, the worm.
#include "world/boss.h"

#include <cmath>
#include <string>

#include "assets/object_codes.h"
#include "app/clock_marks.h"
#include "app/game_state.h"
#include "app/random.h"
#include "world/boss_state.h"
#include "world/enemy.h"
#include "world/player_state.h"
#include "world/playfield.h"

namespace zmx {

namespace {

int32_t Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

bool ValidBoss(int32_t bossNo) { return bossNo >= 1 && bossNo <= kMaxBosses; }
bool ValidWorm(int32_t bossNo) { return bossNo >= 1 && bossNo <= kMaxWorms; }

// Ways: 1 up, 2 down, 3 left, 4 right, 0 none.
const char* WayName(int32_t way) {
  switch (way) {
    case 1: return "up";
    case 2: return "down";
    case 4: return "right";
    default: return "left";
  }
}

// The way of the larger movement; equal ones count as sideways, so (0.5, 0.5) gives 4. Rows grow
// downwards, so a positive dy is down.
int32_t WayOf(double dx, double dy) {
  if (dx == 0 && dy == 0) return 0;
  if (std::fabs(dx) >= std::fabs(dy)) return dx > 0 ? 4 : 3;
  return dy > 0 ? 2 : 1;
}

// The worm walks over bombs.
bool WormOpen(int32_t col, int32_t row) {
  const int32_t code = EnemyCellCode(col, row);
  return code == CellEmpty || code == CellBomb;
}

bool IsLastStoryStage() { return StageNumber == kLastStoryStage; }

void BossDies(TEnemy* boss) {
  const int32_t bossNo = boss->BossNo;
  if (boss->EnemyKind == EnemyCode::BeetlePhase4) boss->LoadPicture("boss3_4_down");
  boss->StartDying();
  // These are the final phases of the bosses that RunShield serves. The pole goes with them, and
  // the null pointer makes RunShield return early.
  if (boss->EnemyKind == EnemyCode::SentinelPhase4 ||
      (boss->EnemyKind == EnemyCode::QueenPhase3 && IsLastStoryStage())) {
    if (boss->Pole) boss->Pole->Kill();
    boss->Pole = nullptr;
  }
  // Frees a place in the limit of seven that LayEgg checks.
  if (boss->EnemyKind == EnemyCode::Hatchling && ValidBoss(bossNo)) --BossMinions[size_t(bossNo)];
  if (boss->EnemyKind == EnemyCode::WormHead) {
    boss->LoadPicture("boss1_dead");
    boss->FrameCount = boss->PictureFrames();
    boss->FramePos = 0;
    boss->Looped = false;
    boss->FrameRate = 0.004;
  }
}

// Relies on the phases of one boss having consecutive codes. The timer keeps the boss unhurt for
// 2500 ms while Blink flashes it, so a flame of 300 ms cannot take two phases.
void NextPhase(TEnemy* boss) {
  boss->EnemyKind += 1;
  if (ValidBoss(boss->BossNo)) BossTimer[size_t(boss->BossNo)] = int64_t(GameClock) + 2500;
  if (boss->EnemyKind == EnemyCode::QueenPhase2) boss->Speed = 0.045;
  if (boss->EnemyKind == EnemyCode::QueenPhase3) boss->Speed = 0.03;
  if (boss->EnemyKind >= EnemyCode::BeetlePhase2 && boss->EnemyKind <= EnemyCode::BeetlePhase4) {
    boss->LoadPicture("boss3_" + std::to_string(BeetlePhase(boss->EnemyKind)) + "_down");
    // No way is 0, so ShowBoss3Direction loads the fitting picture as soon as the boss has a
    // direction.
    boss->ShownDir = 0;
  } else {
    boss->LoadPicture(CodePicture(boss->EnemyKind));
  }
}

// A hit on the worm with boss number bossNo: the last segment goes, the one
// before it becomes the tail.
void CutWormTail(int32_t bossNo) {
  // BossFire has already checked that bossNo is a worm with segments left; the index and the count
  // rely on that.
  --BossSegments[size_t(bossNo)];
  BossTimer[size_t(bossNo)] = int64_t(GameClock) + 2500;
  TEnemy* last = nullptr;
  TEnemy* before = nullptr;
  for (int32_t slot = 1; slot <= EnemySlotCount && slot <= kEnemySlots; ++slot) {
    TEnemy* part = Enemies[size_t(slot)];
    if (!part || part->EnemyKind != EnemyCode::WormSegment || part->BossNo != bossNo) continue;
    // One pass keeps the two highest segment numbers: with 1 to 6 present, last ends as 6 and
    // before as 5. With a single segment left, before stays null.
    if (!last || part->SegmentNo > last->SegmentNo) {
      before = last;
      last = part;
    } else if (!before || part->SegmentNo > before->SegmentNo) {
      before = part;
    }
  }
  if (last) {
    // Taken out of the table at once, so that the next hit's search cannot find the same segment
    // again.
    Enemies[size_t(last->Slot)] = nullptr;
    last->DeathTime = -1;
  }
  // Has FollowWormPath load a new picture: this segment's number now equals the lowered
  // BossSegments, which makes it the tail.
  if (before) before->ShownDir = 0;
}

}  // namespace

bool BossVulnerable(int32_t bossNo) { return !ValidBoss(bossNo) || MarkReached(GameClock, BossTimer[size_t(bossNo)]); }

// Applies one hit according to the boss's kind. The headless-body case comes first: a head with no
// segments dies, while otherwise a hit on head or body cuts the tail, so a worm of six segments
// takes six cuts and then a hit on the head. A hatchling keeps the BossNo of the boss that laid
// it, so it too is unhurt while that boss's timer runs.
void BossFire(TEnemy* boss) {
  const int32_t bossNo = boss->BossNo;
  const int32_t kind = boss->EnemyKind;
  const bool vulnerable = BossVulnerable(bossNo);
  if (IsEggKind(kind)) return;  // eggs are unhurt
  if (!vulnerable) return;
  const bool worm = kind == EnemyCode::WormHead || kind == EnemyCode::WormSegment;
  if (kind == EnemyCode::WormHead && (!ValidWorm(bossNo) || BossSegments[size_t(bossNo)] == 0)) {
    BossDies(boss);
  } else if ((kind == EnemyCode::QueenPhase3 && !IsLastStoryStage()) || kind == EnemyCode::BeetlePhase4 ||
             kind == EnemyCode::GolemBossPhase2) {
    BossDies(boss);
  } else if ((kind == EnemyCode::QueenPhase3 && IsLastStoryStage()) || kind == EnemyCode::SentinelPhase4) {
    // A shielded hit is dropped without starting the timer, so the boss can be hurt as soon as
    // Shielded is cleared.
    if (!boss->Shielded) BossDies(boss);
  } else if (worm) {
    if (ValidWorm(bossNo) && BossSegments[size_t(bossNo)] > 0) CutWormTail(bossNo);
  } else if (kind == EnemyCode::QueenPhase1 || kind == EnemyCode::QueenPhase2) {
    if (!(IsLastStoryStage() && boss->Shielded)) NextPhase(boss);
  } else if ((kind >= EnemyCode::BeetlePhase1 && kind <= EnemyCode::BeetlePhase3) ||
             kind == EnemyCode::GolemBossPhase1) {
    NextPhase(boss);
  } else if (kind >= EnemyCode::SentinelPhase1 && kind <= EnemyCode::SentinelPhase3) {
    if (!boss->Shielded) NextPhase(boss);
  } else if (kind == EnemyCode::Hatchling) {
    BossDies(boss);  // a hatchling dies like an ordinary enemy
  }
}

// Keeps the pole on the boss and switches the shield: on for 1000 ms plus a random part, off for
// 3000 ms. BossFire reads Shielded, which is brought in line with ShieldOn at the end of the pass.
void TEnemy::RunShield() {
  const bool shielded = IsSentinelKind(EnemyKind) || (IsQueenKind(EnemyKind) && IsLastStoryStage());
  if (!shielded || !Pole) return;
  Pole->X = X - 32;
  Pole->Y = Y - 24;
  Pole->Z = int32_t(Z) + 1;
  if (MsSince(GameClock, ShieldToggleAt) > 0) {
    if (!ShieldOn) {
      ShieldOn = true;
      ShieldToggleAt = int32_t(GameClock) + 1000 + Random(4000);
    } else {
      ShieldOn = false;
      ShieldToggleAt = int32_t(GameClock) + 3000;
    }
  }
  if (ShieldOn) {
    const int32_t col = int32_t(std::trunc(Col + 0.5)), row = int32_t(std::trunc(Row + 0.5));
    bool burning = false;
    for (int32_t dr = -1; dr <= 1; ++dr)
      for (int32_t dc = -1; dc <= 1; ++dc)
        if (InGrid(col + dc, row + dr) && FlameGrid[size_t(CellIndex(col + dc, row + dr))] > 0) burning = true;
    if (burning) {
      // Each pass with a flame in the 3 x 3 cells around the boss moves this mark on, so "pole2"
      // stays until 200 ms after the last flame was seen. PoleFlashing prevents loading the
      // picture again on every pass.
      PoleFlashUntil = int32_t(MarkAt(GameClock + 200));
      if (!PoleFlashing) {
        Pole->LoadPicture("pole2");
        Pole->FrameCount = Pole->PictureFrames();
        Pole->FrameRate = 0.016;
        Pole->Looped = true;
        PoleFlashing = true;
      }
    }
    if (MarkPassed(GameClock, PoleFlashUntil)) {
      if (PoleFlashUntil != 0 && PoleFlashing) {
        Pole->LoadPicture("pole1");
        Pole->FrameCount = Pole->PictureFrames();
        Pole->FrameRate = 0.016;
        Pole->Looped = true;
        PoleFlashing = false;
      }
      PoleFlashUntil = 0;
    }
    Pole->Visible = GameClock % 2 == 0;
    Shielded = true;
  } else {
    Pole->Visible = false;
    Shielded = false;
  }
}

// Lays an egg in the boss's cell if every limit allows it. The position must be less than 0.1 past
// a whole cell on both axes: 5.08 will do, 5.95 will not. BossMinions covers eggs and hatchlings
// alike and rises only once the egg exists, to match the single decrease in BossDies.
void TEnemy::LayEgg() {
  const int32_t bossNo = BossNo;
  if (!ValidBoss(bossNo) || BossMinions[size_t(bossNo)] >= 7) return;
  if (MsSince(GameClock, LastSpawnAt) <= 400) return;
  if (std::fabs(Col - std::trunc(Col)) >= 0.1 || std::fabs(Row - std::trunc(Row)) >= 0.1) return;
  const int32_t col = int32_t(std::trunc(Col + 0.5)), row = int32_t(std::trunc(Row + 0.5));
  int32_t here = 0;
  for (int32_t slot = 1; slot <= EnemySlotCount && slot <= kEnemySlots; ++slot) {
    const TEnemy* other = Enemies[size_t(slot)];
    if (other && int32_t(std::trunc(other->Col + 0.5)) == col && int32_t(std::trunc(other->Row + 0.5)) == row) ++here;
  }
  if (here >= 2) return;
  TEnemy* egg = CreateEnemy(CodePicture(EnemyCode::EggFresh), col, row);
  if (!egg) return;
  ++BossMinions[size_t(bossNo)];
  egg->BossNo = bossNo;
  // The egg's LastSpawnAt times its hatching, the boss's own the pause before the next egg.
  egg->LastSpawnAt = int32_t(GameClock);
  LastSpawnAt = int32_t(GameClock);
}

// Moves an egg one stage on after more than 1000 ms, through consecutive codes up to Hatchling.
// The kind is not tested here, so it must be called for eggs only.
void TEnemy::HatchEgg() {
  if (MsSince(GameClock, LastSpawnAt) <= 1000) return;
  EnemyKind += 1;
  LoadPicture(CodePicture(EnemyKind));
  LastSpawnAt = int32_t(GameClock);
  if (EnemyKind == EnemyCode::Hatchling) {
    FrameCount = 2;
    FrameRate = 0.003;
    Looped = true;
    Points = 450;
  } else {
    FrameCount = PictureFrames();
  }
}

void TEnemy::Blink() {
  const int32_t kind = EnemyKind;
  const bool blinks = kind == EnemyCode::WormHead || kind == EnemyCode::WormSegment || IsQueenKind(kind) ||
                      (kind >= EnemyCode::BeetlePhase2 && kind <= EnemyCode::BeetlePhase4) ||
                      kind == EnemyCode::GolemBossPhase2 || IsSentinelKind(kind);
  if (!blinks || !ValidBoss(BossNo)) return;
  const int64_t until = BossTimer[size_t(BossNo)];
  if (!MarkReached(GameClock, until)) {
    // The time left in 20 steps of 125 ms, shown on odd ones: 2500 ms left gives 20, hidden; 2400
    // gives 19, shown. The last step is 0, hidden, so the branch below has to show the boss again.
    const int64_t t = int64_t(-MsSince(GameClock, until)) * 20 / 2500;
    Visible = t % 2 == 1;
  } else {
    Visible = true;
  }
}

void TEnemy::ShowBoss3Direction() {
  const std::string base = "boss3_" + std::to_string(BeetlePhase(EnemyKind)) + "_";
  auto show = [&](int32_t way) {
    LoadPicture(base + WayName(way));
    FrameCount = 4;
    ShownDir = way;
  };
  // Pictures are loaded on a change of way only. Should both directions be set, the sideways tests
  // run last and their picture stays.
  if (DirY < 0 && ShownDir != 1) show(1);
  if (DirY > 0 && ShownDir != 2) show(2);
  if (DirX > 0 && ShownDir != 4) show(4);
  if (DirX < 0 && ShownDir != 3) show(3);
}

void TEnemy::WalkWormHead() {
  const int32_t bossNo = BossNo;
  if (!ValidWorm(bossNo)) return;  // no path table for it: it stands
  auto& path = WormPath[size_t(bossNo)];
  // The exact comparison works because the step below stops on a cell's whole coordinates instead
  // of passing over them. New directions are chosen only there.
  if (Col == std::trunc(Col) && Row == std::trunc(Row)) {
    const int32_t col = Round(Col), row = Round(Row);
    if (path[0].Col != col || path[0].Row != row) {
      // Shifts from the far end so that no cell is overwritten before it is copied. A head that
      // stands still adds nothing; repeated cells would draw the body together.
      for (size_t i = kWormPathRows - 1; i > 0; --i) path[i] = path[i - 1];
      path[0] = {col, row};
    }
    if (ChaseMode == 1) {
      const int32_t p = NearestLivingPlayer(Col, Row);
      if (p == 0) {
        ChaseMode = 2;
      } else {
        DirX = Sign(Round(PlayerCol[size_t(p)]) - Col);
        DirY = Sign(Round(PlayerRow[size_t(p)]) - Row);
        const bool hOpen = DirX != 0 && WormOpen(Round(Col + DirX), Round(Row));
        const bool vOpen = DirY != 0 && WormOpen(Round(Col), Round(Row + DirY));
        // One axis is dropped so that the head never walks diagonally. From (5, 5) towards a
        // player at (8, 3) it goes either right or up, whichever is open, or a random one of the
        // two.
        if (hOpen && vOpen) {
          if (Random(2) == 0)
            DirX = 0;
          else
            DirY = 0;
        } else if (hOpen) {
          DirY = 0;
        } else if (vOpen) {
          DirX = 0;
        } else {
          DirX = DirY = 0;
          ChaseMode = 2;
        }
      }
    }
    if (ChaseMode == 2) {
      // Reached in the same pass when the chase has just failed. A draw outside 1 to 4 keeps the
      // direction and returns to chasing at the next decision.
      const int32_t draw = Random(10);
      if (draw >= 1 && draw <= 4)
        Nudge(draw);
      else
        ChaseMode = 1;
      if (!WormOpen(Round(Col + DirX), Round(Row + DirY))) DirX = DirY = 0;
    }
  }
  double px = Col + DirX * Speed, py = Row + DirY * Speed;
  // The cell it stands in never stops it: a head placed on a brick at its
  // start cell can still walk off it.
  const bool ownCell = Round(px) == Round(Col) && Round(py) == Round(Row);
  if (ownCell || WormOpen(Round(px), Round(py))) {
    const double wx = Round(px), wy = Round(py);
    // A step across a whole coordinate is cut short on it: from 4.98 with a step of 0.045, 5.025
    // becomes 5. A step that starts on 5 is left alone, so the head can leave the cell.
    if (px != Col && ((Col < wx && wx < px) || (px < wx && wx < Col))) px = wx;
    if (py != Row && ((Row < wy && wy < py) || (py < wy && wy < Row))) py = wy;
    CommitPosition(px, py);
    const WormCell& head = path[0];
    if (head.Col == 0 || (Col == head.Col && Row == head.Row))
      WormOffset[size_t(bossNo)] = 0.0;
    else if (Col != head.Col)
      WormOffset[size_t(bossNo)] = std::fabs(Col - head.Col);
    else
      WormOffset[size_t(bossNo)] = std::fabs(Row - head.Row);
  }
  const int32_t way = WayOf(DirX, DirY);
  if (way != 0 && way != ShownDir) {
    LoadPicture(std::string("boss1_") + WayName(way));
    ShownDir = way;
  }
  SpawnWormBody();
}

void TEnemy::SpawnWormBody() {
  const int32_t bossNo = BossNo;
  const int32_t startRow = 2 * bossNo + 5;
  // The body comes when the head is off (9, 7); a second worm, starting at
  // (9, 9), therefore gets its body at its first walking move, waiting on
  // its start cell until the head's path reaches back to it.
  if (BodySpawned || (Round(Col) == 9 && Round(Row) == 7)) return;
  BodySpawned = true;
  int32_t made = 0;
  for (int32_t segment = 1; segment <= 6; ++segment) {
    TEnemy* seg = CreateEnemy(CodePicture(EnemyCode::WormSegment), 9, startRow);
    if (!seg) break;
    // Counts the segments really created. If only four could be made, BossSegments is 4 and
    // FollowWormPath turns the fourth into the tail.
    ++made;
    seg->SegmentNo = segment;
    seg->BossNo = bossNo;
    seg->ShownDir = 3;
    seg->DirX = seg->DirY = 0;
    seg->Points = 0;
    seg->FrameCount = 2;
    if (segment == 6) {
      seg->LoadPicture("boss1_hvost_left");
      seg->FrameCount = 4;
      seg->shownTail_ = true;
    }
  }
  BossSegments[size_t(bossNo)] = made;
}

// Segment n stands on path entry n, moved towards entry n - 1 by the head's distance from its last
// cell. With entry 2 at (9, 7), entry 1 at (8, 7) and an offset of 0.3, segment 2 is at column
// 8.7. At offset 1 it has reached entry n - 1, which the next shift makes entry n, so it does not
// jump.
void TEnemy::FollowWormPath() {
  const int32_t bossNo = BossNo, segment = SegmentNo;
  if (!ValidWorm(bossNo) || segment < 1 || segment >= kWormPathRows) return;
  const WormCell cell = WormPath[size_t(bossNo)][size_t(segment)];
  // Column 0 marks an entry not yet filled; the segment waits where it was created.
  if (cell.Col == 0) return;
  const WormCell ahead = WormPath[size_t(bossNo)][size_t(segment - 1)];
  double nc = cell.Col, nr = cell.Row;
  const double off = WormOffset[size_t(bossNo)];
  if (ahead.Col != cell.Col)
    nc += Sign(ahead.Col - cell.Col) * off;
  else if (ahead.Row != cell.Row)
    nr += Sign(ahead.Row - cell.Row) * off;
  int32_t way = WayOf(nc - Col, nr - Row);
  // A segment that did not move keeps its last way, so its picture does not turn.
  if (way == 0) way = lastWay_;
  lastWay_ = way;
  CommitPosition(nc, nr);
  const bool tail = segment == BossSegments[size_t(bossNo)];
  if (way != ShownDir || tail != shownTail_) {
    LoadPicture(std::string(tail ? "boss1_hvost_" : "boss1_seg_") + WayName(way));
    FrameCount = tail ? 4 : 2;
    ShownDir = way;
    shownTail_ = tail;
  }
}

}  // namespace zmx
