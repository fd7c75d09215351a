#pragma once
// TEnemy: every creature the players fight, ordinary kinds 5001..5019 and
// the bosses and their parts (5101..5404). Walking, fire and the boss
// phases come with the enemy code; the constructor sets the kind's picture,
// animation, speed and points and creates the shadow.
#include <cstdint>
#include <string_view>

#include "world/sprite_engine.h"

namespace zmx {

struct EnemyKindInfo {
  const char* picture;  // nullptr: the kind's number
  int32_t frames;       // 0: all the picture's frames
  double speed;         // cells per move
  int32_t points;
};

// What a kind starts with; unknown kinds get all their picture's frames,
// speed 0 and no points.
EnemyKindInfo EnemyKindTable(int32_t kind);

class TEnemy : public TMyImageSprite {
 public:
  TEnemy(TSpriteEngine& engine, std::string_view kindText);
  void Move(int moveCount) override;

  int32_t EnemyKind = 0;
  int32_t DirX = 0;
  int32_t DirY = 0;
  int64_t DeathTime = 0;
  int32_t Slot = 0;
  int32_t Points = 0;
  int32_t ChaseMode = 0;
  int32_t ShownDir = 0;
  double Speed = 0.0;
  TMyImageSprite* Shadow = nullptr;
  int32_t ShadowStage = 0;

  // Bosses and their parts
  int32_t BossNo = 0;
  int32_t SegmentNo = 0;
  bool BodySpawned = false;
  bool ShieldOn = false;
  int32_t ShieldToggleAt = 0;
  TMyImageSprite* Pole = nullptr;
  bool Shielded = false;
  int32_t PoleFlashUntil = 0;
  bool PoleFlashing = false;
  int32_t LastSpawnAt = 0;
};

}  // namespace zmx
