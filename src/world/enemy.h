#pragma once
// TEnemy: every creature the players fight, the ordinary kinds and the
// bosses and their parts (EnemyCode, assets/object_codes.h). The
// constructor sets the kind's picture, animation, speed and points and
// creates the shadow; Move runs fire, walking, dying and removal
// (enemy.cpp) and the boss steps (boss.cpp). Touching a player is judged
// by the player's own move.
//
// Choices made here: a creator finding all 100 slots taken refuses the new
// enemy (nullptr); a dying enemy no longer walks; a hatchling in fire dies
// when its boss is not blinking; the stage build refuses a worm that would
// be boss 3 or later, as the worm tables hold two.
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

  // Starts the death: the death frames play at the walking rate, the slot
  // in Enemies is emptied at once (its EnemySlotUsed flag stays set until
  // removal) and DeathTime takes the GameClock.
  void StartDying();

 private:
  void Walk();
  void WalkStraight(bool bricksOpen, bool pillarsOpenWhileMoving);
  void WalkWander(int32_t turnChance, bool bricksOpen);
  void WalkChase();
  void WalkDiagonal();
  void WalkWormHead();
  void FollowWormPath();
  void SpawnWormBody();
  void RunShield();
  void LayEgg();
  void HatchEgg();
  void Blink();
  void ShowBoss3Direction();
  void CommitPosition(double col, double row);
  void RandomTurn();
  void Nudge(int32_t way);
  bool AtCentre() const;
  void Remove();

  bool shownTail_ = false;  // worm segment: shows the tail picture
  int32_t lastWay_ = 3;     // worm segment: the way it last moved
};

// One digit of a points display; it vanishes after two seconds.
class TLittleDigits : public TMyImageSprite {
 public:
  // Shows the digit value - 1 (value 1 shows 0, value 10 shows 9).
  TLittleDigits(TSpriteEngine& engine, int32_t value);
  void Move(int moveCount) override;

  int32_t BornAt = 0;
};

// Creates an enemy of the kind in a free slot of Enemies, standing on the
// cell (col, row). Returns nullptr, creating nothing, when all 100 slots
// are taken.
TEnemy* CreateEnemy(std::string_view kindText, int32_t col, int32_t row);

// Fire on the exit at (col, row) calls up three enemies of one random
// ordinary kind from Slime to JellyCube on that cell (as many as free
// slots allow).
void SendExitEnemies(int32_t col, int32_t row);

// Fire reaching the enemy's cell, made by the bombs of ownerPlayer (1..4,
// 0 unknown): in a battle the owner's EnemyFrags gains 1; an ordinary
// enemy dies, a boss takes a hit by its own rules. Does nothing for an
// enemy no longer in its slot (already dying). Enemies call this from
// their own Move when their cell burns, so flames need not call it.
void BurnEnemy(TEnemy* enemy, int32_t ownerPlayer);

// Writes points in decimal as TLittleDigits, the first digit at
// (x + 4, y + 14), 8 pixels apart.
void ShowPoints(TSpriteEngine& engine, int32_t points, double x, double y);

}  // namespace zmx
