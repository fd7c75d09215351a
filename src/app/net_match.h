#pragma once
// Network play inside the game: the session from the lobby to the end of
// the match, the game it sets up from the host's settings, and the steps of
// play it runs.
//
// In a match the play logic sees a step clock instead of the tick clock:
// it starts at the same value on every machine and moves on by 267/16 ms
// with each step played, so that no machine's own clock reaches play. Each
// step sets every place's six control states from the session (computer
// places from their brains, as in local play), then moves the sprites and
// the stage as a fixed step of local play does. Pauses and players who
// leave take effect at a step too. Frames are still paced by the tick
// clock.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/session.h"
#include "net/transport.h"
#include "platform/clock.h"

namespace zmx {

class TMainForm;

// The step clock's value at the start of a match.
inline constexpr uint32_t kStepClockStart = 1000000;

class NetMatch {
 public:
  NetMatch(std::unique_ptr<net::ITransport> transport, net::Session session);
  ~NetMatch();
  NetMatch(const NetMatch&) = delete;
  NetMatch& operator=(const NetMatch&) = delete;

  net::Session& Session() { return session_; }
  const net::Session& Session() const { return session_; }

  // This machine's players' control states, one per place in `places`; by
  // default read from this machine's key sets (player 1's first) and
  // controllers. Tests put a script or computer players here.
  std::function<std::vector<uint8_t>(const std::vector<int>& places)> localControls;

  // The clock the session's silence rules read; by default the tick clock
  // handed to Poll. Tests that run play faster than time keep real time here.
  std::function<uint32_t()> sessionClock;

  // Once per tick with the tick clock: reads the network, and sets the game
  // up when the host has started the match.
  void Poll(uint32_t nowMs);
  // The game is set up and play runs on the step clock.
  bool Playing() const { return playing_; }
  uint32_t StepClock() const { return stepClock_; }
  // Runs the steps that are due (by the tick clock) and have arrived.
  void RunSteps(TMainForm& form, uint32_t nowMs);
  // After the play set-up has read config.ini: the host's wins, difficulty
  // and places again, and no local key or controller steering a place.
  void ReapplySettings(TMainForm& form) const;
  // Results or game over are shown: no more steps.
  bool Finished() const { return finished_; }
  // Every step played matched on every machine up to here (for tests).
  uint32_t StepsPlayed() const { return stepsPlayed_; }
  const std::vector<uint32_t>& Checksums() const { return checksums_; }

  // Pause key: asks every machine to pause or go on.
  void TogglePause();
  // Leaves the lobby or match; the menu shows again.
  void Leave();
  // What to tell the player (who left, why it ended); taken once.
  std::vector<std::string> TakeMessages();
  // The record written when the machines went out of step ("" if none).
  const std::string& DesyncRecord() const { return desyncRecord_; }

 private:
  void SetUpGame();
  void PlayStep(const net::StepInput& in, TMainForm& form);
  std::vector<uint8_t> KeyControls(TMainForm& form, const std::vector<int>& places) const;
  void WriteDesyncRecord();

  std::unique_ptr<net::ITransport> transport_;
  net::Session session_;
  bool playing_ = false;
  bool finished_ = false;
  bool endNoted_ = false;
  uint32_t stepClock_ = kStepClockStart;
  uint32_t stepSixteenths_ = 0;
  bool paceStarted_ = false;
  uint32_t paceStart_ = 0;
  uint32_t paceSteps_ = 0;
  uint32_t stepsPlayed_ = 0;
  std::vector<int> placesGone_;
  std::vector<uint32_t> checksums_;
  std::vector<std::string> messages_;
  std::string desyncRecord_;
};

// The match or lobby of this game; nullptr in local play.
NetMatch* ActiveNetMatch();
void SetActiveNetMatch(std::unique_ptr<NetMatch> match);  // nullptr ends it
// Leaves the network game (lobby or match) and shows the top menu page.
void EndNetworkGame();
// The maker of transports the game uses (set by the program; nullptr: no
// network play).
extern net::INetwork* Network;

}  // namespace zmx
