#pragma once
// A network match played again from its record, with no network: the game
// is set up from the record's settings as the match was (seed, places, the
// step clock, computer places from their brains), and each step's controls,
// pause and leaving players come from the record. The checksums taken at
// every 64th step are the ones the machines exchanged, so that they show
// which machine went its own way and from when.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lockstep_play.h"
#include "net/match_record.h"

namespace zmx {

class RecordPlayback final : private IStepSource {
 public:
  struct StepChecksum {
    uint32_t step = 0;
    uint32_t checksum = 0;
  };

  explicit RecordPlayback(net::MatchRecord record) : record_(std::move(record)) {}

  // What in the record this game cannot play, as a sentence; "" when it
  // can play it. Reads the level file in use.
  static std::string Unplayable(const net::MatchRecord& record);
  // Sets the game up; the steps run on the ticks that follow.
  void Start() { play_.SetUpGame(record_.settings); }

  LockstepPlay& Play() { return play_; }
  const net::MatchRecord& Record() const { return record_; }
  // Every step of the record is played, or the match was decided (results
  // or game over) before its last step.
  bool Ended() const { return next_ >= record_.steps.size() || play_.Finished(); }
  uint32_t StepsPlayed() const { return play_.StepsPlayed(); }
  const std::vector<StepChecksum>& Checkpoints() const { return checkpoints_; }
  // Where the playback stopped and where the machines differed, as a
  // sentence for the player.
  std::string EndNotice() const;

 private:
  std::optional<net::StepInput> NextStep(TMainForm& form) override;
  void Checkpoint(uint32_t step, uint32_t checksum) override;

  net::MatchRecord record_;
  size_t next_ = 0;
  std::vector<StepChecksum> checkpoints_;
  LockstepPlay play_{*this};
};

// Reads and checks a record file; nothing, with `error`, when it cannot be
// read, decoded or played.
std::optional<net::MatchRecord> LoadMatchRecord(const std::string& path, std::string& error);

// The record being watched in this game; nullptr otherwise.
RecordPlayback* ActiveRecordPlayback();
// Reads the record at `path` and plays it on the play screen; false, with
// `error`, when it cannot be played. Needs the game started.
bool WatchMatchRecord(const std::string& path, std::string& error);
// Stops watching and shows the top menu page.
void EndRecordWatch();

}  // namespace zmx
