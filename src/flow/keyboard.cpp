// The key-down dispatcher and the key-up handler.
#include "app/game_state.h"
#include "app/main_form.h"
#include "app/net_match.h"
#include "app/record_playback.h"
#include "app/settings.h"
#include "audio/sound_effects.h"
#include "flow/controls.h"
#include "flow/network_screen.h"
#include "flow/passwords.h"
#include "flow/screens.h"
#include "platform/vk.h"

namespace zmx {

namespace {

void ResumePlay() { Paused = PausedByKey = false; }

void CheatKey(uint16_t key) {
  const char letter = char(key & 0xFF);
  for (int i = 0; i < 2; ++i) {
    const std::string& code = CheatCodes[i];
    if (code.empty()) continue;
    ++CheatProgress[i];
    if (CheatProgress[i] <= int32_t(code.size()) && code[size_t(CheatProgress[i] - 1)] == letter) {
      if (CheatProgress[i] == int32_t(code.size())) {
        CheatProgress[i] = 0;
        if (i == 0) KillAllRequest = true;
        else NextStageRequest = true;
      }
    } else {
      CheatProgress[i] = 0;
    }
  }
}

}  // namespace

void DispatchKeyDown(uint16_t& key) {
  // 0. A network match: Esc leaves it, Pause pauses every machine; no
  // cheat codes and no quit confirmation.
  if (ScreenMode == ScreenModes::Network) {
    if (NetworkScreenKey(key)) key = 0;
    return;
  }
  if (NetMatch* net = ActiveNetMatch(); net && net->Playing() && ScreenMode == ScreenModes::Play) {
    if (key == vk::Escape) {
      NetworkScreenKey(key);
      key = 0;
    } else if (key == vk::Pause && PlayOverlay == PlayOverlays::None && !net->Finished()) {
      net->TogglePause();
    }
    return;
  }
  // A watched match record: Esc returns to the menu; the record alone
  // steers play and pauses it.
  if (ActiveRecordPlayback() && ScreenMode == ScreenModes::Play) {
    if (key == vk::Escape) {
      EndRecordWatch();
      key = 0;
    }
    return;
  }
  // 1. Help screen: a page up or down.
  if (ScreenMode == ScreenModes::Help) {
    if (key == vk::Prior) HelpScroll += 416;
    if (key == vk::Next) HelpScroll -= 416;
  }
  // 2. Farewell screen: Esc ends the program.
  if (ScreenMode == ScreenModes::Farewell && key == vk::Escape) {
    if (MainForm) MainForm->Close();
    return;
  }
  // 3. The unassigned-key notice is cleared by Esc.
  if (KeyErrorNotice == 2 && key == vk::Escape) {
    KeyErrorNotice = 0;
    key = 0;
  }
  // 4. Esc on the top menu page leaves the game.
  if (ScreenMode == ScreenModes::MainMenu && key == vk::Escape && MenuPage == MenuPages::Main)
    PendingScreenMode = ScreenModes::Farewell;
  // 5. Options page.
  if (MenuPage == MenuPages::Options) {
    PlaySound("stuk");
    if (key == vk::Escape) {
      MenuPage = MenuPages::Main;
      PendingScreenMode = ScreenModes::MainMenu;
    }
  }
  // 6. Password screen.
  if (MenuPage == MenuPages::Password) {
    PlaySound("stuk");
    if (key == vk::Escape) {
      MenuPage = MenuPages::Main;
      PendingScreenMode = ScreenModes::MainMenu;
    } else {
      PasswordScreenKey(key);
    }
  }
  // 7. Control set-up.
  if (MenuPage == MenuPages::ControlSetup) {
    PlaySound("stuk");
    const bool alt = MainForm && MainForm->P.input.AltDown();
    ControlSetupKey(key, alt);
  }
  // 8. Esc on the other menu pages goes back to the top page.
  if (ScreenMode == ScreenModes::MainMenu && key == vk::Escape &&
      (MenuPage == MenuPages::Story || MenuPage == MenuPages::Battle || MenuPage == MenuPages::Options)) {
    MenuPage = MenuPages::Main;
    PendingScreenMode = ScreenModes::MainMenu;
    key = 0;
  }
  // 9. Digits choose the number of wins on its item of the battle page.
  if (ScreenMode == ScreenModes::MainMenu && MenuPage == MenuPages::Battle && MenuPointerPos == 4.0 &&
      !BattlePasswordTaken && key >= '1' && key <= '5') {
    num_of_wins = key - '0';
    LoadSaveSettings(SettingsMode::Save);
  }
  // 10. Digits choose the difficulty on its item of the story page.
  if (ScreenMode == ScreenModes::MainMenu && MenuPage == MenuPages::Story && MenuPointerPos == 5.0 && key >= '1' &&
      key <= '3') {
    difficulty = key - '0';
    LoadSaveSettings(SettingsMode::Save);
  }
  if (ScreenMode == ScreenModes::Play && StagePhase == StagePhases::Running) {
    // 11. Esc opens the quit confirmation.
    if (key == vk::Escape && PlayOverlay == PlayOverlays::None && !Paused) {
      PlayOverlay = PlayOverlays::QuitConfirm;
      OverlayInputLatch = 0;
      MenuPointerPos = 1.0;
      Paused = true;
      PauseStart = TickClock;
      PausedByKey = false;
      key = 0;
    }
    // 12. Esc closes an overlay.
    if (key == vk::Escape && PlayOverlay != PlayOverlays::None) {
      if (PlayOverlay == PlayOverlays::QuitConfirm) {
        PlayOverlay = PlayOverlays::None;
        ResumePlay();
      } else {
        PlayOverlay = PlayOverlays::None;
        MenuPage = MenuPages::Main;
        PendingScreenMode = ScreenModes::MainMenu;
      }
    }
    // 13. Pause, and Esc during a pause of the Pause key.
    if (key == vk::Pause && PlayOverlay == PlayOverlays::None) {
      if (!Paused) {
        Paused = true;
        PauseStart = TickClock;
        PausedByKey = true;
      } else if (PausedByKey) {
        ResumePlay();
      }
    } else if (key == vk::Escape && PlayOverlay == PlayOverlays::None && Paused && PausedByKey) {
      ResumePlay();
    }
    // 14. Cheat codes.
    if (!Paused) CheatKey(key);
  }
  // 15. Esc leaves the ending and the help screen.
  if ((ScreenMode == ScreenModes::Ending || ScreenMode == ScreenModes::Help) && key == vk::Escape) {
    MenuPage = MenuPages::Main;
    PendingScreenMode = ScreenModes::MainMenu;
    key = 0;
  }
}

void DispatchKeyUp(uint16_t&) {
  if (KeyErrorNotice == 1) KeyErrorNotice = 2;
}

}  // namespace zmx
