// Boss behaviour: shield, eggs, hits and phases, blinking, the worm.
#include "world/boss.h"

#include <cmath>
#include <string>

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

bool ValidBoss(int32_t m) { return m >= 1 && m <= kMaxBosses; }
bool ValidWorm(int32_t m) { return m >= 1 && m <= kMaxWorms; }

// Ways: 1 up, 2 down, 3 left, 4 right, 0 none.
const char* WayName(int32_t way) {
  switch (way) {
    case 1: return "up";
    case 2: return "down";
    case 4: return "right";
    default: return "left";
  }
}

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

bool StageIs64() { return StageNumber == 64; }

void BossDies(TEnemy* e) {
  const int32_t m = e->BossNo;
  if (e->EnemyKind == 5304) e->LoadPicture("boss3_4_down");
  e->StartDying();
  if (e->EnemyKind == 5404 || (e->EnemyKind == 5203 && StageIs64())) {
    if (e->Pole) e->Pole->Kill();
    e->Pole = nullptr;
  }
  if (e->EnemyKind == 5207 && ValidBoss(m)) --BossMinions[size_t(m)];
  if (e->EnemyKind == 5101) {
    e->LoadPicture("boss1_dead");
    e->FrameCount = e->PictureFrames();
    e->FramePos = 0;
    e->Looped = false;
    e->FrameRate = 0.004;
  }
}

void NextPhase(TEnemy* e) {
  e->EnemyKind += 1;
  if (ValidBoss(e->BossNo)) BossTimer[size_t(e->BossNo)] = int64_t(GameClock) + 2500;
  if (e->EnemyKind == 5202) e->Speed = 0.045;
  if (e->EnemyKind == 5203) e->Speed = 0.03;
  if (e->EnemyKind >= 5302 && e->EnemyKind <= 5304) {
    e->LoadPicture("boss3_" + std::to_string(e->EnemyKind - 5300) + "_down");
    e->ShownDir = 0;
  } else {
    e->LoadPicture(std::to_string(e->EnemyKind));
  }
}

// A hit on a worm of boss m: the last segment goes, the one before it
// becomes the tail.
void CutWormTail(int32_t m) {
  --BossSegments[size_t(m)];
  BossTimer[size_t(m)] = int64_t(GameClock) + 2500;
  TEnemy* last = nullptr;
  TEnemy* before = nullptr;
  for (int32_t s = 1; s <= EnemySlotCount && s <= kEnemySlots; ++s) {
    TEnemy* e = Enemies[size_t(s)];
    if (!e || e->EnemyKind != 5102 || e->BossNo != m) continue;
    if (!last || e->SegmentNo > last->SegmentNo) {
      before = last;
      last = e;
    } else if (!before || e->SegmentNo > before->SegmentNo) {
      before = e;
    }
  }
  if (last) {
    Enemies[size_t(last->Slot)] = nullptr;
    last->DeathTime = -1;
  }
  if (before) before->ShownDir = 0;
}

}  // namespace

bool BossVulnerable(int32_t m) { return !ValidBoss(m) || MarkReached(GameClock, BossTimer[size_t(m)]); }

void BossFire(TEnemy* e) {
  const int32_t m = e->BossNo;
  const int32_t kind = e->EnemyKind;
  const bool vulnerable = BossVulnerable(m);
  if (kind >= 5204 && kind <= 5206) return;  // eggs are unhurt
  if (!vulnerable) return;
  const bool worm = kind == 5101 || kind == 5102;
  if (kind == 5101 && (!ValidWorm(m) || BossSegments[size_t(m)] == 0)) {
    BossDies(e);
  } else if ((kind == 5203 && !StageIs64()) || kind == 5304 || kind == 5306) {
    BossDies(e);
  } else if ((kind == 5203 && StageIs64()) || kind == 5404) {
    if (!e->Shielded) BossDies(e);
  } else if (worm) {
    if (ValidWorm(m) && BossSegments[size_t(m)] > 0) CutWormTail(m);
  } else if (kind == 5201 || kind == 5202) {
    if (!(StageIs64() && e->Shielded)) NextPhase(e);
  } else if ((kind >= 5301 && kind <= 5303) || kind == 5305) {
    NextPhase(e);
  } else if (kind >= 5401 && kind <= 5403) {
    if (!e->Shielded) NextPhase(e);
  } else if (kind == 5207) {
    BossDies(e);  // a hatchling dies like an ordinary enemy
  }
}

void TEnemy::RunShield() {
  const bool shielded = (EnemyKind >= 5401 && EnemyKind <= 5404) || (EnemyKind >= 5201 && EnemyKind <= 5203 && StageIs64());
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
    const int32_t c = int32_t(std::trunc(Col + 0.5)), r = int32_t(std::trunc(Row + 0.5));
    bool burning = false;
    for (int32_t dr = -1; dr <= 1; ++dr)
      for (int32_t dc = -1; dc <= 1; ++dc)
        if (InGrid(c + dc, r + dr) && FlameGrid[size_t(CellIndex(c + dc, r + dr))] > 0) burning = true;
    if (burning) {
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

void TEnemy::LayEgg() {
  const int32_t m = BossNo;
  if (!ValidBoss(m) || BossMinions[size_t(m)] >= 7) return;
  if (MsSince(GameClock, LastSpawnAt) <= 400) return;
  if (std::fabs(Col - std::trunc(Col)) >= 0.1 || std::fabs(Row - std::trunc(Row)) >= 0.1) return;
  const int32_t c = int32_t(std::trunc(Col + 0.5)), r = int32_t(std::trunc(Row + 0.5));
  int32_t here = 0;
  for (int32_t s = 1; s <= EnemySlotCount && s <= kEnemySlots; ++s) {
    const TEnemy* e = Enemies[size_t(s)];
    if (e && int32_t(std::trunc(e->Col + 0.5)) == c && int32_t(std::trunc(e->Row + 0.5)) == r) ++here;
  }
  if (here >= 2) return;
  TEnemy* egg = CreateEnemy("5204", c, r);
  if (!egg) return;
  ++BossMinions[size_t(m)];
  egg->BossNo = m;
  egg->LastSpawnAt = int32_t(GameClock);
  LastSpawnAt = int32_t(GameClock);
}

void TEnemy::HatchEgg() {
  if (MsSince(GameClock, LastSpawnAt) <= 1000) return;
  EnemyKind += 1;
  LoadPicture(std::to_string(EnemyKind));
  LastSpawnAt = int32_t(GameClock);
  if (EnemyKind == 5207) {
    FrameCount = 2;
    FrameRate = 0.003;
    Looped = true;
    Points = 450;
  } else {
    FrameCount = PictureFrames();
  }
}

void TEnemy::Blink() {
  const int32_t k = EnemyKind;
  const bool blinks = k == 5101 || k == 5102 || (k >= 5201 && k <= 5203) || (k >= 5302 && k <= 5304) ||
                      k == 5306 || (k >= 5401 && k <= 5404);
  if (!blinks || !ValidBoss(BossNo)) return;
  const int64_t until = BossTimer[size_t(BossNo)];
  if (!MarkReached(GameClock, until)) {
    const int64_t t = int64_t(-MsSince(GameClock, until)) * 20 / 2500;
    Visible = t % 2 == 1;
  } else {
    Visible = true;
  }
}

void TEnemy::ShowBoss3Direction() {
  const std::string base = "boss3_" + std::to_string(EnemyKind - 5300) + "_";
  auto show = [&](int32_t way) {
    LoadPicture(base + WayName(way));
    FrameCount = 4;
    ShownDir = way;
  };
  if (DirY < 0 && ShownDir != 1) show(1);
  if (DirY > 0 && ShownDir != 2) show(2);
  if (DirX > 0 && ShownDir != 4) show(4);
  if (DirX < 0 && ShownDir != 3) show(3);
}

void TEnemy::WalkWormHead() {
  const int32_t m = BossNo;
  if (!ValidWorm(m)) return;  // no path table for it: it stands
  auto& path = WormPath[size_t(m)];
  if (Col == std::trunc(Col) && Row == std::trunc(Row)) {
    const int32_t c = Round(Col), r = Round(Row);
    if (path[0].Col != c || path[0].Row != r) {
      for (size_t i = kWormPathRows - 1; i > 0; --i) path[i] = path[i - 1];
      path[0] = {c, r};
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
      const int32_t k = Random(10);
      if (k >= 1 && k <= 4)
        Nudge(k);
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
    if (px != Col && ((Col < wx && wx < px) || (px < wx && wx < Col))) px = wx;
    if (py != Row && ((Row < wy && wy < py) || (py < wy && wy < Row))) py = wy;
    CommitPosition(px, py);
    const WormCell& head = path[0];
    if (head.Col == 0 || (Col == head.Col && Row == head.Row))
      WormOffset[size_t(m)] = 0.0;
    else if (Col != head.Col)
      WormOffset[size_t(m)] = std::fabs(Col - head.Col);
    else
      WormOffset[size_t(m)] = std::fabs(Row - head.Row);
  }
  const int32_t way = WayOf(DirX, DirY);
  if (way != 0 && way != ShownDir) {
    LoadPicture(std::string("boss1_") + WayName(way));
    ShownDir = way;
  }
  SpawnWormBody();
}

void TEnemy::SpawnWormBody() {
  const int32_t m = BossNo;
  const int32_t startRow = 2 * m + 5;
  // The body comes when the head is off (9, 7); a second worm, starting at
  // (9, 9), therefore gets its body at its first walking move, waiting on
  // its start cell until the head's path reaches back to it.
  if (BodySpawned || (Round(Col) == 9 && Round(Row) == 7)) return;
  BodySpawned = true;
  int32_t made = 0;
  for (int32_t j = 1; j <= 6; ++j) {
    TEnemy* seg = CreateEnemy("5102", 9, startRow);
    if (!seg) break;
    ++made;
    seg->SegmentNo = j;
    seg->BossNo = m;
    seg->ShownDir = 3;
    seg->DirX = seg->DirY = 0;
    seg->Points = 0;
    seg->FrameCount = 2;
    if (j == 6) {
      seg->LoadPicture("boss1_hvost_left");
      seg->FrameCount = 4;
      seg->shownTail_ = true;
    }
  }
  BossSegments[size_t(m)] = made;
}

void TEnemy::FollowWormPath() {
  const int32_t m = BossNo, j = SegmentNo;
  if (!ValidWorm(m) || j < 1 || j >= kWormPathRows) return;
  const WormCell cell = WormPath[size_t(m)][size_t(j)];
  if (cell.Col == 0) return;
  const WormCell ahead = WormPath[size_t(m)][size_t(j - 1)];
  double nc = cell.Col, nr = cell.Row;
  const double off = WormOffset[size_t(m)];
  if (ahead.Col != cell.Col)
    nc += Sign(ahead.Col - cell.Col) * off;
  else if (ahead.Row != cell.Row)
    nr += Sign(ahead.Row - cell.Row) * off;
  int32_t way = WayOf(nc - Col, nr - Row);
  if (way == 0) way = lastWay_;
  lastWay_ = way;
  CommitPosition(nc, nr);
  const bool tail = j == BossSegments[size_t(m)];
  if (way != ShownDir || tail != shownTail_) {
    LoadPicture(std::string(tail ? "boss1_hvost_" : "boss1_seg_") + WayName(way));
    FrameCount = tail ? 4 : 2;
    ShownDir = way;
    shownTail_ = tail;
  }
}

}  // namespace zmx
