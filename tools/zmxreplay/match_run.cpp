/*
 * Plays a network match's record in a headless game and turns what was gathered into text.
 * PlayMatchRecord starts a LiveGame, sets the record to be watched, then drives the message loop
 * and moves the tick clock itself until the playback ends, the game closes or no step comes for
 * too long. The result is filled from the playback before the watch ends, so MatchPlaybackText
 * needs no running game and also works on a run that was cut short.
 */
#include "match_run.h"

#include <cstdio>
#include <optional>
#include <sstream>

#include "app/game_state.h"
#include "replay_run.h"

namespace zmx::replay {

namespace {

// Tick clock time per pass: a few steps, and a frame, each pass.
constexpr uint32_t kPassMs = 50;
// Passes without a step before the playback is given up as stuck (a round
// change takes a few).
constexpr int kStuckPasses = 20000;

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

// Machines count from 0 but are shown from 1: machine 0 reads "host", machine 1 reads "machine 2".
// The computer's mark sits in the same field, so it is tested first.
std::string SeatText(const net::Seat& seat) {
  if (seat.machine == net::kComputerSeat) return "computer (skill " + std::to_string(seat.skill) + ")";
  return seat.machine == 0 ? "host" : "machine " + std::to_string(seat.machine + 1);
}

}  // namespace

MatchPlaybackResult PlayMatchRecord(const std::string& recordPath, const std::string& resourcePath,
                                    const std::string& settings) {
  MatchPlaybackResult result;
  LiveGame game(resourcePath, DefaultSessionSettings() + settings);
  if (!game.Start()) {
    result.error = "the game did not start with " + resourcePath;
    return result;
  }
  // The playback pointer on the next line is dereferenced without a test, which holds only because
  // a failed watch has returned here with its message in result.error.
  if (!WatchMatchRecord(recordPath, result.error)) return result;
  RecordPlayback& playback = *ActiveRecordPlayback();
  result.record = playback.Record();
  int idle = 0;
  while (!playback.Ended()) {
    const uint32_t before = playback.StepsPlayed();
    if (!game.Pass()) {
      result.error = "the game closed at step " + std::to_string(before);
      break;
    }
    game.hp.clock.now += kPassMs;
    // Counts passes in a row without a step; a single step sets it back to 0. At 50 ms a pass,
    // giving up takes more than 1000 seconds of tick clock.
    idle = playback.StepsPlayed() == before ? idle + 1 : 0;
    if (idle > kStuckPasses) {
      result.error = "no step was played after step " + std::to_string(before) + " (screen " +
                     std::to_string(int(ScreenMode)) + ")";
      break;
    }
  }
  // Both error exits from the loop come through here too, so a broken run still reports its steps
  // and checkpoints. The copies come before EndRecordWatch() because `playback` refers to the
  // watched playback.
  result.stepsPlayed = playback.StepsPlayed();
  result.checkpoints = playback.Checkpoints();
  result.endNotice = playback.EndNotice();
  EndRecordWatch();
  return result;
}

std::string MatchPlaybackText(const MatchPlaybackResult& r) {
  const net::MatchSettings& s = r.record.settings;
  std::ostringstream out;
  out << (s.gameKind == 2 ? "battle in arena " : "story from stage ") << int(s.stage) << ", wins " << int(s.wins)
      << ", difficulty " << int(s.difficulty) << ", seed " << s.seed << ", input delay " << int(s.inputDelay) << "\n";
  for (size_t i = 0; i < s.seats.size(); ++i) out << "place " << i + 1 << ": " << SeatText(s.seats[i]) << "\n";
  // The checksums the machine that wrote the record took beside the
  // playback's: the first that differs is where its play went its own way.
  const std::vector<uint32_t>& sent = r.record.checksums;
  std::optional<uint32_t> ownWayAt;
  for (size_t i = 0; i < r.checkpoints.size(); ++i) {
    const RecordPlayback::StepChecksum& c = r.checkpoints[i];
    out << "checkpoint " << c.step << ' ' << Hex(c.checksum);
    // Checksums are paired by position, the first written one with the first checkpoint.
    // Checkpoints past the end of the written list are printed alone.
    if (i < sent.size()) {
      out << " written " << Hex(sent[i]);
      if (sent[i] != c.checksum) {
        out << " differs";
        if (!ownWayAt) ownWayAt = c.step;
      }
    }
    out << (c.step == r.record.divergedAt ? "  <- the machines differed here" : "") << "\n";
  }
  out << "played " << r.stepsPlayed << " of " << r.record.steps.size() << " steps\n";
  if (ownWayAt)
    out << "the machine that wrote the record went its own way before step " << *ownWayAt << "\n";
  else if (!sent.empty())
    out << "the machine that wrote the record played as the playback does (up to step " << net::kChecksumEvery * sent.size()
        << ")\n";
  out << r.endNotice << "\n";
  return out.str();
}

}  // namespace zmx::replay
