#pragma once
// Play on the step clock: the game side of a network match, shared by a
// match over the network and the playback of a match's record.
//
// Play sees a step clock instead of the tick clock: it starts at the same
// value on every machine and moves on by 267/16 ms with each step played,
// so that no machine's own clock reaches play. Each step sets every place's
// six control states from its source (computer places from their brains,
// as in local play), then moves the sprites and the stage as a fixed step
// of local play does. Pauses and players who leave take effect at a step
// too. Frames are still paced by the tick clock.
#include <cstdint>
#include <optional>
#include <vector>

#include "net/session.h"

namespace zmx {

class TMainForm;

// The step clock's value at the start of a match.
inline constexpr uint32_t kStepClockStart = 1000000;

// Where the steps come from: the network session, or a record.
class IStepSource {
 public:
  virtual ~IStepSource() = default;
  // The next step, when it is here (a live source may read this machine's
  // controls from `form` first).
  virtual std::optional<net::StepInput> NextStep(TMainForm& form) = 0;
  // The play state's checksum before step `step` (a multiple of 64).
  virtual void Checkpoint(uint32_t step, uint32_t checksum) = 0;
  // Called once the steps of a tick are played.
  virtual void StepsDone() {}
};

class LockstepPlay {
 public:
  explicit LockstepPlay(IStepSource& source) : source_(source) {}

  // Sets the game up from the match's settings (seed, kind, places, stage)
  // and opens the play screen.
  void SetUpGame(const net::MatchSettings& settings);
  // After the play set-up has read config.ini: the match's wins,
  // difficulty and places again, and no local key or controller steering a
  // place.
  void ReapplySettings(TMainForm& form) const;
  // Runs the steps that are due by the tick clock `nowMs` and that the
  // source has.
  void RunSteps(TMainForm& form, uint32_t nowMs);

  bool Playing() const { return playing_; }
  uint32_t StepClock() const { return stepClock_; }
  // Results or game over are shown, or the match was ended: no more steps.
  bool Finished() const { return finished_; }
  void Finish() { finished_ = true; }
  uint32_t StepsPlayed() const { return stepsPlayed_; }
  // The checksums taken at every 64th step so far.
  const std::vector<uint32_t>& Checksums() const { return checksums_; }

  // For tests and developers: after step `step` is played, the play state
  // is changed a little (one draw of the random source), as a fault on one
  // machine would, so that the machines go out of step.
  std::optional<uint32_t> disturbAfterStep;

 private:
  void PlayStep(const net::StepInput& in, TMainForm& form);

  IStepSource& source_;
  net::MatchSettings settings_;
  bool playing_ = false;
  bool finished_ = false;
  uint32_t stepClock_ = kStepClockStart;
  uint32_t stepSixteenths_ = 0;
  bool paceStarted_ = false;
  uint32_t paceStart_ = 0;
  uint32_t paceSteps_ = 0;
  uint32_t stepsPlayed_ = 0;
  std::vector<int> placesGone_;
  std::vector<uint32_t> checksums_;
};

// The match on the step clock in this game, over the network or from a
// record; nullptr in local play. (Defined beside the record playback, which
// knows both.)
LockstepPlay* ActiveLockstepPlay();

}  // namespace zmx
