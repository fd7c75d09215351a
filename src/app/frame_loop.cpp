// One tick of the frame timer: clocks, pending screen mode, music, input,
// fixed steps of play, and the frame when one is due.
#include <string>

#include "app/clock_marks.h"
#include "ai/computer_players.h"
#include "app/game_state.h"
#include "app/main_form.h"
#include "app/menu_frame.h"
#include "app/net_match.h"
#include "app/record_playback.h"
#include "app/screen_modes.h"
#include "app/settings.h"
#include "assets/packs.h"
#include "audio/mixer.h"
#include "audio/module.h"
#include "flow/controls.h"
#include "flow/key_repeat.h"
#include "flow/network_screen.h"
#include "flow/pad_setup.h"
#include "flow/play_marks.h"
#include "flow/passwords.h"
#include "flow/screens.h"
#include "platform/text.h"
#include "render/help.h"
#include "render/picture_draw.h"
#include "render/presentation.h"

namespace zmx {

namespace {

// Shows the back buffer, which still holds the frame presented last, once
// more.
void FlipUnchanged(TMainForm& form) {
  if (form.Display.Initialized()) form.P.display.PresentAgain(form.Display.BackBuffer());
  else form.Display.Flip();
}

}  // namespace

void TMainForm::RunFixedSteps() {
  const int64_t elapsed = int64_t(uint32_t(GameClock - StepBase));
  if (elapsed <= 0) return;
  while (int64_t(move_cnt) > StepAccumulator / elapsed) {
    RenderMusic();
    if (StagePhase != StagePhases::Building) {
      DriveComputerPlayers(SpriteEngine, Input);
      SpriteEngine.Move(16);
    }
    SpriteEngine.FreeKilledSprites();
    if (StagePhase == StagePhases::Running) StageStep();
    StepAccumulator += 267;
  }
}

bool TMainForm::FrameTimerTick() {
  // Nothing runs before start-up has finished.
  if (!StartupDone) return false;
  // A screen mode asked for opens now.
  if (PendingScreenMode != ScreenModes::None) {
    OpenScreenMode(PendingScreenMode);
    PendingScreenMode = ScreenModes::None;
  }
  // The packs the screen mode needs.
  LoadPacksForMode();
  // The tick clock, read again after the music is mixed ahead.
  TickClock = P.clock.TickCount();
  RenderMusic();
  TickClock = P.clock.TickCount();
  // Frames are paced by the tick clock; in a network match (or a watched
  // record of one) play sees the step clock as its tick clock.
  const uint32_t frameClock = TickClock;
  // A controller's Back, a key or the stage may end the network game within
  // this tick (and free it): it is looked up anew wherever it is used.
  if (NetMatch* const net = ActiveNetMatch()) net->Poll(frameClock);
  if (const LockstepPlay* const lockstep = ActiveLockstepPlay(); lockstep && lockstep->Playing())
    TickClock = lockstep->StepClock();
  Pads.Tick(*this);
  if (closed_) return false;
  // The game clock runs, and the controls are read, unless paused.
  if (!Paused) {
    if (WasPaused) PausedTotal += int32_t(TickClock - PauseStart);
    GameClock = TickClock - uint32_t(PausedTotal);
    if (!(ScreenMode == ScreenModes::Play && StagePhase == StagePhases::Building)) Input.Update(P.input);
  }
  // Whether this tick was paused, for the next one.
  WasPaused = Paused;
  // The screen mode's own work for this tick.
  switch (ScreenMode) {
    case ScreenModes::MainMenu:
      MenuInput = 0;
      if (Input.State(2)) MenuInput = 3;
      if (Input.State(3)) MenuInput = 4;
      if (Input.State(0)) MenuInput = 1;
      if (Input.State(1)) MenuInput = 2;
      if (Input.State(4) || Input.State(5)) MenuInput = 5;
      MainMenuTick();
      break;
    case ScreenModes::Play:
      if (!ScreenReady) break;
      if (StagePhase == StagePhases::Building && StageNumber != kStoryFinished) StageStep();
      if (StageNumber == kStoryFinished) {
        SpriteEngine.RemoveAllSprites();
        PendingScreenMode = ScreenModes::Ending;
        StagePhase = StagePhases::Building;
      }
      // Signed comparison of the unsigned difference keeps this right across
      // a wrap of the tick counter.
      if (LockstepPlay* const lockstep = ActiveLockstepPlay(); lockstep && lockstep->Playing()) {
        if (StagePhase == StagePhases::Running) lockstep->RunSteps(*this, frameClock);
      } else if (StagePhase == StagePhases::Running && int32_t(GameClock - StepBase) > 0) {
        RunFixedSteps();
      }
      PadCommands::CarryOutRumble(P.input);
      if (PlayOverlay == PlayOverlays::QuitConfirm) QuitConfirmInput();
      if (ActiveNetMatch()) NetworkScreenTick();
      break;
    case ScreenModes::Network:
      NetworkScreenTick();
      RepeatHeldKeys(*this);
      break;
    case ScreenModes::Password:
    case ScreenModes::ControlSetup: RepeatHeldKeys(*this); break;
    case ScreenModes::Help:
      Input.Update(P.input);
      if (Input.State(1)) HelpScroll -= 2;
      if (Input.State(0)) HelpScroll += 2;
      break;
    default: break;
  }
  if (closed_) return false;
  // In a network match a stage starts at the tick it is built, drawn or not:
  // the other machines wait for this one's steps, and a window that draws
  // nothing (minimised, hidden) must not hold them. Alone, a stage starts
  // once its first frame is on the screen.
  if (const LockstepPlay* const lockstep = ActiveLockstepPlay(); lockstep && lockstep->Playing())
    StartBuiltStage();
  // Whether a frame is due: at every tick when the display paces the loop or
  // no pace is kept, else at the next frame time.
  const bool due = no_sync != 0 || wait_vblank != 0 || MarkReached(frameClock, NextFrameTime);
  if (!due) return false;
  // The packs once more (the tick may have opened another screen mode), and a
  // screen to draw on.
  LoadPacksForMode();
  if (!Display.CanDraw() || !ScreenReady) return false;
  // An empty quad batch, and the next frame's time.
  QuadCount = 0;
  if (fps_max > 0) NextFrameTime = MarkAt(frameClock + uint32_t(frameInterval));
  // A main menu frame that would be the same picture as the last one is not
  // drawn again: the back buffer still holds it, the frame rate text and
  // the version text included.
  const bool unchanged = MenuFrameUnchanged(SpriteEngine, Pads.Showing());
  Surface& back = Display.BackBuffer();
  if (!unchanged) {
    DrawFrame();
    if (closed_) return true;
    // The 3D presentation draws the quads queued for the frame.
    // Text drawn straight onto the back buffer goes on after them, or the
    // quads would cover it.
    if (mode3dEnabled) {
      FlushQuadBatch();
      DrawTextOverQuads();
    }
    // The round banner and the player marks, over the finished scene.
    DrawPlayMarks(back);
    // The frame rate, when it is shown.
    if (fps_show) TextOut(back, 0, 10, std::to_string(FramesPerSecond), Rgb(255, 0, 0), 10);
  }
  // The frame rate, counted over about a second.
  if (frameClock - FpsMark >= 1024) {
    FramesPerSecond = uint32_t((uint64_t(FrameCounter) * 1024) / (frameClock - FpsMark));
    FpsMark = frameClock;
    FrameCounter = 0;
  }
  ++FrameCounter;
  // Texts and panels drawn over the frame.
  if (ScreenMode == ScreenModes::MainMenu && !unchanged) {
    TextOut(back, 0, 468, VersionText, Rgb(255, 255, 255), 8);
    DrawMenuTexts(back);
  }
  if (ScreenMode == ScreenModes::ControlSetup) DrawPadSetup(back, P.input);
  Pads.Draw(back);
  // The frame goes to the screen.
  if (unchanged) FlipUnchanged(*this);
  else Display.Flip();
  // A full redraw asked for has been done.
  FullRedraw = false;
  StartBuiltStage();
  return true;
}

void TMainForm::StartBuiltStage() {
  // A stage just built starts running: its clocks start now.
  if (ScreenMode == ScreenModes::Play && StagePhase == StagePhases::Built) {
    StagePhase = StagePhases::Running;
    KillAllRequest = false;
    StepBase = TickClock;
    GameClock = StepBase;
    Paused = PausedByKey = WasPaused = false;
    PausedTotal = 0;
    StepAccumulator = 0;
    RememberFurthestStage();
  }
}

void TMainForm::DrawFrame() {
  Surface& back = Display.BackBuffer();
  switch (ScreenMode) {
    case ScreenModes::Play:
      // The 3D presentation has no playfield layer: the backdrop and the
      // boards are queued on every frame.
      if (StageNumber <= kLastStoryStage &&
          (mode3dEnabled || (PlayfieldSurface && (StagePhase == StagePhases::Building || FullRedraw))))
        DrawBackdrop(PlayfieldSurface ? *PlayfieldSurface : back);
      if (StagePhase != StagePhases::Building) {
        if (PlayfieldSurface) DrawStatusBoards(*PlayfieldSurface);
        else if (mode3dEnabled) DrawStatusBoards(back);
        if (BoardOffset < 0) ++BoardOffset;
        if (!mode3dEnabled && PlayfieldSurface)
          back.Blit(*PlayfieldSurface, {0, 0, kScreenWidth, kScreenHeight}, 0, 0);
        // In 3D the queued backdrop and boards take the layer's place; they
        // are rendered over black, as a fresh layer is, so that no earlier
        // screen shows where they leave gaps.
        else if (mode3dEnabled)
          back.Fill(0);
        DrawBonusPanels(back);
        SpriteEngine.Draw(back);
        DrawPlayOverlays(back);
      }
      if (!mode3dEnabled) DrawTextOverQuads();
      break;
    case ScreenModes::Network:
      DrawNetworkBackdrop(back);
      if (!mode3dEnabled) DrawTextOverQuads();
      break;
    case ScreenModes::MainMenu: DrawMainMenu(back); break;
    case ScreenModes::Password:
      MoveMenuSprites();
      DrawMainMenuBackground(back);
      SpriteEngine.Draw(back);
      DimScreen(back);
      DrawPasswordScreen(back);
      break;
    case ScreenModes::ControlSetup:
      // The backdrop without the menu's item panel, which would show below
      // the control table (an archive without that picture: the menu's).
      DrawPictureOpaque(back, ImageList.Find("zast_setup") ? "zast_setup" : "zast_mainmenu", 0, 0, 0);
      DrawControlSetup(back);
      break;
    case ScreenModes::Ending: DrawEnding(back); break;
    case ScreenModes::Farewell:
      DrawFarewell(back);
      break;
    case ScreenModes::Help: DrawHelp(back); break;
    default: break;
  }
}

void TMainForm::DrawTextOverQuads() {
  Surface& back = Display.BackBuffer();
  switch (ScreenMode) {
    case ScreenModes::Play:
      if (ActiveNetMatch()) DrawNetworkNotices(back);
      else if (ActiveRecordPlayback()) DrawRecordWatchNotices(back);
      break;
    case ScreenModes::Network: DrawNetworkPage(back); break;
    default: break;
  }
}

}  // namespace zmx
