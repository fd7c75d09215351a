#include "world/player.h"

#include <cmath>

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

// Cell code at (c, r); anything off the grid counts as border.
int32_t BlockAt(int32_t c, int32_t r) { return InGrid(c, r) ? BlockGrid[size_t(CellIndex(c, r))] : CellBorder; }

// The player's six controls: up, down, left, right, bomb, detonate.
struct Controls {
  bool up, down, left, right, bomb, detonate;
};

Controls ReadControls(int32_t p) {
  Controls c{};
  if (!MainForm) return c;
  const TDXInput& in = MainForm->DXInput;
  auto key = [&](int a) { return in.KeyboardState(9 + 6 * (p - 1) + a); };
  auto pad = [&](int a) { return in.PadAction(p - 1, a); };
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

double PlayerStep(double speed) {
  if (speed == 1.0) return 0.0625;
  if (speed == 1.5) return 0.08333333;
  return 0.03125;
}

int32_t SurpriseExtra(int32_t draw) {
  static constexpr int32_t kKinds[10] = {6001, 6002, 6003, 6004, 6005, 6008, 6010, 6011, 6012, 6013};
  return draw >= 0 && draw < 10 ? kKinds[draw] : 6001;
}

void EndTimedExtra(int32_t p) {
  if (p < 1 || p > 4) return;
  const size_t i = size_t(p);
  if (GameKind == 2) {
    PlayerSpeed[i] = 1.0;
    Fireproof[i] = BombWalk[i] = WallWalk[i] = 0;
  }
  TimedExtra[i] = TimedExtraEnd[i] = 0;
  if (PlayerPoles[i]) PlayerPoles[i]->Kill();
  PlayerPoles[i] = nullptr;
}

void EndTimedEffects() {
  for (size_t p = 1; p <= 4; ++p) {
    PlayerSpeed[p] = 1.0;
    Fireproof[p] = 0;
    ShownFireproof[p] = 1;
    WallWalk[p] = BombWalk[p] = 0;
  }
}

void ResetPlayerPowers() {
  for (size_t p = 1; p <= 4; ++p) {
    MaxBombs[p] = CarriedMaxBombs[p];
    FlameLength[p] = CarriedFlameLength[p];
    BombType[p] = 1;
    PlayerSpeed[p] = 1.0;
    Fireproof[p] = 0;
    ShownFireproof[p] = 1;
    WallWalk[p] = BombWalk[p] = 0;
    TimedExtra[p] = TimedExtraEnd[p] = 0;
  }
}

TPlayerSprite::TPlayerSprite(TSpriteEngine& engine, int32_t playerNo) : TMyImageSprite(engine) {
  const size_t p = (playerNo >= 1 && playerNo <= 4) ? size_t(playerNo) : 0;
  if (p) PlayerPoles[p] = nullptr;
  PlayerNo = playerNo;
  LiftY = WorldNumber == 3 ? 10 : 0;
  BaseName = "player" + std::to_string(playerNo);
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

void TPlayerSprite::LoadFacingPicture(const char* suffix) {
  const size_t p = (PlayerNo >= 1 && PlayerNo <= 4) ? size_t(PlayerNo) : 0;
  const bool fireproof = p && Fireproof[p] != 0;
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
  const size_t p = size_t(PlayerNo);

  // 1. Controls
  const Controls in = ReadControls(PlayerNo);
  const int v = (in.down ? 1 : 0) - (in.up ? 1 : 0);
  const int h = (in.right ? 1 : 0) - (in.left ? 1 : 0);
  if (v != 0 || h != 0) LastSteerTime[p] = int32_t(MarkAt(GameClock));

  // 2. Timed extra runs out
  if (TimedExtra[p] != 0 && Since(TimedExtraEnd[p]) >= 0) EndTimedExtra(PlayerNo);

  // 3. Hidden and frozen under an overlay
  Visible = PlayOverlay == 0;
  TMyImageSprite::Move(moveCount);
  if (!Visible) return;

  // 4. Shield
  int32_t l = int32_t(Int(Col + 0.5)), o = int32_t(Int(Row + 0.5));
  UpdateShield(l, o);

  if (DeathTime != 0) {
    AfterDeath();
    return;
  }

  // 5. Extras
  const double d = PlayerStep(PlayerSpeed[p]);
  if (BlockAt(l, o) == CellEmpty) {
    int32_t& extra = ExtraGrid[size_t(CellIndex(l, o))];
    if (extra != 0) {
      const int32_t code = extra;
      EndTimedExtra(PlayerNo);
      TakeExtra(code == 6009 ? SurpriseExtra(Random(10)) : code);
      extra = 0;
      PlaySound("bonus");
    }
  }

  // 6. Entering the open exit
  if (GameKind != 2 && ExitSteps[p] == 0 && ExitState == 2 && std::fabs(Col - ExitCol) < 0.1 &&
      std::fabs(Row - ExitRow) < 0.1) {
    Col = ExitCol;
    Row = ExitRow;
    PlaceOnScreen();
    ExitSteps[p] = 1;
    LoadFacingPicture("_out");
    FirstFrame = 0;
    FramePos = 0;
    FrameCount = PictureFrames();
    Looped = false;
    FrameRate = 0.004;
  }
  // 7. Inside the exit
  if (ExitSteps[p] != 0) {
    ++ExitSteps[p];
    return;
  }

  // 8. Death by touch or fire
  bool touched = false;
  for (int32_t s = 1; s <= EnemySlotCount && s <= kEnemySlots && !touched; ++s) {
    const TEnemy* e = Enemies[size_t(s)];
    touched = e && e->DeathTime == 0 && int32_t(Int(e->Col + 0.5)) == l && int32_t(Int(e->Row + 0.5)) == o;
  }
  const bool inFlame = InGrid(l, o) && FlameGrid[size_t(CellIndex(l, o))] > 0;
  const bool burnt = inFlame && Fireproof[p] == 0;
  const bool dies = (touched || burnt) && TimedExtra[p] != 6013;
  if (dies) Die(touched, l, o);
  if (dies) RequestRumble(PlayerNo, RumbleKind::Death);
  else if (inFlame && !StoodInFlame) RequestRumble(PlayerNo, RumbleKind::FlameOnCell);
  StoodInFlame = inFlame;

  // 9. Walking
  double dx = 0.0, dy = 0.0;
  if (!dies) Walk(v, h, d, dx, dy);
  if (dx != 0.0) Col += dx;
  if (dy != 0.0) Row += dy;
  if (dx != 0.0 || dy != 0.0) {
    LastMoveTime[p] = int32_t(GameClock);
    StillTime[p] = 0;
  } else {
    StillTime[p] = Since(LastMoveTime[p]);
  }
  PlaceOnScreen();

  // 10. Bombs
  const bool autoBomb = TimedExtra[p] == 6011 && StillTime[p] > 1000;
  if ((in.bomb || autoBomb) && TimedExtra[p] != 6012 && MarkPassed(TickClock, NextBombTime[p])) {
    if (BombsOut[p] < MaxBombs[p] && BlockAt(l, o) == CellEmpty) LayBomb(l, o);
    NextBombTime[p] = int32_t(MarkAt(TickClock + 200));
  }

  // 11. Remote detonation
  if (in.detonate && MarkPassed(GameClock, NextDetonateTime[p])) Detonate();
}

void TPlayerSprite::UpdateShield(int32_t l, int32_t o) {
  const size_t p = size_t(PlayerNo);
  TMyImageSprite* pole = PlayerPoles[p];
  if (TimedExtra[p] != 6013 || !pole) return;
  pole->X = X - 24;
  pole->Y = Y - 24;
  pole->Z = int32_t(Z) + 1;
  pole->Visible = GameClock % 2 == 0;
  bool fireNear = false;
  for (int32_t r = o - 1; r <= o + 1; ++r)
    for (int32_t c = l - 1; c <= l + 1; ++c)
      if (InGrid(c, r) && FlameGrid[size_t(CellIndex(c, r))] > 0) fireNear = true;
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
  const size_t p = size_t(PlayerNo);
  bool timed = false;
  switch (code) {
    case 6001:
      if (MaxBombs[p] < 9) ++MaxBombs[p];
      break;
    case 6002:
      if (FlameLength[p] < 19) ++FlameLength[p];
      break;
    case 6003: BombWalk[p] = 1; timed = true; break;
    case 6004: WallWalk[p] = 1; timed = true; break;
    case 6005: PlayerSpeed[p] = 1.5; timed = true; break;
    case 6006: BombType[p] = 2; break;
    case 6007:
      Lives += PlayerCount;
      LifeGained = true;
      break;
    case 6008: Fireproof[p] = 1; timed = true; break;
    case 6010: PlayerSpeed[p] = 0.5; timed = true; break;
    case 6011:
    case 6012: timed = true; break;
    case 6013: {
      TMyImageSprite* pole = Engine().Create<TMyImageSprite>();
      pole->Width = pole->Height = 128;
      LoadShieldPicture(*pole, "pole1");
      PlayerPoles[p] = pole;
      PoleFlashing = false;
      PoleFlashUntil = 0;
      timed = true;
      break;
    }
    case 6014: NextStageRequest = true; break;
    case 6015: EnemyFreezeUntil = int32_t(MarkAt(GameClock + 30000)); break;
    case 6016: KillAllRequest = true; break;
    case 6018: PiercingFlames[p] = 1; break;
    default: break;  // 6017 and unknown codes: points only
  }
  if (timed) {
    TimedExtra[p] = code;
    TimedExtraEnd[p] = int32_t(GameClock + kTimedExtraMs);
  }
}

void TPlayerSprite::Die(bool touched, int32_t l, int32_t o) {
  const size_t p = size_t(PlayerNo);
  DeathTime = MarkAt(GameClock);  // 0 would read as alive
  PlayerAlive[p] = 0;
  DeathHandled[p] = 0;
  if (GameKind == 2 && !touched && InGrid(l, o)) {
    const int32_t owner = FlameOwnerGrid[size_t(CellIndex(l, o))];
    if (owner >= 1 && owner <= 4 && owner != PlayerNo) ++Frags[size_t(owner)];
  }
  LoadFacingPicture("_dead");
  FirstFrame = 0;
  FramePos = 0;
  FrameCount = 4;
  Looped = false;
  FrameRate = 0.005;
}

void TPlayerSprite::Walk(int v, int h, double d, double& dx, double& dy) {
  const size_t p = size_t(PlayerNo);
  const int32_t l = int32_t(Int(Col + 0.5)), o = int32_t(Int(Row + 0.5));
  const int32_t J = int32_t(Int(Col - d)), H = int32_t(Int(Row - d));
  const int32_t I = int32_t(Int(Col + 1)), G = int32_t(Int(Row + 1));
  auto free = [&](int32_t c, int32_t r) {
    const int32_t k = BlockAt(c, r);
    return k == CellEmpty || (k == CellSoftBlock && WallWalk[p]) || (k == CellBomb && BombWalk[p]);
  };
  dx = h * d;
  dy = v * d;

  // 1-2. Sliding round corners; the later test wins.
  if (dx != 0.0 && dy == 0.0) {
    if (Row != o && std::fabs(Row - o) >= d) {
      const int32_t c = dx > 0 ? I : l - 1;
      if (free(c, G - 1)) dy = -d;
      if (free(c, G)) dy = d;
    }
    if (std::fabs(Row - o) < d) Row = o;
  } else if (dy != 0.0 && dx == 0.0) {
    if (Col != l && std::fabs(Col - l) >= d) {
      const int32_t r = dy < 0 ? H : G;
      if (free(J, r)) dx = -d;
      if (free(J + 1, r)) dx = d;
    }
    if (std::fabs(Col - l) < d) Col = l;
  }
  // 3. Blocked at the edge of the next cell, never in one's own cell.
  if (dx < 0 && !free(J, o) && J != l) dx = 0;
  if (dx > 0 && !free(I, o) && I != l) dx = 0;
  if (dy < 0 && !free(l, H) && H != o) dy = 0;
  if (dy > 0 && !free(l, G) && G != o) dy = 0;
  // 4. Lanes
  if (std::fabs(Col - l) >= d) dy = 0;
  if (std::fabs(Row - o) >= d) dx = 0;
  // 5. Both held at a crossing: turn away from the way it came.
  if (dx != 0.0 && dy != 0.0) {
    if (Round(PrevRow) == PrevRow) dx = 0;
    else dy = 0;
  }
  // 6. Facing
  int32_t& facing = Facing[p];
  if (dx < 0) facing = 3;
  if (dx > 0) facing = 4;
  if (dy < 0) facing = 1;
  if (dy > 0) facing = 2;
  if (dx == 0.0 && dy == 0.0) {
    if (v < 0) facing = 1;
    if (v > 0) facing = 2;
    if (h < 0) facing = 3;
    if (h > 0) facing = 4;
  }
  // 7
  PrevCol = Col;
  PrevRow = Row;
  // 8. Pictures
  if (facing != ShownFacing || Fireproof[p] != ShownFireproof[p]) {
    if (Fireproof[p] != ShownFireproof[p]) facing = 0;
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
      FrameCount = PictureFrames();
    }
    ShownFireproof[p] = Fireproof[p];
    ShownFacing = facing;
  }
  // 9. Idle after 200 ms without steering
  // 0: not steered since the stage was built.
  if (LastSteerTime[p] == 0 || Since(LastSteerTime[p]) > 200) {
    FramePos = 0;
    FrameCount = 1;
    facing = -1;
  }
}

void TPlayerSprite::PlaceOnScreen() {
  const size_t p = size_t(PlayerNo);
  X = 48 + 32 * (Col - 1) - 10;
  Y = 52 + 32 * (Row - 1) - 14;
  if (LiftY != 0) Y += mode3dEnabled ? 3 : -10;
  Z = Round(32 * Row) + 10000;
  PlayerCol[p] = Col;
  PlayerRow[p] = Row;
}

void TPlayerSprite::LayBomb(int32_t l, int32_t o) {
  const size_t p = size_t(PlayerNo);
  TBomb* bomb = PlaceBomb(Engine(), PlayerNo, l, o, FlameLength[p], BombType[p]);
  bomb->Serial = 0;
  if (bomb->Kind == 2) {
    ++RemoteBombsLaid;
    RemoteHintUntil = int32_t(MarkAt(GameClock + 5000));
    bomb->Serial = ++RemoteBombSerial;
    for (size_t s = 1; s <= size_t(kRemoteBombSlots); ++s)
      if (RemoteBombSlots[p][s] == 0) {
        RemoteBombSlots[p][s] = bomb->Serial;
        break;
      }
  }
}

void TPlayerSprite::Detonate() {
  const size_t p = size_t(PlayerNo);
  NextDetonateTime[p] = int32_t(MarkAt(GameClock + 500));
  size_t oldest = 0;
  for (size_t s = 1; s <= size_t(kRemoteBombSlots); ++s) {
    const int32_t serial = RemoteBombSlots[p][s];
    if (serial > 0 && (oldest == 0 || serial < RemoteBombSlots[p][oldest])) oldest = s;
  }
  if (oldest == 0) return;
  DetonateRequest[p] = RemoteBombSlots[p][oldest];
  RemoteBombSlots[p][oldest] = 0;
}

void TPlayerSprite::AfterDeath() {
  const size_t p = size_t(PlayerNo);
  const int32_t since = Since(int32_t(DeathTime));
  if (since > 150 && !DeadSoundPlayed) {
    DeadSoundPlayed = true;
    PlaySound("dead");
  }
  if (since <= 3000 || PlayOverlay != 0 || DeathHandled[p] != 0) return;
  DeathHandled[p] = 1;
  if (GameKind != 2) {
    if (Lives < 1) {
      PlayOverlay = 1;
    } else {
      --Lives;
      ResetPlayerPowers();
      PendingScreenMode = 2;
    }
    return;
  }
  int32_t alive = 0, last = 0;
  for (int32_t q = 1; q <= PlayerCount && q <= 4; ++q)
    if (PlayerAlive[size_t(q)]) {
      ++alive;
      last = q;
    }
  if (alive == 1) {
    ++RoundsWon[size_t(last)];
    if (RoundsWon[size_t(last)] >= num_of_wins) PlayOverlay = 2;
  }
  if (alive <= 1) {
    ResetPlayerPowers();
    PendingScreenMode = 2;
  }
}

}  // namespace zmx
