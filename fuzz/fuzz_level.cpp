// The level file and the stage build: the first two bytes choose the
// section (story stage or battle arena, its number, the player count and
// difficulty), the rest is the level text.
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/random.h"
#include "app/settings.h"
#include "assets/level_file.h"
#include "platform/headless/headless_platform.h"
#include "world/stage_build.h"

namespace {

struct Game {
  Game() {
    zmx::ResetGameState();
    form = std::make_unique<zmx::TMainForm>(hp.platform);
  }
  zmx::HeadlessPlatform hp;
  std::unique_ptr<zmx::TMainForm> form;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Game game;
  if (size < 2) return 0;
  zmx::SetLevelLines(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
  game.form->SpriteEngine.RemoveAllSprites();
  game.hp.messageBox.shown.clear();
  zmx::GameKind = data[0] & 1 ? zmx::GameKinds::Battle : zmx::GameKinds::Story;
  zmx::StageNumber =
      zmx::GameKind == zmx::GameKinds::Story ? 1 + data[1] % zmx::kLastStoryStage : 1 + data[1] % zmx::kLastBattleArena;
  zmx::WorldNumber = zmx::GameKind == zmx::GameKinds::Story ? (zmx::StageNumber - 1) / zmx::kStoryStagesPerWorld + 1
                                                            : (zmx::StageNumber - 1) / zmx::kBattleArenasPerWorld + 1;
  zmx::PlayerCount = 1 + (data[0] >> 1) % 4;
  zmx::difficulty = (data[0] >> 3) % 3;
  zmx::PowersInitialised = false;
  zmx::Randomize(data[0] * 256u + data[1]);
  zmx::StageBuild();
  return 0;
}
