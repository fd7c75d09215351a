#pragma once
// The sprite engine: owns every sprite of the playfield and the menus.
// Its sprites, drawing order and move pass come with the playfield code;
// until then it holds nothing.
namespace zmx {

class Surface;

class TSpriteEngine {
 public:
  void Move(int moveCount) { (void)moveCount; }
  void Draw(Surface& target) { (void)target; }
  void FreeKilledSprites() {}
  void RemoveAllSprites() {}
};

}  // namespace zmx
