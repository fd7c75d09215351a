#include "world/walls.h"

#include "app/game_state.h"
#include "platform/picture_collection.h"

namespace zmx {

TWall::TWall(TSpriteEngine& engine, std::string_view pictureName) : TMyImageSprite(engine) {
  if (LoadPicture(pictureName)) {
    Width = Picture->FrameWidth();
    Height = Picture->FrameHeight();
  }
  if (pictureName == "5555") {
    FrameCount = 1;
    ExitArmedAt = int32_t(GameClock + 5000);
  } else {
    FrameCount = PictureFrames();
    Looped = false;
    FrameRate = 0.015;
  }
  BreakStart = 0;
  ExitHeated = false;
  Visible = true;
  FollowPlayer = 0;
}

void TWall::Move(int moveCount) { TMyImageSprite::Move(moveCount); }

TExtra::TExtra(TSpriteEngine& engine, std::string_view pictureName) : TMyImageSprite(engine) {
  LoadPicture(pictureName);
  Width = Height = 32;
  FrameCount = 2;
  Looped = true;
  FrameRate = 0.002;
  Visible = false;
  Z = 0;
  Burning = false;
}

void TExtra::Move(int moveCount) { TMyImageSprite::Move(moveCount); }

}  // namespace zmx
