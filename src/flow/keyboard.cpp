// The key-down dispatcher and the key-up handler.
#include "app/game_state.h"
#include "app/main_form.h"
#include "flow/screens.h"
#include "platform/vk.h"

namespace zmx {

void DispatchKeyDown(uint16_t& key) {
  // Help screen: a page up or down.
  if (ScreenMode == 4) {
    if (key == vk::Prior) HelpScroll += 416;
    if (key == vk::Next) HelpScroll -= 416;
  }
  // Farewell screen: Esc ends the program.
  if (ScreenMode == 3 && key == vk::Escape) {
    if (MainForm) MainForm->Close();
    return;
  }
  if (KeyErrorNotice == 2 && key == vk::Escape) {
    KeyErrorNotice = 0;
    key = 0;
  }
  if (ScreenMode == 1 && key == vk::Escape && MenuPage == 1) PendingScreenMode = 3;
  if (ScreenMode == 1 && key == vk::Escape && (MenuPage == 2 || MenuPage == 3 || MenuPage == 4)) {
    MenuPage = 1;
    PendingScreenMode = 1;
    key = 0;
  }
  if (ScreenMode == 2 && StagePhase == 2) {
    if (key == vk::Escape && PlayOverlay == 0 && !Paused) {
      PlayOverlay = 8;
      OverlayInputLatch = 0;
      MenuPointerPos = 1.0;
      Paused = true;
      PauseStart = TickClock;
      PausedByKey = false;
      key = 0;
    } else if (key == vk::Escape && PlayOverlay != 0) {
      if (PlayOverlay == 8) {
        PlayOverlay = 0;
        Paused = PausedByKey = false;
      } else {
        PlayOverlay = 0;
        MenuPage = 1;
        PendingScreenMode = 1;
      }
    }
    if (key == vk::Pause && PlayOverlay == 0) {
      if (!Paused) {
        Paused = true;
        PauseStart = TickClock;
        PausedByKey = true;
      } else if (PausedByKey) {
        Paused = PausedByKey = false;
      }
    } else if (key == vk::Escape && PlayOverlay == 0 && Paused && PausedByKey) {
      Paused = PausedByKey = false;
    }
  }
  if ((ScreenMode == 7 || ScreenMode == 4) && key == vk::Escape) {
    MenuPage = 1;
    PendingScreenMode = 1;
    key = 0;
  }
}

void DispatchKeyUp(uint16_t&) {
  if (KeyErrorNotice == 1) KeyErrorNotice = 2;
}

}  // namespace zmx
