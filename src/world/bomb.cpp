/*
 * Lays bombs, bursts them into crosses of flame and puts the flames out again, with the playfield
 * grids as shared state. PlaceBomb counts the bomb and marks its cell; Move then tests the fuse,
 * the remote request and FlameGrid, and Explode takes the marks back and grows four arms through
 * Probe and PlaceFlame. A flame raises FlameGrid on its cell, so a bomb lying there bursts in its
 * own next Move: a chain reaction needs no direct call. TExplosion::Move lowers the same count
 * when the flame ends.
 */
#include "world/bomb.h"

#include <cstdlib>
#include <string>

#include "app/clock_marks.h"
#include "app/game_state.h"
#include "audio/sound_effects.h"
#include "platform/picture_collection.h"
#include "world/player_state.h"
#include "world/playfield.h"
#include "world/walls.h"

namespace zmx {

namespace {

// Milliseconds of game time since `t` (wrap-safe).
int32_t Since(int32_t t) { return int32_t(GameClock - uint32_t(t)); }

bool ValidPlayer(int32_t player) { return player >= 1 && player <= 4; }

// The index of a sprite's cell, or -1 when it lies off the grid.
int32_t CellOf(double col, double row) {
  const int32_t cellCol = Round(col), cellRow = Round(row);
  return InGrid(cellCol, cellRow) ? CellIndex(cellCol, cellRow) : -1;
}

struct Arm {
  int32_t dc, dr;
  const char* picture;
};
// Right, left, up, down: the order in which the arms grow in each step.
constexpr Arm kArms[4] = {{1, 0, "explos_r"}, {-1, 0, "explos_l"}, {0, -1, "explos_u"}, {0, 1, "explos_d"}};

}  // namespace

TBomb::TBomb(TSpriteEngine& engine) : TMyImageSprite(engine) {
  if (LoadPicture("bomb")) Height = Picture->FrameHeight();
  Width = 32;
  FrameCount = PictureFrames();
  Looped = true;
  FrameRate = 0.005;
  LaidAt = int32_t(GameClock);
  Shadow = engine.Create<TMyImageSprite>();
  Shadow->LoadPicture("shadow1");
  Shadow->Width = 32;
  Shadow->Height = 9;
  Shadow->FrameCount = 1;
  Shadow->Z = -1;
}

TBomb* PlaceBomb(TSpriteEngine& engine, int32_t owner, int32_t col, int32_t row, int32_t blastLength,
                 int32_t kind) {
  // The cell must lie in the grid, as BlockGrid is indexed here without a check. A remote bomb
  // needs a Serial other than 0 before its first Move: 0 would match a DetonateRequest of 0 and
  // set it off at once.
  if (ValidPlayer(owner)) ++BombsOut[size_t(owner)];
  BlockGrid[size_t(CellIndex(col, row))] = CellBomb;
  TBomb* bomb = engine.Create<TBomb>();
  bomb->Col = col;
  bomb->Row = row;
  bomb->X = CellLeft(col);
  bomb->Y = CellTop(row) - 16;
  bomb->Z = 1999;
  bomb->Owner = owner;
  bomb->BlastLength = blastLength;
  bomb->Kind = kind;
  return bomb;
}

void TBomb::Move(int moveCount) {
  TMyImageSprite::Move(moveCount);
  if (IsDead()) return;
  if (Shadow) {
    Shadow->X = X;
    // PlaceBomb lifts the bomb by 16, so the shadow lies 50 - 16 = 34 below the cell's top.
    Shadow->Y = Y + 50;
  }
  const int32_t idx = CellOf(Col, Row);
  const bool owned = ValidPlayer(Owner);
  const bool fuseOut = Kind == 1 && std::abs(Since(LaidAt)) > kBombFuseMs;
  const bool signalled = Kind == 2 && owned && DetonateRequest[size_t(Owner)] == Serial;
  const bool burning = idx >= 0 && FlameGrid[size_t(idx)] > 0;
  if (fuseOut || signalled || burning) Explode();
}

void TBomb::Explode() {
  if (Kind == 2) {
    if (ValidPlayer(Owner)) DetonateRequest[size_t(Owner)] = 0;
    for (size_t p = 1; p <= 4; ++p)
      for (size_t s = 1; s <= size_t(kRemoteBombSlots); ++s)
        if (RemoteBombSlots[p][s] == Serial) RemoteBombSlots[p][s] = 0;
  }
  const int32_t col = Round(Col), row = Round(Row);
  if (InGrid(col, row)) BlockGrid[size_t(CellIndex(col, row))] = CellEmpty;
  PlaySound("explosion");
  PlaceFlame("explos_0", col, row);

  const bool piercing = ValidPlayer(Owner) && PiercingFlames[size_t(Owner)] != 0;
  bool stopped[4] = {false, false, false, false};
  // All arms grow one cell per step. With BlastLength 2 the right arm puts "explos_rp" at reach 1
  // and the end piece "explos_r" at reach 2. A brick gets no flame; it stops the arm unless the
  // owner has piercing flames, when the arm goes on behind it.
  for (int32_t reach = 1; reach <= BlastLength; ++reach) {
    for (int arm = 0; arm < 4; ++arm) {
      if (stopped[arm]) continue;
      const int32_t flameCol = col + kArms[arm].dc * reach, flameRow = row + kArms[arm].dr * reach;
      const int32_t code = Probe(flameRow, flameCol);
      if (code == 0) {
        std::string picture = kArms[arm].picture;
        if (reach < BlastLength) picture += 'p';
        PlaceFlame(picture, flameCol, flameRow);
      } else if (!(code == CellSoftBlock && piercing)) {
        stopped[arm] = true;
      }
    }
  }

  // Pairs with the count in PlaceBomb under the same owner test, so Owner must not change while
  // the bomb lies.
  if (ValidPlayer(Owner)) --BombsOut[size_t(Owner)];
  if (Shadow) Shadow->Kill();
  Shadow = nullptr;
  Kill();
}

int32_t TBomb::Probe(double atRow, double atCol) {
  const int32_t row = Round(atRow), col = Round(atCol);
  if (row < 1 || row > 14 || col < 1 || col > 18) return -1;
  const size_t idx = size_t(CellIndex(col, row));
  const int32_t code = BlockGrid[idx];
  if (code == CellSoftBlock) {
    TWall* brick = BlockSprites[idx];
    if (brick && brick->BreakStart == 0) {
      brick->BreakStart = int32_t(MarkAt(GameClock));  // 0: not breaking
      brick->FrameCount = 4;
      brick->FrameRate = 0.015;
    }
  }
  return code == CellBomb ? 0 : code;
}

void TBomb::PlaceFlame(std::string_view picture, int32_t col, int32_t row) {
  TExplosion* flame = Engine().Create<TExplosion>(picture);
  flame->Col = col;
  flame->Row = row;
  flame->X = CellLeft(col);
  flame->Y = CellTop(row);
  if (!InGrid(col, row)) return;
  const size_t idx = size_t(CellIndex(col, row));
  if (TWall* shadow = ShadowSprites[idx]) shadow->Visible = false;
  // A count, not a flag: flames of several bombs may share a cell, which burns until the last of
  // them has taken its own count back.
  ++FlameGrid[idx];
  FlameOwnerGrid[idx] = Owner;
}

TExplosion::TExplosion(TSpriteEngine& engine, std::string_view pictureName) : TMyImageSprite(engine) {
  if (LoadPicture(pictureName)) Picture->Transparent = true;
  Width = Height = 32;
  FrameCount = 6;
  Looped = false;
  // Six frames at this rate would take 400 ms; Move ends the flame after 300, at about frame
  // position 4.5.
  FrameRate = 0.015;
  Z = 2000;
  BornAt = int32_t(GameClock);
}

void TExplosion::Move(int moveCount) {
  TMyImageSprite::Move(moveCount);
  if (IsDead()) return;
  if (std::abs(Since(BornAt)) <= kFlameLifeMs) return;
  const int32_t idx = CellOf(Col, Row);
  if (idx >= 0) {
    if (TWall* shadow = ShadowSprites[size_t(idx)]) shadow->Visible = true;
    --FlameGrid[size_t(idx)];
  }
  Kill();
}

}  // namespace zmx
