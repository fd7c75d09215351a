#pragma once
// TPlayerSprite: the figure a human steers. Each move it reads its
// controls, walks the lanes with corner sliding, takes extras, lays and
// detonates bombs, enters the open exit and dies by touch or fire.
#include <cstdint>
#include <string>

#include "world/sprite_engine.h"

namespace zmx {

class TPlayerSprite : public TMyImageSprite {
 public:
  TPlayerSprite(TSpriteEngine& engine, int32_t playerNo);
  void Move(int moveCount) override;

  int32_t PlayerNo = 0;
  int32_t ShownFacing = 0;
  bool DeadSoundPlayed = false;
  bool StoodInFlame = false;  // a flame was on the player's cell at the last step
  int64_t DeathTime = 0;
  std::string BaseName;
  int32_t LiftY = 0;
  int32_t PoleFlashUntil = 0;
  bool PoleFlashing = false;
  double PrevCol = 0.0;
  double PrevRow = 0.0;

  // Loads BaseName + suffix + variant ("P" while fireproof) as the picture;
  // "_down" pictures get magenta as their transparent colour.
  void LoadFacingPicture(const char* suffix);
  // Frames of the current picture as play counts them.
  int32_t FacingFrames() const;
  // The player's machine left a network match: the player falls out of
  // play as one burnt does, and no one gets a frag for it.
  void LeaveMatch() { Die(true, 0, 0); }

 private:
  void UpdateShield(int32_t cellCol, int32_t cellRow);
  void TakeExtra(int32_t code);
  void Die(bool touched, int32_t cellCol, int32_t cellRow);
  // Walking with corner sliding; returns the step to take.
  void Walk(int vertical, int horizontal, double step, double& dx, double& dy);
  void LayBomb(int32_t cellCol, int32_t cellRow);
  void Detonate();
  void AfterDeath();
  void PlaceOnScreen();
};

// The step size of a player's walk for its speed, in cells per move.
double PlayerStep(double speed);

// Ends player p's running timed extra: in a battle its speed, fireproofing
// and walking abilities go too; the shield sprite is killed.
void EndTimedExtra(int32_t p);

// Ends the effects of every player's timed extras (speed or slowness,
// fireproofing, walking through bombs or bricks); a story stage is built
// without them.
void EndTimedEffects();

// Puts every player's powers back to their start values after a lost life
// or at the end of a battle round: carried bombs and flame length, timed
// bombs, normal speed, no timed extra, no fireproofing or walking extras.
void ResetPlayerPowers();

// The extra that the Surprise turns into for a draw 0..9.
int32_t SurpriseExtra(int32_t draw);

}  // namespace zmx
