/*
 * Runs the enemies: what a kind starts with, how it walks the grid, how it dies in fire and what
 * score it leaves. TEnemy::Move is the entry for each step; it judges fire first, then walks, then
 * places the shadow and finishes a death. Positions are kept in cells as Col and Row, whole
 * numbers being cell centres, and the walks go through CommitPosition so that the pixels follow.
 * StartDying empties the enemy's place in Enemies, and Remove later clears EnemySlotUsed.
 */
#include "world/enemy.h"

#include <algorithm>
#include <string>

#include <cmath>
#include <cstdlib>

#include "assets/object_codes.h"
#include "app/clock_marks.h"
#include "app/game_state.h"
#include "app/main_form.h"
#include "app/random.h"
#include "app/settings.h"
#include "world/boss.h"
#include "world/boss_state.h"
#include "world/player_state.h"
#include "world/playfield.h"

namespace zmx {

namespace {

// Speeds are v pixels per second turned into cells per 16 ms move.
constexpr double Cells(double v) { return v / 1000.0 * 16.0 / 32.0; }

}  // namespace

// Each row reads picture, frames, speed, points. Cells(80) is 80 / 1000 * 16 / 32 = 0.04 cells a
// move, so such an enemy crosses a cell in 25 moves.
EnemyKindInfo EnemyKindTable(int32_t kind) {
  using namespace EnemyCode;
  switch (kind) {
    case Slime: return {nullptr, 4, Cells(80), 100};
    case OrangeBall: return {nullptr, 4, Cells(60), 200};
    case Urchin: return {nullptr, 8, Cells(90), 400};
    case RockGolem: return {nullptr, 4, Cells(50), 800};
    case HornedChaser: return {nullptr, 4, Cells(90), 1000};
    case Bat: return {nullptr, 4, Cells(90), 900};
    case JellyGhost: return {nullptr, 2, Cells(90), 1000};
    case JellyCube: return {nullptr, 4, Cells(80), 150};
    case Mushroom: return {nullptr, 4, Cells(50), 250};
    case Chick: return {nullptr, 4, Cells(60), 250};
    case Snail: return {nullptr, 4, Cells(30), 250};
    case ToyRobot: return {nullptr, 4, Cells(80), 150};
    case Cyclops: return {nullptr, 4, Cells(60), 300};
    case Frog: return {nullptr, 4, Cells(60), 300};
    case SkullGhoul: return {nullptr, 4, Cells(60), 350};
    case CandleFlame: return {nullptr, 4, Cells(80), 100};
    case ShadowCat: return {nullptr, 4, Cells(90), 1000};
    case SparkBall: return {nullptr, 4, Cells(90), 500};
    case WingedEye: return {nullptr, 8, Cells(120), 700};
    case WormHead: return {"boss1_left", 1, Cells(40), 10000};
    case WormSegment: return {"boss1_seg_left", 2, 0.0, 0};
    case QueenPhase1: return {nullptr, 4, Cells(40), 15000};
    case QueenPhase2: return {nullptr, 4, 0.045, 15000};
    case QueenPhase3: return {nullptr, 4, 0.03, 15000};
    case EggFresh:
    case EggCracking:
    case EggHatching: return {nullptr, 0, Cells(60), 0};
    case Hatchling: return {nullptr, 2, Cells(60), 450};
    case BeetlePhase1: return {"boss3_1_down", 4, Cells(40), 10000};
    case BeetlePhase2: return {"boss3_2_down", 4, Cells(40), 10000};
    case BeetlePhase3: return {"boss3_3_down", 4, Cells(40), 10000};
    case BeetlePhase4: return {"boss3_4_down", 4, Cells(40), 10000};
    case GolemBossPhase1:
    case GolemBossPhase2: return {nullptr, 4, Cells(60), 500};
    case SentinelPhase1:
    case SentinelPhase2:
    case SentinelPhase3:
    case SentinelPhase4: return {nullptr, 4, Cells(40), 17000};
    default: return {nullptr, 0, 0.0, 0};
  }
}

// The text serves twice: as the kind's number, 0 if it does not parse, and as the picture name
// when the table gives none.
TEnemy::TEnemy(TSpriteEngine& engine, std::string_view kindText) : TMyImageSprite(engine) {
  const std::string text(kindText);
  EnemyKind = ParseDecimal(TrimBlanks(text)).value_or(0);
  const EnemyKindInfo info = EnemyKindTable(EnemyKind);
  LoadPicture(info.picture ? std::string(info.picture) : TrimBlanks(text));
  FrameCount = info.frames > 0 ? info.frames : PictureFrames();
  Width = 32;
  Height = 64;
  Looped = true;
  const bool busy = EnemyKind == EnemyCode::ToyRobot || EnemyKind == EnemyCode::WingedEye ||
                    EnemyKind == EnemyCode::QueenPhase1;
  FrameRate = busy ? 0.009 : 0.003;
  Points = info.points;
  Speed = info.speed;
  DirX = 1;
  DirY = 0;
  ChaseMode = 1;
  DeathTime = 0;
  // Provisional; CreateEnemy writes the slot it took. Comparing Enemies[Slot] with this tells
  // whether the enemy really holds it.
  Slot = EnemySlotCount;
  ShieldToggleAt = int32_t(GameClock);
  LastSpawnAt = int32_t(GameClock);

  Shadow = engine.Create<TMyImageSprite>();
  Shadow->LoadPicture("shadow1");
  Shadow->Width = 32;
  Shadow->Height = 9;
  Shadow->FrameCount = 1;
  const bool flyer =
      EnemyKind == EnemyCode::Bat || EnemyKind == EnemyCode::JellyGhost || EnemyKind == EnemyCode::WingedEye;
  Shadow->Z = flyer ? 1000 : -1;
  ShadowStage = 1;

  if (EnemyKind == EnemyCode::SentinelPhase1 ||
      (EnemyKind == EnemyCode::QueenPhase1 && StageNumber == kLastStoryStage)) {
    Pole = engine.Create<TMyImageSprite>();
    Pole->LoadPicture("pole1");
    Pole->Width = Pole->Height = 128;
    Pole->FrameCount = Pole->PictureFrames();
    Pole->FrameRate = 0.016;
    Pole->Looped = true;
  }
}

int32_t EnemyCellCode(int32_t col, int32_t row) {
  return InGrid(col, row) ? BlockGrid[size_t(CellIndex(col, row))] : CellBorder;
}

namespace {

// Int(x): x with its fraction cut off.
double Int(double x) { return std::trunc(x); }

// The cell containing the point half a cell ahead of the centre (x, y) in
// direction (dx, dy).
int32_t AheadCol(double x, int32_t dx) { return Round(Int(x + 0.5 + 0.5 * dx)); }

int32_t Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

enum class Walk { None, Straight, Wander, Chase, FlyBricks, Diagonal, WormHead, WormSegment };

// turnChance matters to Walk::Wander alone. It is the range of the draw made at a cell centre,
// where 1 to 4 ask for a turn: 5 gives four chances in five, 20 four in twenty.
Walk WalkOf(int32_t kind, int32_t& turnChance) {
  using namespace EnemyCode;
  turnChance = 5;
  switch (kind) {
    case Slime: case JellyCube: case ToyRobot: case CandleFlame: return Walk::Straight;
    case OrangeBall: case Chick: case Frog: case SkullGhoul: turnChance = 20; return Walk::Wander;
    case Cyclops: turnChance = 10; return Walk::Wander;
    case Mushroom: turnChance = 15; return Walk::Wander;
    case Urchin: case RockGolem: case Snail: case SparkBall: return Walk::Wander;
    case HornedChaser: case ShadowCat: case QueenPhase2: case QueenPhase3: return Walk::Chase;
    case Bat: case WingedEye: return Walk::FlyBricks;
    case JellyGhost: return Walk::Diagonal;
    case WormHead: return Walk::WormHead;
    case WormSegment: return Walk::WormSegment;
    case QueenPhase1: case Hatchling:
    case BeetlePhase1: case BeetlePhase2: case BeetlePhase3: case BeetlePhase4:
    case GolemBossPhase1: case GolemBossPhase2:
    case SentinelPhase1: case SentinelPhase2: case SentinelPhase3: case SentinelPhase4: return Walk::Wander;
    default: return Walk::None;  // eggs and unknown kinds stand
  }
}

}  // namespace

bool EnemyCellBlocked(int32_t code, bool bricksOpen) {
  if (code == CellEmpty) return false;
  return !(bricksOpen && code == CellSoftBlock);
}

// Steps add up with small errors, hence the 0.01 of play. The fraction is cut off, so 4.005 counts
// as a centre and 3.995 does not.
bool TEnemy::AtCentre() const {
  return std::fabs(Col - Int(Col)) < 0.01 && std::fabs(Row - Int(Row)) < 0.01;
}

// Cell (3, 2) gives X = 48 + 64 = 112 and Y = 52 + 32 - 16 = 68; CreateEnemy raises the picture by
// the same 16.
void TEnemy::CommitPosition(double col, double row) {
  Col = col;
  Row = row;
  X = 48.0 + 32.0 * (Col - 1.0);
  Y = 52.0 + 32.0 * (Row - 1.0) - 16.0;
}

void TEnemy::RandomTurn() {
  switch (Random(5)) {
    case 1: DirX = 1; DirY = 0; break;
    case 2: DirX = -1; DirY = 0; break;
    case 3: DirX = 0; DirY = 1; break;
    case 4: DirX = 0; DirY = -1; break;
    default: DirX = -DirX; DirY = -DirY; break;
  }
}

// Shifts one axis by a single unit and clears the other. An enemy going left that is nudged right
// ends at (0, 0) and stands until a later draw.
void TEnemy::Nudge(int32_t way) {
  switch (way) {
    case 1: DirX = std::min(DirX + 1, 1); DirY = 0; break;
    case 2: DirX = std::max(DirX - 1, -1); DirY = 0; break;
    case 3: DirY = std::min(DirY + 1, 1); DirX = 0; break;
    case 4: DirY = std::max(DirY - 1, -1); DirX = 0; break;
    default: break;
  }
}

// Step of the straight walk. The step is blocked by any code but 0 (and 1
// when bricks are open, and 8888 as well for the diagonal flyer); the
// check after a random turn treats only 0 and, if open, 1 as free.
void TEnemy::WalkStraight(bool bricksOpen, bool pillarsOpenWhileMoving) {
  const double px = Col + DirX * Speed;
  const double py = Row + DirY * Speed;
  // The probe lies half a cell ahead of the new centre. From 4.00 at speed 0.04 it tests cell
  // Int(5.04) = 5 going right and Int(3.96) = 3 going left, so the next cell is judged from the
  // first step.
  const int32_t code = EnemyCellCode(AheadCol(px, DirX), AheadCol(py, DirY));
  const bool stepBlocked =
      EnemyCellBlocked(code, bricksOpen) && !(pillarsOpenWhileMoving && code == CellPillar);
  if (!stepBlocked) {
    CommitPosition(px, py);
    return;
  }
  // The turn may change axis, and off a centre the enemy would then run between two lanes. At 4.98
  // with cell 6 blocked it settles on 5.
  CommitPosition(Round(Col), Round(Row));
  const int32_t oldX = DirX, oldY = DirY;
  RandomTurn();
  const double nx = Col + DirX * Speed, ny = Row + DirY * Speed;
  if (EnemyCellBlocked(EnemyCellCode(AheadCol(nx, DirX), AheadCol(ny, DirY)), bricksOpen)) {
    // The old way and the drawn one are both shut, so it turns back; the next move tests that way.
    DirX = -oldX;
    DirY = -oldY;
  }
}

void TEnemy::WalkWander(int32_t turnChance, bool bricksOpen) {
  if (AtCentre()) {
    const int32_t oldX = DirX, oldY = DirY;
    const int32_t draw = Random(turnChance);
    if (draw >= 1 && draw <= 4) Nudge(draw);
    // A nudge towards a shut cell is undone. If the old way is shut too, WalkStraight makes the
    // turn.
    if (EnemyCellBlocked(EnemyCellCode(AheadCol(Col, DirX), AheadCol(Row, DirY)), bricksOpen)) {
      DirX = oldX;
      DirY = oldY;
    }
  }
  WalkStraight(bricksOpen, false);
}

int32_t NearestLivingPlayer(double col, double row) {
  int32_t best = 0;
  // Compared with squared distances, so it stands for 100 cells; a player that far off is passed
  // over.
  double bestDist = 10000.0;
  for (int32_t player = 1; player <= PlayerCount && player <= 4; ++player) {
    if (!PlayerAlive[size_t(player)]) continue;
    const double dx = PlayerCol[size_t(player)] - col, dy = PlayerRow[size_t(player)] - row;
    const double distance = dx * dx + dy * dy;
    if (distance < bestDist) {
      bestDist = distance;
      best = player;
    }
  }
  return best;
}

// ChaseMode 1 heads for the nearest living player, by column first and by row when no sideways
// step is possible; mode 2 drifts at random. Both decide on whole cells alone and keep their
// direction in between.
void TEnemy::WalkChase() {
  auto blocked = [](double col, double row) { return EnemyCellBlocked(EnemyCellCode(Round(col), Round(row)), false); };
  // Exact equality is reachable because the snap at the end puts positions on whole numbers.
  if (Col == Int(Col) && Row == Int(Row)) {
    if (ChaseMode == 1) {
      const int32_t target = NearestLivingPlayer(Col, Row);
      if (target == 0) {
        ChaseMode = 2;
      } else {
        const int32_t tx = Round(PlayerCol[size_t(target)]), ty = Round(PlayerRow[size_t(target)]);
        DirX = Sign(tx - Col);
        if (blocked(Col + DirX, Row)) DirX = 0;
        if (DirX != 0) {
          DirY = 0;
        } else {
          DirY = Sign(ty - Row);
          if (blocked(Col, Row + DirY)) DirY = 0;
          // No step leads nearer, or it already stands on the player's cell: drift until a 5 is
          // drawn.
          if (DirY == 0) ChaseMode = 2;
        }
      }
    }
    if (ChaseMode == 2) {
      const int32_t draw = Random(10);
      if (draw >= 1 && draw <= 4) Nudge(draw);
      if (draw == 5) ChaseMode = 1;
      if (blocked(Col + DirX, Row + DirY)) DirX = DirY = 0;
    }
  }
  const double px = Col + DirX * Speed, py = Row + DirY * Speed;
  // The cell it stands in never stops it (a boss can start on a brick).
  const bool ownCell = Round(px) == Round(Col) && Round(py) == Round(Row);
  // A cell that closes ahead, by a bomb for instance, holds the enemy where it is, with its
  // direction unchanged until it can go on.
  if (!ownCell && blocked(px, py)) return;
  CommitPosition(px, py);
  // Works out as 0.0225, half of the fastest chase step in the table, 0.045. Steps of that size
  // cannot miss a centre by more, and the slowest chaser's 0.03 is too long to be snapped back.
  // Chase speeds must stay above 0.0225 and not exceed 0.045.
  constexpr double kSnap = 16 * 0.09 / 32 / 2;
  const double sc = std::fabs(Col - Round(Col)) <= kSnap ? double(Round(Col)) : Col;
  const double sr = std::fabs(Row - Round(Row)) <= kSnap ? double(Round(Row)) : Row;
  CommitPosition(sc, sr);
}

// Draws 1 to 4 nudge one axis, 5 to 8 shift both, others keep the course. From (1, 0), draw 5
// gives (1, 1) and draw 6 gives (0, -1).
void TEnemy::WalkDiagonal() {
  if (AtCentre()) {
    const int32_t oldX = DirX, oldY = DirY;
    const int32_t draw = Random(10);
    switch (draw) {
      case 1: case 2: case 3: case 4: Nudge(draw); break;
      case 5: DirX = std::min(DirX + 1, 1); DirY = std::min(DirY + 1, 1); break;
      case 6: DirX = std::max(DirX - 1, -1); DirY = std::max(DirY - 1, -1); break;
      case 7: DirX = std::min(DirX + 1, 1); DirY = std::max(DirY - 1, -1); break;
      case 8: DirX = std::max(DirX - 1, -1); DirY = std::min(DirY + 1, 1); break;
      default: break;
    }
    // Pillars count as shut when a course is chosen, though WalkStraight lets the flyer cross one
    // on its way.
    if (EnemyCellBlocked(EnemyCellCode(AheadCol(Col, DirX), AheadCol(Row, DirY)), true)) {
      DirX = oldX;
      DirY = oldY;
    }
  }
  WalkStraight(true, true);
}

void TEnemy::Walk() {
  int32_t turnChance = 5;
  switch (WalkOf(EnemyKind, turnChance)) {
    case Walk::Straight: WalkStraight(false, false); break;
    case Walk::Wander:
      WalkWander(turnChance, false);
      if (IsBeetleKind(EnemyKind)) ShowBoss3Direction();
      break;
    case Walk::Chase: WalkChase(); break;
    case Walk::FlyBricks: WalkWander(5, true); break;
    case Walk::Diagonal: WalkDiagonal(); break;
    case Walk::WormHead: WalkWormHead(); break;
    case Walk::WormSegment: FollowWormPath(); break;
    case Walk::None: break;
  }
}

// Opens the whole picture and starts past the n walking frames, to be played once. Leaving Enemies
// at once keeps the dying enemy from being burnt again or killing a player by touch.
void TEnemy::StartDying() {
  const int32_t n = FrameCount;
  FrameCount = PictureFrames();
  FramePos = n + 1;
  Looped = false;
  DirX = DirY = 0;
  if (Slot >= 1 && Slot <= kEnemySlots && Enemies[size_t(Slot)] == this) Enemies[size_t(Slot)] = nullptr;
  DeathTime = MarkAt(GameClock);  // 0 would read as alive
}

// The shadow and pole are sprites of their own and have to be ended with the enemy. Kill comes
// last, and Move returns straight after.
void TEnemy::Remove() {
  if (GameKind == GameKinds::Story && Points > 0) {
    Score += Points;
    ShowPoints(Engine(), Points, X, Y);
  }
  if (Slot >= 1 && Slot <= kEnemySlots) {
    if (Enemies[size_t(Slot)] == this) Enemies[size_t(Slot)] = nullptr;
    EnemySlotUsed[size_t(Slot)] = 0;
  }
  if (Shadow) Shadow->Kill();
  Shadow = nullptr;
  if (Pole) Pole->Kill();
  Pole = nullptr;
  Kill();
}

void TEnemy::Move(int moveCount) {
  TMyImageSprite::Move(moveCount);
  const bool boss = IsBossKind(EnemyKind);
  // Read before the fire step; later steps look at DeathTime itself, as BurnEnemy can start the
  // death within this move.
  const bool alive = DeathTime == 0;
  if (boss && Pole) RunShield();
  if (EnemyKind == EnemyCode::QueenPhase1 && alive) LayEgg();
  // Fire, judged on the cell the enemy is mostly in.
  const int32_t cellCol = int32_t(Int(Col + 0.5)), cellRow = int32_t(Int(Row + 0.5));
  // Adding 0.5 picks the nearest cell: Col 4.6 burns in cell 5. The slot test leaves out enemies
  // already dying.
  if (Slot >= 1 && Slot <= kEnemySlots && Enemies[size_t(Slot)] == this && InGrid(cellCol, cellRow) &&
      FlameGrid[size_t(CellIndex(cellCol, cellRow))] > 0)
    BurnEnemy(this, FlameOwnerGrid[size_t(CellIndex(cellCol, cellRow))]);
  if (boss) Blink();
  // The freeze holds back walking alone; fire, shield, egg laying and hatching go on.
  if (MarkPassed(GameClock, EnemyFreezeUntil) && DeathTime == 0) Walk();
  Z = Round(32.0 * Row) + 10000 + (EnemyKind == EnemyCode::WormHead ? 1000 : 0);
  if (Shadow) {
    Shadow->X = X;
    Shadow->Y = Y + 50.0;
  }
  if (DeathTime != 0) {
    DirX = DirY = 0;
    if (Shadow) {
      // With 9 frames, positions 5, 6 and 7 give shadows 1, 2 and 3. Outside these the shadow is
      // hidden, and it stays hidden.
      const int32_t shadowStage = Round(FramePos) + 5 - FrameCount;
      if (shadowStage < 1 || shadowStage > 3 || !Shadow->Visible) {
        Shadow->Visible = false;
      } else if (shadowStage != ShadowStage) {
        ShadowStage = shadowStage;
        Shadow->LoadPicture("shadow" + std::to_string(shadowStage));
      }
    }
    // A DeathTime of -1 asks for removal without the wait.
    if (DeathTime == -1 || MsSince(GameClock, DeathTime) > 1500) {
      Remove();
      return;
    }
  }
  if (IsEggKind(EnemyKind) && DeathTime == 0) HatchEgg();
}

void BurnEnemy(TEnemy* enemy, int32_t ownerPlayer) {
  if (!enemy || enemy->Slot < 1 || enemy->Slot > kEnemySlots || Enemies[size_t(enemy->Slot)] != enemy) return;
  // Counted before the kind is looked at, so a hit on a boss scores even if the boss lives on.
  if (GameKind == GameKinds::Battle && ownerPlayer >= 1 && ownerPlayer <= 4) ++EnemyFrags[size_t(ownerPlayer)];
  if (IsBossKind(enemy->EnemyKind))
    BossFire(enemy);
  else
    enemy->StartDying();
}

TEnemy* CreateEnemy(std::string_view kindText, int32_t col, int32_t row) {
  const int32_t slot = TakeEnemySlot();
  if (slot == 0) return nullptr;
  if (!MainForm) return nullptr;
  TEnemy* enemy = MainForm->SpriteEngine.Create<TEnemy>(kindText);
  enemy->Slot = slot;
  enemy->Col = col;
  enemy->Row = row;
  enemy->X = CellLeft(col);
  enemy->Y = CellTop(row) - 16;
  enemy->Z = Round(32.0 * row) + 10000;
  Enemies[size_t(slot)] = enemy;
  EnemySlotUsed[size_t(slot)] = 1;
  return enemy;
}

void SendExitEnemies(int32_t col, int32_t row) {
  // The + 1 counts both ends; without it LastFromExit could never be drawn.
  const int32_t kinds = EnemyCode::LastFromExit - EnemyCode::FirstOrdinary + 1;
  const std::string kind = CodePicture(EnemyCode::FirstOrdinary + Random(kinds));
  for (int i = 0; i < 3; ++i) CreateEnemy(kind, col, row);
}

// The digit is the end of a very fast animation: value 8 runs frames 0 to 7 once and stays on 7.
TLittleDigits::TLittleDigits(TSpriteEngine& engine, int32_t value) : TMyImageSprite(engine) {
  LoadPicture("little_digits");
  Width = 8;
  Height = Picture ? Picture->FrameHeight() : 0;
  FramePos = 0;
  FrameCount = value;
  FrameRate = 1000.0;
  Looped = false;
  Z = 100000;
  BornAt = int32_t(GameClock);
}

void TLittleDigits::Move(int moveCount) {
  TMyImageSprite::Move(moveCount);
  if (MsSince(GameClock, BornAt) > 2000) Kill();
}

void ShowPoints(TSpriteEngine& engine, int32_t points, double x, double y) {
  const std::string text = std::to_string(points);
  for (size_t i = 0; i < text.size(); ++i) {
    // The character '7' gives value 8, which shows 7. Remove passes only points above 0, so no
    // minus sign arises.
    TLittleDigits* d = engine.Create<TLittleDigits>(int32_t(text[i] - '0') + 1);
    d->X = x + 4 + 8.0 * double(i);
    d->Y = y + 14;
  }
}

}  // namespace zmx
