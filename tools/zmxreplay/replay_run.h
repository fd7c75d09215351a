#pragma once
// Running the game on the headless platform for recording, playback and
// the soak: a game folder of its own, a per-stage log, and playback of a
// recording with its summary.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/replay.h"
#include "platform/headless/headless_platform.h"

namespace zmx::replay {

// A temporary folder that holds resource.dat and config.ini; removed with
// everything in it when destroyed.
class GameFolderCopy {
 public:
  // Copies the archive and writes the settings text (none when empty).
  GameFolderCopy(const std::string& resourcePath, const std::string& settings);
  ~GameFolderCopy();
  GameFolderCopy(const GameFolderCopy&) = delete;
  GameFolderCopy& operator=(const GameFolderCopy&) = delete;
  const std::string& Path() const { return path_; }
  bool Ok() const { return ok_; }

 private:
  std::string path_;
  bool ok_ = false;
};

// The settings the recorded sessions and the soak start with.
std::string DefaultSessionSettings();

// Per-stage summary lines, built by watching the game state after every
// pass of the message loop.
class StageLog {
 public:
  void Observe();
  // Closes the stage in play (at the end of a session) and returns the text.
  std::string Finish();
  const std::vector<std::string>& Lines() const { return lines_; }
  int StagesSeen() const { return stagesSeen_; }

 private:
  void EndStage(const std::string& how);
  bool inStage_ = false;
  int stagesSeen_ = 0;
  int32_t kind_ = 0, stage_ = 0, score_ = 0, lives_ = 0, timeLeft_ = 0, kills_ = 0;
  // The cell arrays and sprites as of the last pass in play; hashed only
  // when the stage ends.
  std::string grid_;
  double started_ = 0;
  std::array<int32_t, 5> rounds_{}, frags_{}, enemyFrags_{};
  std::array<const void*, 101> enemies_{};
  std::vector<std::string> lines_;
};

// A game started on the headless platform in its own folder, optionally
// recording into a file.
class LiveGame {
 public:
  LiveGame(const std::string& resourcePath, const std::string& settings, const std::string& recordPath = "");
  ~LiveGame();
  // Starts the game (FormCreate); false when start-up failed.
  bool Start();
  // One pass of the message loop; false once the game has closed.
  bool Pass();
  uint32_t Now() const { return hp.clock.now; }
  TMainForm& Form() { return *form_; }
  HeadlessInput& Input() { return hp.input; }
  // Ends the recording (writes the file).
  bool FinishRecording() { return recorder_ ? recorder_->Finish() : true; }

  HeadlessPlatform hp;

 private:
  GameFolderCopy folder_;
  std::unique_ptr<ReplayRecorder> recorder_;
  std::unique_ptr<TMainForm> form_;
};

struct PlaybackResult {
  std::string summary;  // stage lines, then the end state and the checkpoint count
  std::optional<ReplayPlayer::Divergence> divergence;
  std::string error;    // the file could not be read or the game not started
};

PlaybackResult PlayBack(const std::string& replayPath, const std::string& resourcePath);

}  // namespace zmx::replay
