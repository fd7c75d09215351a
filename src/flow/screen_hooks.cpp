#include "flow/screens.h"

#include "app/game_state.h"
#include "world/stage_build.h"

// Screen logic and drawing that the stage flow, menus, passwords and the
// control set-up fill in. The shell calls each at its place in the tick.
namespace zmx {
void StageStep() {
  if (StagePhase == 0) StageBuild();
}
void QuitConfirmInput() {}
void DrawStatusBoards(Surface&) {}
void DrawBonusPanels(Surface&) {}
void DrawPlayOverlays(Surface&) {}
}  // namespace zmx
