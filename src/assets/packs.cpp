/*
 * Works out from the screen mode and world whether the asset pack must change, and passes the old
 * and new pack names to SwitchPack. The loaded mode and world are updated only afterwards, because
 * the old name is derived from them.
 */
#include "assets/packs.h"

#include "app/game_state.h"

namespace zmx {

int32_t LoadedMode;
int32_t LoadedWorld;
std::string PackInForce;

std::string PackOfMode(int mode, int world) {
  switch (mode) {
    case ScreenModes::MainMenu: return "pack_menu";
    case ScreenModes::Play: return world == 0 ? std::string() : "pack_stage" + std::to_string(world);
    case ScreenModes::Farewell: return "pack_goodby";
    case ScreenModes::Help: return "pack_help";
    case ScreenModes::Password: return "pack_password";
    case ScreenModes::ControlSetup: return "pack_keyboard";
    case ScreenModes::Ending: return "pack_congratulations";
    case ScreenModes::Network: return "pack_menu";
    default: return {};
  }
}

void LoadPacksForMode() {
  if (ScreenMode == LoadedMode && (ScreenMode != ScreenModes::Play || WorldNumber == LoadedWorld)) return;
  const std::string oldPack = PackOfMode(LoadedMode, LoadedWorld);
  const std::string newPack = PackOfMode(ScreenMode, WorldNumber);
  SwitchPack(oldPack, newPack);
  // Other modes leave the last play world in place; PackOfMode reads it only for Play.
  if (ScreenMode == ScreenModes::Play) LoadedWorld = WorldNumber;
  LoadedMode = ScreenMode;
}

}  // namespace zmx
