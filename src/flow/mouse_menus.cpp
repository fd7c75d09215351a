#include "flow/mouse_menus.h"

#include <algorithm>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "audio/sound_effects.h"
#include "flow/controls.h"
#include "flow/menu.h"
#include "flow/screens.h"
#include "platform/vk.h"

namespace zmx {

namespace {

constexpr int kLeftButton = 1, kRightButton = 3;

// The items' band across the page: from the pointer's left to past the
// longest label.
constexpr int kItemsLeft = 120, kItemsRight = 520;
// Item n's label and pointer are centred on the line 248 + pitch (n - 1).
constexpr int kFirstItemLine = 248;

// The volume bars of the options page: 16 steps over the bar's inner part.
constexpr int kVolumeBarLeft = 345, kVolumeBarWidth = 112;

// Whether a menu page with items is up and takes the mouse.
bool MenuPageUp() {
  return ScreenMode == ScreenModes::MainMenu && PendingScreenMode == ScreenModes::None && KeyErrorNotice == 0 &&
         MenuPage >= MenuPages::Main && MenuPage <= MenuPages::Options && MenuPointerPos >= 1.0;
}

void Select(int item) {
  if (item == int(MenuPointerPos)) return;
  MenuPointerPos = item;
  PlaySound("stuk");
}

// The volume the options page's bar shows for a click at x.
int VolumeAt(int x) { return std::clamp((x - kVolumeBarLeft + 3) * 16 / (kVolumeBarWidth - 6), 0, 16); }

void ClickMenuItem(int button, int item, int x) {
  Select(item);
  const bool valueRow = (MenuPage == MenuPages::Options && (item == 1 || item == 2)) ||
                        (MenuPage == MenuPages::Story && item == 5) || (MenuPage == MenuPages::Battle && item == 4);
  if (!valueRow) {
    if (button == kLeftButton) MenuAction = 2;
    return;
  }
  if (MenuPage == MenuPages::Options && button == kLeftButton && x >= kVolumeBarLeft &&
      x < kVolumeBarLeft + kVolumeBarWidth) {
    const int target = VolumeAt(x);
    int32_t& volume = item == 1 ? musicVolume : soundVolume;
    for (int guard = 0; volume != target && guard < 64; ++guard) {
      const int before = volume;
      MenuPointerAct(target < volume ? 3 : 4);
      if (volume == before) break;
    }
    return;
  }
  MenuPointerAct(button == kLeftButton ? 4 : 3);
}

}  // namespace

int MenuItemAt(int page, int x, int y) {
  if (x < kItemsLeft || x >= kItemsRight) return 0;
  const int pitch = MenuItemPitch(page);
  // Each item owns the band of one pitch around its line.
  const int top = kFirstItemLine - pitch / 2;
  if (y < top) return 0;
  const int item = (y - top) / pitch + 1;
  return item <= MenuPageItems(page) ? item : 0;
}

bool ControlCellAt(int x, int y, int& column, int& row) {
  // Columns as the cursor frames them: 96 pixels from 26 + 110 column.
  const int cx = x - 136;
  if (cx < 0 || cx % 110 >= 96 || cx / 110 >= 4) return false;
  column = cx / 110 + 1;
  if (y >= kWhoPlaysCursorY && y < kWhoPlaysCursorY + 48) {
    row = kWhoPlaysRow;
    return true;
  }
  // Action rows are 37 pixels apart, centred at 126 + 37 row.
  const int ry = y - (126 + 37 - 18);
  if (ry < 0 || ry / 37 >= 6) return false;
  row = ry / 37 + 1;
  return true;
}

void MenuMouseMove(int x, int y) {
  if (MenuPageUp()) {
    if (const int item = MenuItemAt(MenuPage, x, y)) Select(item);
    return;
  }
  if (ScreenMode == ScreenModes::ControlSetup && !AwaitingKey) {
    int column = 0, row = 0;
    if (ControlCellAt(x, y, column, row) && (column != SetupColumn || row != SetupRow)) {
      SetupColumn = column;
      SetupRow = row;
      PlaySound("stuk");
    }
  }
}

void MenuMouseDown(int button, int x, int y) {
  if (!MainForm || (button != kLeftButton && button != kRightButton)) return;
  uint16_t key = 0;
  if (MenuPageUp()) {
    if (const int item = MenuItemAt(MenuPage, x, y)) {
      ClickMenuItem(button, item, x);
      return;
    }
    // Back, except on the top page (where Esc leaves the game).
    if (button == kRightButton && MenuPage != MenuPages::Main) key = vk::Escape;
  } else if (ScreenMode == ScreenModes::ControlSetup) {
    int column = 0, row = 0;
    if (button == kRightButton) key = vk::Escape;
    else if (!AwaitingKey && ControlCellAt(x, y, column, row)) {
      SetupColumn = column;
      SetupRow = row;
      key = vk::Return;
    }
  } else if (ScreenMode == ScreenModes::Password) {
    // The code box (the password picture at 158, 240).
    const bool onBox = x >= 158 && x < 158 + 324 && y >= 240 && y < 240 + 56;
    if (button == kRightButton) key = vk::Escape;
    else if (onBox) key = vk::Return;
  }
  if (key != 0) MainForm->FormKeyDown(key);
}

}  // namespace zmx
