#include "assets/packs.h"

#include "app/game_state.h"

namespace zmx {

int32_t LoadedMode;
int32_t LoadedWorld;
std::string PackInForce;

std::string PackOfMode(int mode, int world) {
  switch (mode) {
    case 1: return "pack_menu";
    case 2: return world == 0 ? std::string() : "pack_stage" + std::to_string(world);
    case 3: return "pack_goodby";
    case 4: return "pack_help";
    case 5: return "pack_password";
    case 6: return "pack_keyboard";
    case 7: return "pack_congratulations";
    case 8: return "pack_menu";  // the network screen
    default: return {};
  }
}

void LoadPacksForMode() {
  if (ScreenMode == LoadedMode && (ScreenMode != 2 || WorldNumber == LoadedWorld)) return;
  const std::string oldPack = PackOfMode(LoadedMode, LoadedWorld);
  const std::string newPack = PackOfMode(ScreenMode, WorldNumber);
  SwitchPack(oldPack, newPack);
  if (ScreenMode == 2) LoadedWorld = WorldNumber;
  LoadedMode = ScreenMode;
}

}  // namespace zmx
