/*
 * Runs a player's step: controls, extras, exit, death, walking and bombs, in the fixed order of
 * TPlayerSprite::Move, which ends early for a player who is hidden, dead or inside the exit. Col
 * and Row hold the position in cells; PlaceOnScreen turns them into pixels and publishes them in
 * PlayerCol and PlayerRow, which the enemies' chase reads. Powers, timers and bomb limits live in
 * tables indexed by player 1 to 4, outside the sprite. Results reach the rest of the game as
 * requests such as PendingScreenMode and DetonateRequest.
 */
#include "world/player.h"

#include <cmath>

#include "ai/seats.h"
#include "assets/object_codes.h"
#include "app/clock_marks.h"
#include "app/game_state.h"
#include "app/main_form.h"
#include "app/random.h"
#include "app/settings.h"
#include "audio/sound_effects.h"
#include "platform/picture_collection.h"
#include "platform/surface.h"
#include "world/bomb.h"
#include "world/enemy.h"
#include "world/player_state.h"
#include "world/playfield.h"
#include "world/rumble_requests.h"

namespace zmx {

namespace {

constexpr uint32_t kMagenta = Rgb(255, 0, 255);
constexpr int32_t kTimedExtraMs = 30000;

// Milliseconds of game time since `t` (wrap-safe).
int32_t Since(int32_t t) { return int32_t(GameClock - uint32_t(t)); }

double Int(double v) { return std::trunc(v); }

// Cell code at (col, row); anything off the grid counts as border.
int32_t BlockAt(int32_t col, int32_t row) {
  return InGrid(col, row) ? BlockGrid[size_t(CellIndex(col, row))] : CellBorder;
}

// The player's six controls: up, down, left, right, bomb, detonate.
struct Controls {
  bool up, down, left, right, bomb, detonate;
};

// Key or pad will do for each control. Keys come six to a player: 10 to 15 for player 1, 16 to 21
// for player 2.
Controls ReadControls(int32_t player) {
  Controls c{};
  if (!MainForm) return c;
  const InputStateSet& in = MainForm->Input;
  auto key = [&](int a) { return in.KeyboardState(9 + 6 * (player - 1) + a); };
  auto pad = [&](int a) { return in.PadAction(player - 1, a); };
  c = {key(1) || pad(1), key(2) || pad(2), key(3) || pad(3), key(4) || pad(4), key(5) || pad(5), key(6) || pad(6)};
  return c;
}

void LoadShieldPicture(TMyImageSprite& pole, const char* name) {
  pole.LoadPicture(name);
  pole.FrameCount = pole.PictureFrames();
  pole.FrameRate = 0.016;
  pole.Looped = true;
}

}  // namespace

// Cells per move: 1/16, so 16 moves a cell, at normal speed; about 1/12 at 1.5; and 1/32 for any
// other value. Comparing exactly works because 0.5, 1.0 and 1.5 have exact binary forms.
double PlayerStep(double speed) {
  if (speed == 1.0) return 0.0625;
  if (speed == 1.5) return 0.08333333;
  return 0.03125;
}

// Has to be resolved before TakeExtra, which has no case for Surprise. A draw outside 0 to 9 gives
// Bomb.
int32_t SurpriseExtra(int32_t draw) {
  using namespace ExtraCode;
  static constexpr int32_t kKinds[10] = {Bomb, Flame, BombWalker, WallWalker, Boots,
                                         FireCoat, Slow, AutoBomb, NoBombs, Shield};
  return draw >= 0 && draw < 10 ? kKinds[draw] : Bomb;
}

// Only in battle does this take away speed, fire coat and the walking powers; in other games they
// last beyond the timer. Shield, AutoBomb and NoBombs end in either case, since they work only
// while TimedExtra names them.
void EndTimedExtra(int32_t player) {
  if (player < 1 || player > 4) return;
  const size_t i = size_t(player);
  if (GameKind == GameKinds::Battle) {
    PlayerSpeed[i] = 1.0;
    Fireproof[i] = BombWalk[i] = WallWalk[i] = 0;
  }
  TimedExtra[i] = TimedExtraEnd[i] = 0;
  if (PlayerPoles[i]) PlayerPoles[i]->Kill();
  PlayerPoles[i] = nullptr;
}

void EndTimedEffects() {
  for (size_t player = 1; player <= 4; ++player) {
    PlayerSpeed[player] = 1.0;
    Fireproof[player] = 0;
    // Differs from Fireproof on purpose: the mismatch makes Walk load the picture again without
    // the coat.
    ShownFireproof[player] = 1;
    WallWalk[player] = BombWalk[player] = 0;
  }
}

void ResetPlayerPowers() {
  for (size_t player = 1; player <= 4; ++player) {
    MaxBombs[player] = CarriedMaxBombs[player];
    FlameLength[player] = CarriedFlameLength[player];
    BombType[player] = 1;
    PlayerSpeed[player] = 1.0;
    Fireproof[player] = 0;
    ShownFireproof[player] = 1;
    WallWalk[player] = BombWalk[player] = 0;
    TimedExtra[player] = TimedExtraEnd[player] = 0;
  }
}

TPlayerSprite::TPlayerSprite(TSpriteEngine& engine, int32_t playerNo) : TMyImageSprite(engine) {
  const size_t player = (playerNo >= 1 && playerNo <= 4) ? size_t(playerNo) : 0;
  if (player) PlayerPoles[player] = nullptr;
  PlayerNo = playerNo;
  LiftY = WorldNumber == 3 ? 10 : 0;
  BaseName = "player" + std::to_string(playerNo);
  // The last load stays on show, so the player starts facing down. PlayerNo and BaseName must be
  // set before, as LoadFacingPicture builds the name from them.
  for (const char* suffix : {"_dead", "_left", "_right", "_up", "_down"}) {
    LoadFacingPicture(suffix);
    Width = Height = 64;
    if (Picture) {
      Picture->TransparentColor = kMagenta;
      Picture->Transparent = true;
    }
    FrameCount = 1;
  }
  Looped = true;
  FrameRate = 0.008;
  ShownFacing = 0;
  DeathTime = 0;
  DeadSoundPlayed = false;
  PoleFlashUntil = 0;
  PoleFlashing = false;
  X = Y = -1000.0;
}

int32_t TPlayerSprite::FacingFrames() const {
  // Counted on the sprite's own 64 x 64 grid: the flat presentation cuts
  // the frames of world 3 shorter for drawing (assets/switch_pack.cpp) and
  // the 3D one does not, and neither may change the frames play steps
  // through.
  if (!Picture || Width <= 0 || Height <= 0) return 0;
  return (Picture->Width() / Width) * (Picture->Height() / Height);
}

void TPlayerSprite::LoadFacingPicture(const char* suffix) {
  const size_t player = (PlayerNo >= 1 && PlayerNo <= 4) ? size_t(PlayerNo) : 0;
  const bool fireproof = player && Fireproof[player] != 0;
  // Player 2 facing left in the fire coat loads "player2_leftP".
  LoadPicture(BaseName + suffix + (fireproof ? "P" : ""));
  if (Picture && std::string_view(suffix) == "_down") {
    Picture->TransparentColor = kMagenta;
    Picture->Transparent = true;
  }
}

void TPlayerSprite::Move(int moveCount) {
  if (PlayerNo < 1 || PlayerNo > 4) {
    TMyImageSprite::Move(moveCount);
    return;
  }
  const size_t player = size_t(PlayerNo);

  // 1. Controls
  const Controls in = ReadControls(PlayerNo);
  const int vertical = (in.down ? 1 : 0) - (in.up ? 1 : 0);
  const int horizontal = (in.right ? 1 : 0) - (in.left ? 1 : 0);
  // Opposite keys cancel out and do not count as steering. MarkAt keeps the mark from being 0,
  // which Walk reads as not steered yet.
  if (vertical != 0 || horizontal != 0) LastSteerTime[player] = int32_t(MarkAt(GameClock));

  // 2. Timed extra runs out
  if (TimedExtra[player] != 0 && Since(TimedExtraEnd[player]) >= 0) EndTimedExtra(PlayerNo);

  // 3. Hidden and frozen under an overlay
  Visible = PlayOverlay == PlayOverlays::None;
  TMyImageSprite::Move(moveCount);
  // An overlay stops everything below, but a timed extra has already been allowed to run out
  // above.
  if (!Visible) return;

  // 4. Shield
  int32_t cellCol = int32_t(Int(Col + 0.5)), cellRow = int32_t(Int(Row + 0.5));
  UpdateShield(cellCol, cellRow);

  if (DeathTime != 0) {
    AfterDeath();
    return;
  }

  // 5. Extras
  const double step = PlayerStep(PlayerSpeed[player]);
  // An extra under a brick stays there even for a wall walker. CellEmpty also proves the cell is
  // on the grid, so the index holds.
  if (BlockAt(cellCol, cellRow) == CellEmpty) {
    int32_t& extra = ExtraGrid[size_t(CellIndex(cellCol, cellRow))];
    if (extra != 0) {
      const int32_t code = extra;
      // Runs for every extra, so a player has one timed extra at most. It must come before
      // TakeExtra, or it would wipe the new one.
      EndTimedExtra(PlayerNo);
      // The step length was fixed above, so Boots and Slow change the pace from the next move.
      TakeExtra(code == ExtraCode::Surprise ? SurpriseExtra(Random(10)) : code);
      extra = 0;
      PlaySound("bonus");
    }
  }

  // 6. Entering the open exit
  if (GameKind != GameKinds::Battle && ExitSteps[player] == 0 && ExitState == ExitStates::Open &&
      std::fabs(Col - ExitCol) < 0.1 && std::fabs(Row - ExitRow) < 0.1) {
    // The entry allows 0.1 of a cell either way, so the player is put exactly on the exit. From
    // here ExitSteps rises with each move and the early return keeps the player from walking,
    // dying or laying bombs.
    Col = ExitCol;
    Row = ExitRow;
    PlaceOnScreen();
    ExitSteps[player] = 1;
    LoadFacingPicture("_out");
    FirstFrame = 0;
    FramePos = 0;
    FrameCount = FacingFrames();
    Looped = false;
    FrameRate = 0.004;
  }
  // 7. Inside the exit
  if (ExitSteps[player] != 0) {
    ++ExitSteps[player];
    return;
  }

  // 8. Death by touch or fire
  bool touched = false;
  for (int32_t slot = 1; slot <= EnemySlotCount && slot <= kEnemySlots && !touched; ++slot) {
    const TEnemy* enemy = Enemies[size_t(slot)];
    touched = enemy && enemy->DeathTime == 0 && int32_t(Int(enemy->Col + 0.5)) == cellCol &&
              int32_t(Int(enemy->Row + 0.5)) == cellRow;
  }
  const bool inFlame = InGrid(cellCol, cellRow) && FlameGrid[size_t(CellIndex(cellCol, cellRow))] > 0;
  const bool burnt = inFlame && Fireproof[player] == 0;
  // The shield stops touch and fire alike, the fire coat only fire.
  const bool dies = (touched || burnt) && TimedExtra[player] != ExtraCode::Shield;
  if (dies) Die(touched, cellCol, cellRow);
  if (dies) RequestRumble(PlayerNo, RumbleKind::Death);
  else if (inFlame && !StoodInFlame) RequestRumble(PlayerNo, RumbleKind::FlameOnCell);
  // Remembered so that the flame rumble comes on entering fire, not at each move within it.
  StoodInFlame = inFlame;

  // 9. Walking
  double dx = 0.0, dy = 0.0;
  // Walk may itself put Col or Row back on a lane; the step it returns is added here.
  if (!dies) Walk(vertical, horizontal, step, dx, dy);
  if (dx != 0.0) Col += dx;
  if (dy != 0.0) Row += dy;
  if (dx != 0.0 || dy != 0.0) {
    LastMoveTime[player] = int32_t(GameClock);
    StillTime[player] = 0;
  } else {
    StillTime[player] = Since(LastMoveTime[player]);
  }
  PlaceOnScreen();

  // 10. Bombs
  const bool autoBomb = TimedExtra[player] == ExtraCode::AutoBomb && StillTime[player] > 1000;
  const bool mayLay = TimedExtra[player] != ExtraCode::NoBombs;
  if ((in.bomb || autoBomb) && mayLay && MarkPassed(TickClock, NextBombTime[player])) {
    if (BombsOut[player] < MaxBombs[player] && BlockAt(cellCol, cellRow) == CellEmpty) LayBomb(cellCol, cellRow);
    // The pause is set even when no bomb could be laid.
    NextBombTime[player] = int32_t(MarkAt(TickClock + 200));
  }

  // 11. Remote detonation
  if (in.detonate && MarkPassed(GameClock, NextDetonateTime[player])) Detonate();
}

void TPlayerSprite::UpdateShield(int32_t cellCol, int32_t cellRow) {
  const size_t player = size_t(PlayerNo);
  TMyImageSprite* pole = PlayerPoles[player];
  if (TimedExtra[player] != ExtraCode::Shield || !pole) return;
  pole->X = X - 24;
  pole->Y = Y - 24;
  pole->QuadShiftY = QuadShiftY;
  pole->Z = int32_t(Z) + 1;
  pole->Visible = GameClock % 2 == 0;
  bool fireNear = false;
  for (int32_t row = cellRow - 1; row <= cellRow + 1; ++row)
    for (int32_t col = cellCol - 1; col <= cellCol + 1; ++col)
      if (InGrid(col, row) && FlameGrid[size_t(CellIndex(col, row))] > 0) fireNear = true;
  // Each move with fire in the nine cells around pushes the end out again, so the flash lasts 200
  // ms beyond the last fire. PoleFlashing keeps the picture from being reloaded each time.
  if (fireNear) {
    PoleFlashUntil = int32_t(MarkAt(GameClock + 200));
    if (!PoleFlashing) {
      LoadShieldPicture(*pole, "pole2");
      PoleFlashing = true;
    }
  }
  if (MarkPassed(GameClock, PoleFlashUntil)) {
    if (PoleFlashUntil != 0 && PoleFlashing) {
      LoadShieldPicture(*pole, "pole1");
      PoleFlashing = false;
    }
    PoleFlashUntil = 0;
  }
}

void TPlayerSprite::TakeExtra(int32_t code) {
  const size_t player = size_t(PlayerNo);
  bool timed = false;
  switch (code) {
    case ExtraCode::Bomb:
      if (MaxBombs[player] < 9) ++MaxBombs[player];
      break;
    case ExtraCode::Flame:
      if (FlameLength[player] < 19) ++FlameLength[player];
      break;
    case ExtraCode::BombWalker: BombWalk[player] = 1; timed = true; break;
    case ExtraCode::WallWalker: WallWalk[player] = 1; timed = true; break;
    case ExtraCode::Boots: PlayerSpeed[player] = 1.5; timed = true; break;
    case ExtraCode::Remote: BombType[player] = 2; break;
    case ExtraCode::Heart:
      // Lives are one common pool, so a heart taken with three players adds 3.
      Lives += PlayerCount;
      LifeGained = true;
      break;
    case ExtraCode::FireCoat: Fireproof[player] = 1; timed = true; break;
    case ExtraCode::Slow: PlayerSpeed[player] = 0.5; timed = true; break;
    case ExtraCode::AutoBomb:
    case ExtraCode::NoBombs: timed = true; break;
    case ExtraCode::Shield: {
      // Move has ended the former timed extra by now, so no older pole is lost by overwriting the
      // pointer.
      TMyImageSprite* pole = Engine().Create<TMyImageSprite>();
      pole->Width = pole->Height = 128;
      LoadShieldPicture(*pole, "pole1");
      PlayerPoles[player] = pole;
      PoleFlashing = false;
      PoleFlashUntil = 0;
      timed = true;
      break;
    }
    case ExtraCode::GateKey: NextStageRequest = true; break;
    case ExtraCode::Clock: EnemyFreezeUntil = int32_t(MarkAt(GameClock + 30000)); break;
    case ExtraCode::Thunder: KillAllRequest = true; break;
    case ExtraCode::Drill: PiercingFlames[player] = 1; break;
    default: break;  // the Gem and unknown codes: points only
  }
  if (timed) {
    TimedExtra[player] = code;
    TimedExtraEnd[player] = int32_t(GameClock + kTimedExtraMs);
  }
}

void TPlayerSprite::Die(bool touched, int32_t cellCol, int32_t cellRow) {
  const size_t player = size_t(PlayerNo);
  DeathTime = MarkAt(GameClock);  // 0 would read as alive
  PlayerAlive[player] = 0;
  DeathHandled[player] = 0;
  // A player touched by an enemy brings nobody a point, even when standing in fire, and neither
  // does dying in one's own flames.
  if (GameKind == GameKinds::Battle && !touched && InGrid(cellCol, cellRow)) {
    const int32_t owner = FlameOwnerGrid[size_t(CellIndex(cellCol, cellRow))];
    if (owner >= 1 && owner <= 4 && owner != PlayerNo) ++Frags[size_t(owner)];
  }
  LoadFacingPicture("_dead");
  FirstFrame = 0;
  FramePos = 0;
  FrameCount = 4;
  Looped = false;
  FrameRate = 0.005;
}

void TPlayerSprite::Walk(int vertical, int horizontal, double step, double& dx, double& dy) {
  const size_t player = size_t(PlayerNo);
  const int32_t cellCol = int32_t(Int(Col + 0.5)), cellRow = int32_t(Int(Row + 0.5));
  // The player covers Col to Col + 1. At 4.0 with step 0.0625, leftCol is Int(3.9375) = 3 and
  // rightCol is 5: the cells the next step would enter.
  const int32_t leftCol = int32_t(Int(Col - step)), upRow = int32_t(Int(Row - step));
  const int32_t rightCol = int32_t(Int(Col + 1)), downRow = int32_t(Int(Row + 1));
  auto free = [&](int32_t col, int32_t row) {
    const int32_t code = BlockAt(col, row);
    return code == CellEmpty || (code == CellSoftBlock && WallWalk[player]) || (code == CellBomb && BombWalk[player]);
  };
  dx = horizontal * step;
  dy = vertical * step;

  // 1-2. Sliding round corners; the later test wins.
  if (dx != 0.0 && dy == 0.0) {
    // Between two rows, a sideways key first brings the player to a row open on that side. At Row
    // 4.5 it tries row 4, then 5, and 5 wins if both are free; the lane test below then drops dx,
    // so only the slide remains.
    if (Row != cellRow && std::fabs(Row - cellRow) >= step) {
      const int32_t col = dx > 0 ? rightCol : cellCol - 1;
      if (free(col, downRow - 1)) dy = -step;
      if (free(col, downRow)) dy = step;
    }
    // Less than a step off counts as on the lane. This also clears rounding: twelve steps of
    // 0.08333333 make only 0.99999996.
    if (std::fabs(Row - cellRow) < step) Row = cellRow;
  } else if (dy != 0.0 && dx == 0.0) {
    if (Col != cellCol && std::fabs(Col - cellCol) >= step) {
      const int32_t row = dy < 0 ? upRow : downRow;
      if (free(leftCol, row)) dx = -step;
      if (free(leftCol + 1, row)) dx = step;
    }
    if (std::fabs(Col - cellCol) < step) Col = cellCol;
  }
  // 3. Blocked at the edge of the next cell, never in one's own cell.
  if (dx < 0 && !free(leftCol, cellRow) && leftCol != cellCol) dx = 0;
  // The own-cell exception lets a player walk off the bomb just laid there, although free refuses
  // a bomb cell.
  if (dx > 0 && !free(rightCol, cellRow) && rightCol != cellCol) dx = 0;
  if (dy < 0 && !free(cellCol, upRow) && upRow != cellRow) dy = 0;
  if (dy > 0 && !free(cellCol, downRow) && downRow != cellRow) dy = 0;
  // 4. Lanes
  if (std::fabs(Col - cellCol) >= step) dy = 0;
  // Sideways steps need a row lane, as up and down steps need a column lane; this keeps the player
  // off the corners.
  if (std::fabs(Row - cellRow) >= step) dx = 0;
  // 5. Both held at a crossing: turn away from the way it came.
  if (dx != 0.0 && dy != 0.0) {
    // PrevRow is the row before the last step. Arriving downwards it was, say, 3.9375, not whole,
    // so dy is dropped and the player turns sideways; arriving sideways it was whole, so dx is
    // dropped.
    if (Round(PrevRow) == PrevRow) dx = 0;
    else dy = 0;
  }
  // 6. Facing
  int32_t& facing = Facing[player];
  if (dx < 0) facing = 3;
  if (dx > 0) facing = 4;
  if (dy < 0) facing = 1;
  if (dy > 0) facing = 2;
  if (dx == 0.0 && dy == 0.0) {
    if (vertical < 0) facing = 1;
    if (vertical > 0) facing = 2;
    if (horizontal < 0) facing = 3;
    if (horizontal > 0) facing = 4;
  }
  // 7. The cell left, for the next step
  PrevCol = Col;
  // Taken before Move adds dx and dy, so the next call sees where this step began.
  PrevRow = Row;
  // 8. Pictures
  if (facing != ShownFacing || Fireproof[player] != ShownFireproof[player]) {
    // Putting on or losing the coat shows the front view first; the next steered move sets the
    // facing again.
    if (Fireproof[player] != ShownFireproof[player]) facing = 0;
    const char* suffix = nullptr;
    switch (facing) {
      case 1: suffix = "_up"; break;
      case 3: suffix = "_left"; break;
      case 4: suffix = "_right"; break;
      case 0:
      case 2: suffix = "_down"; break;
      default: break;  // idle: the picture stays
    }
    if (suffix) {
      LoadFacingPicture(suffix);
      FirstFrame = 0;
      FramePos = 0;
      FrameCount = FacingFrames();
    }
    ShownFireproof[player] = Fireproof[player];
    ShownFacing = facing;
  }
  // 9. Idle after 200 ms without steering
  // 0: not steered since the stage was built.
  if (LastSteerTime[player] == 0 || Since(LastSteerTime[player]) > 200) {
    // Stands on the first frame. The following idle move copies -1 into ShownFacing, so that
    // steering the same way later counts as a change and restores the full FrameCount.
    FramePos = 0;
    FrameCount = 1;
    facing = -1;
  }
}

// Cell (3, 2) gives X = 48 + 64 - 10 = 102 and Y = 52 + 32 - 14 = 70, or 60 when lifted.
void TPlayerSprite::PlaceOnScreen() {
  const size_t player = size_t(PlayerNo);
  X = 48 + 32 * (Col - 1) - 10;
  Y = 52 + 32 * (Row - 1) - 14;
  // A lifted player stands 10 pixels higher in play. The 3D presentation
  // draws the whole 64-pixel frame with its lower rows clear, so it shows
  // the figure 13 rows lower than the flat one's shortened frame; that is
  // the drawing's business, never the position's.
  if (LiftY != 0) Y -= 10;
  QuadShiftY = LiftY != 0 ? 13 : 0;
  Z = Round(32 * Row) + 10000;
  PlayerCol[player] = Col;
  PlayerRow[player] = Row;
}

void TPlayerSprite::LayBomb(int32_t cellCol, int32_t cellRow) {
  const size_t player = size_t(PlayerNo);
  TBomb* bomb = PlaceBomb(Engine(), PlayerNo, cellCol, cellRow, FlameLength[player], BombType[player]);
  bomb->Serial = 0;
  if (bomb->Kind == 2) {
    // The hint tells a person which key sets the bomb off; a computer
    // player needs none.
    if (!SeatIsComputer(PlayerNo)) {
      ++RemoteBombsLaid;
      RemoteHintUntil = int32_t(MarkAt(GameClock + 5000));
    }
    // Serials only rise, which lets Detonate tell the oldest bomb.
    bomb->Serial = ++RemoteBombSerial;
    for (size_t s = 1; s <= size_t(kRemoteBombSlots); ++s)
      if (RemoteBombSlots[player][s] == 0) {
        RemoteBombSlots[player][s] = bomb->Serial;
        break;
      }
  }
}

void TPlayerSprite::Detonate() {
  const size_t player = size_t(PlayerNo);
  // The half second's pause applies even if there is no bomb to set off.
  NextDetonateTime[player] = int32_t(MarkAt(GameClock + 500));
  size_t oldest = 0;
  for (size_t s = 1; s <= size_t(kRemoteBombSlots); ++s) {
    const int32_t serial = RemoteBombSlots[player][s];
    // Slots are refilled in any gap, so their order says nothing about age; the lowest serial
    // does. Of 7, 5 and 0, the 5 is chosen.
    if (serial > 0 && (oldest == 0 || serial < RemoteBombSlots[player][oldest])) oldest = s;
  }
  if (oldest == 0) return;
  DetonateRequest[player] = RemoteBombSlots[player][oldest];
  RemoteBombSlots[player][oldest] = 0;
}

void TPlayerSprite::AfterDeath() {
  const size_t player = size_t(PlayerNo);
  const int32_t since = Since(int32_t(DeathTime));
  if (since > 150 && !DeadSoundPlayed) {
    DeadSoundPlayed = true;
    PlaySound("dead");
  }
  // Waits three seconds, then settles the death once; DeathHandled shuts out later moves.
  if (since <= 3000 || PlayOverlay != PlayOverlays::None || DeathHandled[player] != 0) return;
  DeathHandled[player] = 1;
  if (GameKind != GameKinds::Battle) {
    // With 1 life left play goes on at 0, and the next death ends the game.
    if (Lives < 1) {
      PlayOverlay = PlayOverlays::GameOver;
    } else {
      --Lives;
      ResetPlayerPowers();
      PendingScreenMode = ScreenModes::Play;
    }
    return;
  }
  // Counted when the three seconds are over, not at death, so if the last two players fall within
  // that time nobody is left and the round goes to kRoundAllDown. With two or more alive the round
  // simply continues.
  int32_t alive = 0, last = 0;
  for (int32_t playerNo = 1; playerNo <= PlayerCount && playerNo <= 4; ++playerNo)
    if (PlayerAlive[size_t(playerNo)]) {
      ++alive;
      last = playerNo;
    }
  if (alive <= 1) LastRoundResult = alive == 1 ? last : kRoundAllDown;
  if (alive == 1) {
    ++RoundsWon[size_t(last)];
    if (RoundsWon[size_t(last)] >= num_of_wins) PlayOverlay = PlayOverlays::BattleResultsUnranked;
  }
  if (alive <= 1) {
    ResetPlayerPowers();
    PendingScreenMode = ScreenModes::Play;
  }
}

}  // namespace zmx
