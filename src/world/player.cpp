#include "world/player.h"

#include "app/game_state.h"
#include "platform/picture_collection.h"
#include "platform/surface.h"
#include "world/player_state.h"

namespace zmx {

namespace {
constexpr uint32_t kMagenta = Rgb(255, 0, 255);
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

void TPlayerSprite::Move(int moveCount) { TMyImageSprite::Move(moveCount); }

}  // namespace zmx
