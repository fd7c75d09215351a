/*
 * Switches between screen modes. OpenScreenMode first clears away what the old mode left, using
 * ScreenMode while it still names that mode, then stores the new mode, loads packs and resets the
 * state the new screen starts from. ScreenReady goes up again only as the last step, once this
 * setup is complete.
 */
#include "app/screen_modes.h"

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/lockstep_play.h"
#include "app/settings.h"
#include "assets/packs.h"
#include "flow/controls.h"
#include "flow/passwords.h"
#include "flow/screens.h"
#include "render/help.h"
#include "render/presentation.h"

namespace zmx {

namespace {

void TearDown(int mode) {
  TSpriteEngine& engine = MainForm->SpriteEngine;
  switch (mode) {
    case ScreenModes::None: return;
    case ScreenModes::Play:
      ScreenReady = false;
      Paused = PausedByKey = WasPaused = false;
      PausedTotal = 0;
      GameClock = TickClock;
      engine.FreeKilledSprites();
      engine.RemoveAllSprites();
      return;
    default:
      ScreenReady = false;
      engine.RemoveAllSprites();
      return;
  }
}

void SetUpPlay() {
  StepBase = TickClock;
  StepAccumulator = 0;
  CheatProgress[0] = CheatProgress[1] = 0;
  NextStageRequest = false;
  Paused = PausedByKey = WasPaused = false;
  GameClock = TickClock;
  HintPointerCount = 0;
  HintPointersShown = false;
  RemoteBombsLaid = 0;
  // Stage 0 asks for a new run; with another number the last result, the carried flames and bombs
  // and the world stay as they are. A positive beg_level replaces stage 1 before the world is
  // worked out, so the two agree: stage 1 gives 0 / n + 1 = world 1.
  if (StageNumber == 0) {
    LastRoundResult = 0;
    StageNumber = 1;
    for (int p = 1; p <= 4; ++p) CarriedFlameLength[size_t(p)] = CarriedMaxBombs[size_t(p)] = 1;
    if (beg_level > 0) StageNumber = beg_level;
    WorldNumber = GameKind == GameKinds::Story ? (StageNumber - 1) / kStoryStagesPerWorld + 1
                                               : (StageNumber - 1) / kBattleArenasPerWorld + 1;
  }
  StagePhase = StagePhases::Building;
  LoadSaveSettings(SettingsMode::GameStartLoad);
  BindControlKeys();
  // Must follow the load above, which has just overwritten the settings from this machine's file.
  if (LockstepPlay* lockstep = ActiveLockstepPlay(); lockstep && lockstep->Playing())
    lockstep->ReapplySettings(*MainForm);
}

}  // namespace

void OpenScreenMode(int mode) {
  TearDown(ScreenMode);
  // A fire press that chose the new mode must not act in it again; held
  // directions stay.
  MainForm->Input.ClearStatesFrom(4);
  ScreenMode = uint8_t(mode);
  LoadPacksForMode();
  switch (mode) {
    case ScreenModes::MainMenu:
      MenuAction = 0;
      MenuPointerPos = 0.0;
      MenuInput = 0;
      LastMenuInput = 0;
      // While this flag is set, the load at game start leaves num_of_wins alone; returning to the
      // main page ends that.
      if (MenuPage == MenuPages::Main) BattlePasswordTaken = false;
      break;
    case ScreenModes::Play: SetUpPlay(); break;
    case ScreenModes::Farewell: MenuPointerPos = 1.0; break;
    case ScreenModes::Help:
      LoadHelpText();
      HelpScroll = 30;
      MenuPointerPos = 1.0;
      break;
    case ScreenModes::Password:
      BlinkMark = TickClock;
      TypedPassword.clear();
      OfferedPassword = continue_code;
      PasswordRefusalShown = false;
      SetupPasswordScreen();
      break;
    case ScreenModes::ControlSetup:
      BlinkMark = TickClock;
      AwaitingKey = 0;
      SetupColumn = 1;
      SetupRow = 1;
      break;
    default: break;
  }
  ScreenReady = true;
}

}  // namespace zmx
