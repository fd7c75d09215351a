#include "world/enemy.h"

#include <string>

#include "app/game_state.h"
#include "app/settings.h"
#include "world/playfield.h"

namespace zmx {

namespace {

// Speeds are v pixels per second turned into cells per 16 ms move.
constexpr double Cells(double v) { return v / 1000.0 * 16.0 / 32.0; }

}  // namespace

EnemyKindInfo EnemyKindTable(int32_t kind) {
  switch (kind) {
    case 5001: return {nullptr, 4, Cells(80), 100};
    case 5002: return {nullptr, 4, Cells(60), 200};
    case 5003: return {nullptr, 8, Cells(90), 400};
    case 5004: return {nullptr, 4, Cells(50), 800};
    case 5005: return {nullptr, 4, Cells(90), 1000};
    case 5006: return {nullptr, 4, Cells(90), 900};
    case 5007: return {nullptr, 2, Cells(90), 1000};
    case 5008: return {nullptr, 4, Cells(80), 150};
    case 5009: return {nullptr, 4, Cells(50), 250};
    case 5010: return {nullptr, 4, Cells(60), 250};
    case 5011: return {nullptr, 4, Cells(30), 250};
    case 5012: return {nullptr, 4, Cells(80), 150};
    case 5013: return {nullptr, 4, Cells(60), 300};
    case 5014: return {nullptr, 4, Cells(60), 300};
    case 5015: return {nullptr, 4, Cells(60), 350};
    case 5016: return {nullptr, 4, Cells(80), 100};
    case 5017: return {nullptr, 4, Cells(90), 1000};
    case 5018: return {nullptr, 4, Cells(90), 500};
    case 5019: return {nullptr, 8, Cells(120), 700};
    case 5101: return {"boss1_left", 1, Cells(40), 10000};
    case 5102: return {"boss1_seg_left", 2, 0.0, 0};
    case 5201: return {nullptr, 4, Cells(40), 15000};
    case 5202: return {nullptr, 4, 0.045, 15000};
    case 5203: return {nullptr, 4, 0.03, 15000};
    case 5204:
    case 5205:
    case 5206: return {nullptr, 0, Cells(60), 0};
    case 5207: return {nullptr, 2, Cells(60), 450};
    case 5301: return {"boss3_1_down", 4, Cells(40), 10000};
    case 5302: return {"boss3_2_down", 4, Cells(40), 10000};
    case 5303: return {"boss3_3_down", 4, Cells(40), 10000};
    case 5304: return {"boss3_4_down", 4, Cells(40), 10000};
    case 5305:
    case 5306: return {nullptr, 4, Cells(60), 500};
    case 5401:
    case 5402:
    case 5403:
    case 5404: return {nullptr, 4, Cells(40), 17000};
    default: return {nullptr, 0, 0.0, 0};
  }
}

TEnemy::TEnemy(TSpriteEngine& engine, std::string_view kindText) : TMyImageSprite(engine) {
  const std::string text(kindText);
  EnemyKind = ParseDecimal(TrimBlanks(text)).value_or(0);
  const EnemyKindInfo info = EnemyKindTable(EnemyKind);
  LoadPicture(info.picture ? std::string(info.picture) : TrimBlanks(text));
  FrameCount = info.frames > 0 ? info.frames : PictureFrames();
  Width = 32;
  Height = 64;
  Looped = true;
  FrameRate = (EnemyKind == 5012 || EnemyKind == 5019 || EnemyKind == 5201) ? 0.009 : 0.003;
  Points = info.points;
  Speed = info.speed;
  DirX = 1;
  DirY = 0;
  ChaseMode = 1;
  DeathTime = 0;
  Slot = EnemySlotCount;
  ShieldToggleAt = int32_t(GameClock);
  LastSpawnAt = int32_t(GameClock);

  Shadow = engine.Create<TMyImageSprite>();
  Shadow->LoadPicture("shadow1");
  Shadow->Width = 32;
  Shadow->Height = 9;
  Shadow->FrameCount = 1;
  const bool flyer = EnemyKind == 5006 || EnemyKind == 5007 || EnemyKind == 5019;
  Shadow->Z = flyer ? 1000 : -1;
  ShadowStage = 1;

  if (EnemyKind == 5401 || (EnemyKind == 5201 && StageNumber == 64)) {
    Pole = engine.Create<TMyImageSprite>();
    Pole->LoadPicture("pole1");
    Pole->Width = Pole->Height = 128;
    Pole->FrameCount = Pole->PictureFrames();
    Pole->FrameRate = 0.016;
    Pole->Looped = true;
  }
}

void TEnemy::Move(int moveCount) { TMyImageSprite::Move(moveCount); }

}  // namespace zmx
