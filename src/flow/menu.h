#pragma once
// The main menu: its pages, the pointer and the flags.
#include "world/sprite_engine.h"
#include "world/stage_build.h"

namespace zmx {



class TMenuPointer final : public TMyImageSprite {
 public:
  explicit TMenuPointer(TSpriteEngine& engine);
  void Move(int moveCount) override;
};

// The four flags of the main menu and the password screen.
void CreateMenuFlags();
// The highest item of a menu page.
int MenuPageItems(int page);
// Carries out the item under the pointer.
void CarryOutMenuItem();

}  // namespace zmx
