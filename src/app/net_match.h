#pragma once
// Network play inside the game: the session from the lobby to the end of
// the match, and the steps of play it feeds to the game (see
// app/lockstep_play.h for how they are played).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lockstep_play.h"
#include "net/session.h"
#include "net/start_mask.h"
#include "net/transport.h"
#include "platform/clock.h"

namespace zmx {

class TMainForm;

class NetMatch final : private IStepSource {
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
  bool Playing() const { return play_.Playing(); }
  uint32_t StepClock() const { return play_.StepClock(); }
  // Runs the steps that are due (by the tick clock) and have arrived.
  void RunSteps(TMainForm& form, uint32_t nowMs) { play_.RunSteps(form, nowMs); }
  // Results or game over are shown, or the session ended: no more steps.
  bool Finished() const { return play_.Finished(); }
  // Every step played matched on every machine up to here (for tests).
  uint32_t StepsPlayed() const { return play_.StepsPlayed(); }
  const std::vector<uint32_t>& Checksums() const { return play_.Checksums(); }
  LockstepPlay& Play() { return play_; }

  // Pause key: asks every machine to pause or go on.
  void TogglePause();
  // Leaves the lobby or match; the menu shows again.
  void Leave();
  // What to tell the player (who left, why it ended); taken once.
  std::vector<std::string> TakeMessages();
  // The record written when the machines went out of step ("" if none).
  const std::string& DesyncRecord() const { return desyncRecord_; }

 private:
  std::optional<net::StepInput> NextStep(TMainForm& form) override;
  void Checkpoint(uint32_t step, uint32_t checksum) override;
  void StepsDone() override;
  std::vector<uint8_t> KeyControls(TMainForm& form, const std::vector<int>& places) const;
  void WriteDesyncRecord();

  std::unique_ptr<net::ITransport> transport_;
  net::Session session_;
  LockstepPlay play_{*this};
  net::StartMask startMask_;
  bool endNoted_ = false;
  std::vector<std::string> messages_;
  std::string desyncRecord_;
};

// The match or lobby of this game; nullptr in local play.
NetMatch* ActiveNetMatch();
void SetActiveNetMatch(std::unique_ptr<NetMatch> match);  // nullptr ends it
// Leaves the network game (lobby or match) and shows the top menu page.
void EndNetworkGame();
// For tests and developers (ZMX_DISTURB_STEP): every network match of this
// game disturbs its play state after this step (see
// LockstepPlay::disturbAfterStep); unset, never.
extern std::optional<uint32_t> DisturbNetPlayAfterStep;
// The maker of transports the game uses (set by the program; nullptr: no
// network play).
extern net::INetwork* Network;

}  // namespace zmx
