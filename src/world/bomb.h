#pragma once
// TBomb: a bomb lying in a cell until its fuse runs out, its owner sets it
// off by remote control or a flame reaches it; it then bursts into a cross
// of TExplosion flames. TExplosion: one flame on one cell for 300 ms.
#include <cstdint>
#include <string_view>

#include "world/sprite_engine.h"

namespace zmx {

inline constexpr int32_t kBombFuseMs = 2000;
inline constexpr int32_t kFlameLifeMs = 300;

class TBomb : public TMyImageSprite {
 public:
  // Picture "bomb", 32 wide, all its frames looped at 0.005 frames/ms,
  // laid now; creates its shadow ("shadow1", 32 x 9, Z -1).
  explicit TBomb(TSpriteEngine& engine);
  void Move(int moveCount) override;

  int32_t Owner = 0;
  int32_t BlastLength = 0;
  int32_t LaidAt = 0;
  int32_t Kind = 1;  // 1 timed, 2 remote-controlled
  int32_t Serial = 0;
  TMyImageSprite* Shadow = nullptr;

 private:
  void Explode();
  // What an arm finds in cell (atCol, atRow): -1 off the field, 0 passable (empty
  // or another bomb), otherwise the cell code. A brick found intact starts
  // to break.
  static int32_t Probe(double atRow, double atCol);
  // A flame with the given picture on cell (col, row), counted in FlameGrid.
  void PlaceFlame(std::string_view picture, int32_t col, int32_t row);
};

// A new bomb of player `owner` on cell (col, row): counted in BombsOut,
// marked in BlockGrid, at the cell's pixel position lifted by 16, Z 1999.
TBomb* PlaceBomb(TSpriteEngine& engine, int32_t owner, int32_t col, int32_t row, int32_t blastLength,
                 int32_t kind);

class TExplosion : public TMyImageSprite {
 public:
  // The picture drawn with transparency, 32 x 32, six frames not looped
  // at 0.015 frames/ms, Z 2000, born now.
  TExplosion(TSpriteEngine& engine, std::string_view pictureName);
  void Move(int moveCount) override;

  int32_t BornAt = 0;
};

}  // namespace zmx
