#include "world/walls.h"

#include <string>

#include "assets/object_codes.h"
#include "app/game_state.h"
#include "platform/picture_collection.h"
#include "world/enemy.h"
#include "world/player.h"
#include "world/player_state.h"
#include "world/playfield.h"

namespace zmx {

namespace {

// Milliseconds of game time since `t` (wrap-safe).
int32_t Since(int32_t t) { return int32_t(GameClock - uint32_t(t)); }

}  // namespace

TWall::TWall(TSpriteEngine& engine, std::string_view pictureName) : TMyImageSprite(engine) {
  if (LoadPicture(pictureName)) {
    Width = Picture->FrameWidth();
    Height = Picture->FrameHeight();
  }
  if (pictureName == kExitPicture) {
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

void TWall::Move(int moveCount) {
  TMyImageSprite::Move(moveCount);
  if (IsDead()) return;
  const int32_t c = Round(Col), r = Round(Row);
  const bool onGrid = InGrid(c, r);
  const size_t idx = onGrid ? size_t(CellIndex(c, r)) : 0;
  TWall** below = onGrid && r + 1 < kGridRows ? &ShadowSprites[size_t(CellIndex(c, r + 1))] : nullptr;

  // Only the stage's exit shows itself and answers fire: a block line
  // before the last also hides an exit sprite, which stays hidden and inert
  // even when a brick placed over its block later crumbles.
  if (IsExit && onGrid && this == ExitWall) {
    // Uncovered: shown, and the shadow below it is the plain one.
    if (BlockGrid[idx] == CellEmpty) {
      Visible = true;
      if (below && *below && (!(*below)->Picture || (*below)->Picture->Name != "wall_shadow_1"))
        (*below)->LoadPicture("wall_shadow_1");
    }
    // Fire on an armed exit calls three enemies of one kind as it goes out.
    if (Since(ExitArmedAt) > 0) {
      if (!ExitHeated && FlameGrid[idx] > 0) ExitHeated = true;
      if (ExitHeated && FlameGrid[idx] == 0) {
        ExitHeated = false;
        SendExitEnemies(c, r);
      }
    }
  }

  if (FollowPlayer >= 1 && FollowPlayer <= 4) {
    const size_t p = size_t(FollowPlayer);
    Y = 52 + 32 * (PlayerRow[p] - 1) + 23;
    X = 48 + 32 * (PlayerCol[p] - 1) + 2;
    Z = 2000;
    if (const TPlayerSprite* player = PlayerSprites[p]) Visible = player->Looped || player->FramePos < 3;
  }

  if (BreakStart != 0 && Since(BreakStart) > 350 && onGrid) {
    BlockGrid[idx] = CellEmpty;
    BlockSprites[idx] = nullptr;
    if (c == ExitCol && r == ExitRow) {
      ExitState = ExitStates::Closed;
    } else if (below && *below) {
      (*below)->Kill();
      *below = nullptr;
    }
    if (HintPointersShown) {
      for (int32_t k = 1; k <= HintPointerCount && k <= kMaxHintPointers; ++k) {
        TWall*& pointer = HintPointers[size_t(k)];
        if (pointer && Round(pointer->Col) == c && Round(pointer->Row) == r) {
          pointer->Kill();
          pointer = nullptr;
        }
      }
    }
    Kill();
  }
}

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

void TExtra::Move(int moveCount) {
  TMyImageSprite::Move(moveCount);
  if (IsDead()) return;
  if (Burning) {
    if (Since(BurnStart) > 500) {
      if (Fire) Fire->Kill();
      Fire = nullptr;
      Kill();
    }
    return;
  }
  const int32_t c = Round(Col), r = Round(Row);
  if (!InGrid(c, r)) return;
  const size_t idx = size_t(CellIndex(c, r));
  if (BlockGrid[idx] == CellEmpty) Visible = true;
  if (ExtraGrid[idx] == 0) {
    // Taken by a player this step or earlier: paid now.
    Score += Points;
    Kill();
    return;
  }
  if (!Visible) return;
  if (FlameGrid[idx] > 0) {
    FrameCount = 3;
    FrameRate = 1.0;
    Looped = false;
    Points = 0;
    Burning = true;
    TWall* fire = Engine().Create<TWall>("flame");
    fire->Width = 32;
    fire->FrameCount = 4;
    fire->Looped = true;
    fire->FrameRate = 0.024;
    fire->Col = c;
    fire->Row = r;
    fire->X = CellLeft(c);
    fire->Y = CellTop(r) - 1;
    fire->Z = 20000;
    Fire = fire;
    ExtraGrid[idx] = 0;
    BurnStart = int32_t(GameClock);
  }
}

}  // namespace zmx
