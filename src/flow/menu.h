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
// The options page's rows after the 3D view: full screen, then back.
inline constexpr int kOptionsFullScreenItem = 5;
inline constexpr int kOptionsBackItem = 6;
// The highest item of a menu page.
int MenuPageItems(int page);
// Pixels from one item of a page to the next: the top page, with seven
// items, sets them closer so that all fit in the item panel.
int MenuItemPitch(int page);
// What a menu input (1 up, 2 down, 3 left, 4 right, 5 fire) does to the
// value of the item under the pointer (volumes, wins, difficulty), with the
// click sound.
void MenuPointerAct(int input);
// Carries out the item under the pointer.
void CarryOutMenuItem();

}  // namespace zmx
