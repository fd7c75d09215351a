#pragma once
// Per-tick logic and drawing of the screens the frame loop calls.
#include <cstdint>

namespace zmx {

class Surface;

// Play
void StageStep();               // stage logic; builds the stage while StagePhase is Building
void QuitConfirmInput();        // input of the quit confirmation (PlayOverlays::QuitConfirm)
void DrawStatusBoards(Surface& layer);
void DrawBonusPanels(Surface& target);
void DrawPlayOverlays(Surface& target);

// Menus, passwords, control set-up
void MainMenuTick();
void DrawMainMenu(Surface& target);
// Text drawn over the finished menu frame (after the 3D quads).
void DrawMenuTexts(Surface& target);
void MoveMenuSprites();
void DrawMainMenuBackground(Surface& target);
void DrawPasswordScreen(Surface& target);
void SetupPasswordScreen();

// Keys
void DispatchKeyDown(uint16_t& key);
void DispatchKeyUp(uint16_t& key);

}  // namespace zmx
