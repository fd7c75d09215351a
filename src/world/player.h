#pragma once
// TPlayerSprite: the figure a human steers. Its walking, bombs and death
// come with the player code; the constructor loads its pictures.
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
};

}  // namespace zmx
