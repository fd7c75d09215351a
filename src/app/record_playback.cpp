/*
 * Plays a recorded network match again by serving its stored steps to the lockstep play.
 * WatchMatchRecord loads and checks the file, puts the playback in the single slot behind Watched
 * and starts it; NextStep then feeds steps until none are left, while Checkpoint collects
 * checksums. EndRecordWatch empties the slot and loads the saved settings again.
 */
#include "app/record_playback.h"

#include <fstream>
#include <iterator>

#include "app/game_state.h"
#include "app/net_match.h"
#include "app/settings.h"
#include "world/stage_build.h"

namespace zmx {

namespace {

std::unique_ptr<RecordPlayback>& Watched() {
  static std::unique_ptr<RecordPlayback> playback;
  return playback;
}

}  // namespace

std::string RecordPlayback::Unplayable(const net::MatchRecord& record) {
  const net::MatchSettings& s = record.settings;
  const bool battle = s.gameKind == GameKinds::Battle;
  if (!StageSectionExists(battle, s.stage))
    return std::string(battle ? "arena " : "stage ") + std::to_string(s.stage) + " is not in this game's level file";
  if (!battle)
    for (const net::Seat& seat : s.seats)
      if (seat.machine == net::kComputerSeat) return "computer players take part in battles only";
  return "";
}

std::optional<net::StepInput> RecordPlayback::NextStep(TMainForm&) {
  // next_ counts the steps handed out, so once it reaches the record's length Ended is true as
  // well.
  if (next_ >= record_.steps.size()) return std::nullopt;
  return record_.steps[next_++];
}

// The order of the tests matters: with steps left over, the early decision is reported even if
// play also stopped short of divergedAt. All 500 steps played with divergedAt 512 gives the second
// sentence, with divergedAt 500 the third.
std::string RecordPlayback::EndNotice() const {
  const std::string differed = std::to_string(record_.divergedAt);
  const std::string played = std::to_string(StepsPlayed());
  // A match decided is played no further: a record that goes on did not
  // play this way.
  if (next_ < record_.steps.size())
    return "The match was decided at step " + played + ", yet the record goes on to step " +
           std::to_string(record_.steps.size()) + "; the machines differed at step " + differed;
  if (StepsPlayed() < record_.divergedAt)
    return "The record ends at step " + played + ", before step " + differed + " where the machines differed";
  return "End of the record: the machines differed at step " + differed;
}

void RecordPlayback::Checkpoint(uint32_t step, uint32_t checksum) { checkpoints_.push_back({step, checksum}); }

std::optional<net::MatchRecord> LoadMatchRecord(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return error = "cannot open " + path, std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<net::MatchRecord> record = net::DecodeMatchRecord(bytes, error);
  if (!record) return std::nullopt;
  // A record that decodes but cannot be played here is refused too, so callers need not ask
  // Unplayable again.
  if (std::string why = RecordPlayback::Unplayable(*record); !why.empty()) return error = why, std::nullopt;
  return record;
}

RecordPlayback* ActiveRecordPlayback() { return Watched().get(); }

// The pointer belongs to the match or playback and dangles once that is ended.
LockstepPlay* ActiveLockstepPlay() {
  if (NetMatch* net = ActiveNetMatch()) return &net->Play();
  if (RecordPlayback* watched = ActiveRecordPlayback()) return &watched->Play();
  return nullptr;
}

bool WatchMatchRecord(const std::string& path, std::string& error) {
  std::optional<net::MatchRecord> record = LoadMatchRecord(path, error);
  if (!record) return false;
  if (ActiveNetMatch()) return error = "a network game is running", false;
  // Stored before Start, so ActiveRecordPlayback already finds it while the game is set up.
  Watched() = std::make_unique<RecordPlayback>(std::move(*record));
  Watched()->Start();
  return true;
}

void EndRecordWatch() {
  if (!Watched()) return;
  Watched().reset();
  // The record's wins, difficulty and places were never written: the
  // file's come back.
  LoadSaveSettings(SettingsMode::GameStartLoad);
  Paused = PausedByKey = false;
  PlayOverlay = PlayOverlays::None;
  MenuPage = MenuPages::Main;
  PendingScreenMode = ScreenModes::MainMenu;
}

}  // namespace zmx
