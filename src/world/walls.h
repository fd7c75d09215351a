#pragma once
// TWall: blocks, shadows, the stage exit, players' ground shadows, fire on
// burning extras and hint pointers. TExtra: a bonus lying in a cell.
// Their behaviour beyond the animation comes with the walls-and-extras
// code; the constructors set what their creators rely on.
#include <cstdint>
#include <string_view>

#include "world/sprite_engine.h"

namespace zmx {

class TWall : public TMyImageSprite {
 public:
  // Picture by name, box the picture's frame size. kExitPicture (the exit): one
  // frame, armed 5000 ms from now. Any other: all the picture's frames,
  // not looped, 0.015 frames/ms.
  TWall(TSpriteEngine& engine, std::string_view pictureName);
  void Move(int moveCount) override;

  int32_t BreakStart = 0;
  bool IsExit = false;
  bool ExitHeated = false;
  int32_t FollowPlayer = 0;
  int32_t ExitArmedAt = 0;
};

class TExtra : public TMyImageSprite {
 public:
  // Picture by name (the extra's code), 32 x 32, frames 0 and 1 looped at
  // 0.002 frames/ms, hidden, Z 0.
  TExtra(TSpriteEngine& engine, std::string_view pictureName);
  void Move(int moveCount) override;

  int32_t Points = 0;
  bool Burning = false;
  int32_t BurnStart = 0;
  TWall* Fire = nullptr;
};

}  // namespace zmx
