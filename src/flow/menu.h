#pragma once
// The main menu: its pages, the pointer and the flags.
#include <string>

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
// The options page's rows from the 3D view on: 3D view, full screen,
// marks, then back.
inline constexpr int kOptions3dItem = 4;
inline constexpr int kOptionsFullScreenItem = 5;
inline constexpr int kOptionsMarksItem = 6;
inline constexpr int kOptionsBackItem = 7;
// The highest item of a menu page.
int MenuPageItems(int page);
// Pixels from one item of a page to the next: the top page, with seven
// items, sets them closer so that all fit in the item panel. The options
// page keeps the wider pitch of its first rows, its last row low in the
// panel.
int MenuItemPitch(int page);
// The line item n of a page is centred on.
int ItemLine(int page, int item);
// What a menu input (1 up, 2 down, 3 left, 4 right, 5 fire) does to the
// value of the item under the pointer (volumes, wins, difficulty), with the
// click sound.
void MenuPointerAct(int input);
// Who plays a battle of `players` players, as one of the steps the battle
// page offers with left and right on the row of that many players: step 0
// people only, then one computer player easy, normal, hard, then two, and
// so on up to all but place 1. The computer players take the last places.
// A line-up set otherwise (on the control set-up) reads as the step of its
// number of computer players and their highest skill.
int BattleLineUpIndex(int players);
void SetBattleLineUp(int players, int index);
// One step left (-1) or right (+1), written to config.ini.
void StepBattleLineUp(int players, int step);
// "2 PEOPLE", "1 PERSON, 3 CPU HARD", "2 PEOPLE, 2 CPU MIXED".
std::string BattleLineUpText(int players);
// Carries out the item under the pointer.
void CarryOutMenuItem();

}  // namespace zmx
