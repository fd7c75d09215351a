#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "app/main_form.h"
#include "platform/headless/headless_platform.h"
#include "replay_run.h"

namespace zmx::arena {

// A game of computer players alone on the headless platform, started from a
// copy of the archive with the given config.ini: the window is created, the
// game's and the computer players' random sources are seeded. Whatever
// happens, the game folder is given back and the sprites are freed when the
// run ends.
class HeadlessRun {
 public:
  HeadlessRun(const std::string& archive, const std::string& config, uint32_t seed);
  ~HeadlessRun();
  HeadlessRun(const HeadlessRun&) = delete;
  HeadlessRun& operator=(const HeadlessRun&) = delete;

  // Empty when the game started; otherwise what went wrong.
  const std::string& Error() const { return error_; }
  TMainForm& Form() { return *form_; }

 private:
  replay::GameFolderCopy folder_;
  std::string error_;
  bool prepared_;  // the game state reset before the platform exists
  HeadlessPlatform hp_;
  std::optional<TMainForm> form_;
};

}  // namespace zmx::arena
