/*
 * Brings up the game without a window for one run and puts the shared state back afterwards. The
 * order of the members matters: the folder copy comes first, then the reset, then the platform and
 * the form.
 */
#include "headless_run.h"

#include "ai/computer_players.h"
#include "ai/seats.h"
#include "app/game_state.h"
#include "app/random.h"
#include "platform/headless/headless_platform.h"

namespace zmx::arena {

namespace {
bool ResetForRun(const replay::GameFolderCopy& folder) {
  if (!folder.Ok()) return false;
  ResetGameState();
  HeadlessInstanceMarker::ClearAll();
  GameFolder = folder.Path();
  return true;
}
}  // namespace

HeadlessRun::HeadlessRun(const std::string& archive, const std::string& config, uint32_t seed)
    : folder_(archive, config), prepared_(ResetForRun(folder_)) {
  if (!prepared_) {
    error_ = "cannot read " + archive;
    return;
  }
  form_.emplace(hp_.platform);
  form_->FormCreate();
  if (!StartupDone || form_->Closed()) {
    error_ = "the game did not start with " + archive;
    return;
  }
  // Seeding after FormCreate keeps random draws made during the start from shifting the run.
  Randomize(seed);
  SeedComputerPlayers(seed);
  ComputerOnlyGames = true;
}

HeadlessRun::~HeadlessRun() {
  if (form_ && error_.empty()) {
    ComputerOnlyGames = false;
    // The sprites must go while the form, which holds their engine, still exists.
    form_->SpriteEngine.RemoveAllSprites();
  }
  form_.reset();
  if (prepared_) GameFolder = ".";
}

}  // namespace zmx::arena
