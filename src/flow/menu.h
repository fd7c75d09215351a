#pragma once
// The main menu: its pages, the pointer and the flags.
#include "world/sprite_engine.h"
#include "world/stage_build.h"

namespace zmx {



// The pointer beside the item chosen on a menu page. Its picture is a still
// one: the animation position it carries (which runs between -1 and 0, as
// it has no frame count) decides nothing, and frame 0 is drawn always.
class TMenuPointer final : public TMyImageSprite {
 public:
  explicit TMenuPointer(TSpriteEngine& engine);
  void Move(int moveCount) override;
  void Draw(Surface& target) override;
};

// The four flags of the main menu and the password screen.
void CreateMenuFlags();
// The highest item of a menu page.
int MenuPageItems(int page);
// Pixels from one item of a page to the next: the top page, with seven
// items, sets them closer so that all fit in the item panel.
int MenuItemPitch(int page);
// Carries out the item under the pointer.
void CarryOutMenuItem();

}  // namespace zmx
