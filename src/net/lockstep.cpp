// The session's match: control states by step, pauses, checksums and the
// machines that leave.
#include <algorithm>
#include <utility>

#include "net/session.h"

namespace zmx::net {

namespace {

std::string MachineName(int machine) { return machine == 0 ? "The host" : "Machine " + std::to_string(machine + 1); }

}  // namespace

void Session::BeginMatch(const MatchSettings& settings) {
  settings_ = settings;
  phase_ = Phase::Running;
  next_ = 0;
  paused_ = false;
  pendingPause_ = PauseRequest::None;
  checksums_.clear();
  history_.clear();
  historyCut_ = false;
  waitingSince_.fill(std::nullopt);
  lastTryMs_ = nowMs_;
  for (int m = 0; m < kMaxMachines; ++m) {
    Machine& machine = machines_[size_t(m)];
    const size_t players = PlacesOf(settings, uint8_t(m)).size();
    machine.inMatch = players > 0;
    machine.firstStep = 0;
    machine.leftAt = UINT32_MAX;
    machine.steps.clear();
    // Steps 0 .. d-1 are played with nothing held; nobody sends them.
    if (machine.inMatch) machine.steps.assign(settings.inputDelay, MachineStep{std::vector<uint8_t>(players, 0)});
    machine.outbox.clear();
    machine.outboxFirst = settings.inputDelay;
    machine.acked.fill(settings.inputDelay);
    machine.sentUpTo.fill(settings.inputDelay);
    machine.sentAtMs.fill(nowMs_);
    machine.ackDue = false;
  }
}

bool Session::WantsLocal() const {
  const Machine& self = machines_[local_];
  return phase_ == Phase::Running && self.inMatch && self.ReceivedUpTo() <= next_ + settings_.inputDelay;
}

void Session::SubmitLocal(const std::vector<uint8_t>& controls) {
  if (phase_ != Phase::Running) return;
  if (!WantsLocal()) return;
  Machine& self = machines_[local_];
  MachineStep step;
  step.controls.assign(PlacesOf(settings_, local_).size(), 0);
  for (size_t i = 0; i < step.controls.size() && i < controls.size(); ++i) step.controls[i] = controls[i] & kControlBits;
  step.pause = std::exchange(pendingPause_, PauseRequest::None);
  self.steps.push_back(step);
  self.outbox.push_back(std::move(step));
  SendSteps();
}

void Session::RequestPause(bool paused) {
  if (phase_ != Phase::Running) return;
  pendingPause_ = paused ? PauseRequest::Pause : PauseRequest::GoOn;
}

std::optional<StepInput> Session::TryStep() {
  if (phase_ != Phase::Running) return std::nullopt;
  lastTryMs_ = nowMs_;
  bool missing = false;
  for (size_t m = 0; m < machines_.size(); ++m) {
    const Machine& machine = machines_[m];
    if (machine.inMatch && machine.leftAt > next_ && machine.ReceivedUpTo() <= next_) {
      missing = true;
      if (!waitingSince_[m]) waitingSince_[m] = nowMs_;
    } else {
      waitingSince_[m].reset();
    }
  }
  if (missing) return std::nullopt;
  StepInput in;
  in.step = next_;
  for (int m = 0; m < kMaxMachines; ++m) {
    Machine& machine = machines_[size_t(m)];
    if (!machine.inMatch) continue;
    const std::vector<int> places = PlacesOf(settings_, uint8_t(m));
    if (machine.leftAt == next_) in.placesLeaving.insert(in.placesLeaving.end(), places.begin(), places.end());
    if (machine.steps.empty() || machine.firstStep != next_) continue;
    if (machine.leftAt > next_) {
      const MachineStep& step = machine.steps.front();
      for (size_t i = 0; i < places.size(); ++i) in.controls[size_t(places[i])] = step.controls[i];
      // In machine order: the last request of the step wins.
      if (step.pause != PauseRequest::None) paused_ = step.pause == PauseRequest::Pause;
    }
    machine.steps.pop_front();
    ++machine.firstStep;
  }
  in.paused = paused_;
  if (history_.size() < historyLimit_) {
    KeptStep kept;
    kept.flags = in.paused ? 1 : 0;
    for (int place : in.placesLeaving)
      if (place >= 1 && place <= kMaxPlaces) kept.flags |= uint8_t(1u << place);
    for (int p = 1; p <= kMaxPlaces; ++p) kept.controls[size_t(p - 1)] = in.controls[size_t(p)];
    history_.push_back(kept);
  } else {
    historyCut_ = true;
  }
  ++next_;
  return in;
}

std::vector<StepInput> Session::History() const {
  std::vector<StepInput> steps(history_.size());
  for (size_t i = 0; i < history_.size(); ++i) {
    StepInput& in = steps[i];
    in.step = uint32_t(i);
    in.paused = (history_[i].flags & 1) != 0;
    for (int p = 1; p <= kMaxPlaces; ++p) {
      in.controls[size_t(p)] = history_[i].controls[size_t(p - 1)];
      if (history_[i].flags & (1u << p)) in.placesLeaving.push_back(p);
    }
  }
  return steps;
}

bool Session::AcceptSteps(const StepControls& s) {
  Machine& from = machines_[s.machine];
  if (!from.inMatch) return false;
  const size_t players = PlacesOf(settings_, s.machine).size();
  for (const MachineStep& step : s.steps)
    if (step.controls.size() != players) return false;
  // No machine can be further ahead than this (see AcceptChecksum); one
  // that left stops where the host said.
  const uint64_t end = uint64_t(s.step) + s.steps.size();
  const bool left = from.leftAt != UINT32_MAX;
  if (!left && end > uint64_t(next_) + 2u * settings_.inputDelay + 2) return false;
  const uint64_t limit = left ? from.leftAt : end;
  const uint32_t have = from.ReceivedUpTo();
  // A run that starts beyond what is here waits for a later one to fill
  // the gap; what is here already comes again harmlessly.
  if (s.step > have) return true;
  for (uint64_t n = have; n < end && n < limit; ++n) {
    const MachineStep& step = s.steps[size_t(n - s.step)];
    from.steps.push_back(step);
    if (role_ == Role::Host) from.outbox.push_back(step);
  }
  return true;
}

bool Session::AcceptReceived(int receiver, const Received& r) {
  Machine& to = machines_[size_t(receiver)];
  for (int m = 0; m < kMaxMachines; ++m) {
    // The host hears what a machine has of the others; a joining machine
    // what the host has of its own.
    const bool mine = role_ == Role::Host ? m != receiver : m == local_;
    const Machine& source = machines_[size_t(m)];
    if (!mine || !source.inMatch) continue;
    // Nobody can have more than was sent from here.
    if (r.upTo[size_t(m)] > source.OutboxEnd()) return false;
    to.acked[size_t(m)] = std::max(to.acked[size_t(m)], r.upTo[size_t(m)]);
  }
  TrimOutboxes();
  return true;
}

void Session::TrimOutboxes() {
  for (int m = 0; m < kMaxMachines; ++m) {
    Machine& source = machines_[size_t(m)];
    uint32_t keepFrom = source.OutboxEnd();
    for (int k = 0; k < kMaxMachines; ++k) {
      const Machine& to = machines_[size_t(k)];
      const bool receiver = role_ == Role::Host ? k != m && k != 0 && to.present && to.inMatch : k == 0 && m == local_;
      if (receiver) keepFrom = std::min(keepFrom, to.acked[size_t(m)]);
    }
    while (source.outboxFirst < keepFrom && !source.outbox.empty()) {
      source.outbox.pop_front();
      ++source.outboxFirst;
    }
  }
}

// To each receiver, each machine's steps it has not acknowledged: at once
// when there are new ones, again every kResendMs while some are missing.
// A receiver that had steps from here is told what is here.
void Session::SendSteps() {
  if (phase_ != Phase::Running) return;
  for (int k = 0; k < kMaxMachines; ++k) {
    Machine& to = machines_[size_t(k)];
    const bool receiver = role_ == Role::Host ? k != 0 && to.present && to.inMatch : k == 0 && hostConnected_;
    if (!receiver) continue;
    const PeerId peer = role_ == Role::Host ? to.peer : hostPeer_;
    for (int m = 0; m < kMaxMachines; ++m) {
      const Machine& source = machines_[size_t(m)];
      const bool sent = role_ == Role::Host ? m != k : m == local_;
      if (!sent || !source.inMatch) continue;
      const uint32_t from = std::max(to.acked[size_t(m)], source.outboxFirst);
      const uint32_t end = source.OutboxEnd();
      if (from >= end) continue;
      if (end == to.sentUpTo[size_t(m)] && nowMs_ - to.sentAtMs[size_t(m)] < kResendMs) continue;
      StepControls run;
      run.machine = uint8_t(m);
      run.step = from;
      for (uint32_t n = from; n < end && run.steps.size() < size_t(kMaxStepsPerMessage); ++n)
        run.steps.push_back(source.outbox[n - source.outboxFirst]);
      transport_->SendUnreliable(peer, Encode(run));
      to.sentUpTo[size_t(m)] = end;
      to.sentAtMs[size_t(m)] = nowMs_;
    }
    if (to.ackDue) {
      to.ackDue = false;
      Received r;
      r.machine = local_;
      for (int m = 0; m < kMaxMachines; ++m)
        if (machines_[size_t(m)].inMatch) r.upTo[size_t(m)] = machines_[size_t(m)].ReceivedUpTo();
      transport_->SendUnreliable(peer, Encode(r));
    }
  }
}

bool Session::AcceptChecksum(const Checksum& c) {
  const Machine& from = machines_[c.machine];
  if (!from.inMatch || c.step > next_ + 2u * settings_.inputDelay + 1) return false;
  auto& values = checksums_[c.step];
  if (values[c.machine]) return false;  // one per checkpoint
  values[c.machine] = c.value;
  CompareChecksums(c.step);
  return true;
}

void Session::SubmitChecksum(uint32_t step, uint32_t value) {
  if (phase_ != Phase::Running || step == 0 || step % kChecksumEvery != 0) return;
  auto& values = checksums_[step];
  if (values[local_]) return;
  values[local_] = value;
  const Checksum c{local_, step, value};
  const std::string bytes = Encode(c);
  if (role_ == Role::Host) Broadcast(bytes);
  else SendToHost(c);
  CompareChecksums(step);
}

// Once every machine still in the match at `step` has sent its checksum:
// all alike, nothing happens. Otherwise, with three or four machines, the
// value more than half of them sent stands and the others leave the match
// (the host drops them; a machine that finds itself among them ends its
// part). With two machines, with no such majority, or when the host is
// among those that differ, the match ends on every machine.
void Session::CompareChecksums(uint32_t step) {
  const auto it = checksums_.find(step);
  if (it == checksums_.end()) return;
  const std::array<std::optional<uint32_t>, kMaxMachines> values = it->second;
  std::vector<int> reporters;
  for (int m = 0; m < kMaxMachines; ++m) {
    const Machine& machine = machines_[size_t(m)];
    if (!machine.inMatch || machine.leftAt <= step) continue;
    if (!values[size_t(m)]) return;  // not complete yet
    reporters.push_back(m);
  }
  checksums_.erase(it);
  if (reporters.empty()) return;
  std::optional<uint32_t> majority;
  for (int m : reporters) {
    int same = 0;
    for (int k : reporters) same += *values[size_t(k)] == *values[size_t(m)] ? 1 : 0;
    if (2 * same > int(reporters.size())) majority = values[size_t(m)];
  }
  bool differ = false;
  for (int m : reporters) differ = differ || *values[size_t(m)] != *values[size_t(reporters[0])];
  if (!differ) return;
  const bool hostDiffers = majority && machines_[0].inMatch && values[0] && *values[0] != *majority;
  if (reporters.size() < 3 || !majority || hostDiffers || *values[local_] != *majority) {
    desyncStep_ = step;
    End(EndReason::Desync);
    return;
  }
  if (role_ != Role::Host) return;  // the host's Leave follows
  for (int m : reporters)
    if (*values[size_t(m)] != *majority) Drop(m, LeaveReason::OutOfStep);
}

// A receiver that acknowledges none of the steps sent to it would have
// them kept for ever: past kMaxUnackedSteps the host drops it, and a
// joining machine whose own steps the host never acknowledges gives up.
void Session::CheckUnacknowledged() {
  for (int k = 0; k < kMaxMachines && phase_ == Phase::Running; ++k) {
    const Machine& to = machines_[size_t(k)];
    const bool receiver = role_ == Role::Host ? k != 0 && to.present && to.inMatch : k == 0;
    if (!receiver) continue;
    for (int m = 0; m < kMaxMachines; ++m) {
      const Machine& source = machines_[size_t(m)];
      const bool sent = role_ == Role::Host ? m != k : m == local_;
      if (!sent || !source.inMatch || source.OutboxEnd() - std::min(to.acked[size_t(m)], source.OutboxEnd()) <= kMaxUnackedSteps)
        continue;
      if (role_ == Role::Host) {
        Drop(k, LeaveReason::Stalled);
      } else {
        detail_ = "The host took none of this machine's steps for 10 seconds: the game is over.";
        End(EndReason::NoProgress);
      }
      break;
    }
  }
}

// Host: a machine that has not sent its checksum for a checkpoint the host
// played kChecksumGraceSteps ago is taken for one out of step.
void Session::CheckMissingChecksums() {
  std::vector<int> silent;
  for (const auto& [step, values] : checksums_) {
    if (uint64_t(step) + kChecksumGraceSteps > next_) break;
    for (int m = 1; m < kMaxMachines; ++m) {
      const Machine& machine = machines_[size_t(m)];
      if (machine.present && machine.inMatch && machine.leftAt > step && !values[size_t(m)] &&
          std::find(silent.begin(), silent.end(), m) == silent.end())
        silent.push_back(m);
    }
  }
  for (int m : silent) {
    if (phase_ != Phase::Running) return;
    Drop(m, LeaveReason::OutOfStep);
  }
}

// The progress rule, while this machine tries to play and the match is not
// paused: the host drops a machine whose steps it has waited for in vain for
// kProgressLimitMs; a joining machine ends when the host's steps have not
// come for as long, or anyone's for the silence limit more.
void Session::CheckProgress(uint32_t nowMs) {
  // Not trying to play (between rounds, a board on the screen) or paused:
  // nobody is holding this machine up.
  if (paused_ || nowMs - lastTryMs_ > 1000) {
    waitingSince_.fill(std::nullopt);
    return;
  }
  for (int m = 0; m < kMaxMachines && phase_ == Phase::Running; ++m) {
    if (m == local_ || !waitingSince_[size_t(m)]) continue;
    const uint32_t waited = nowMs - *waitingSince_[size_t(m)];
    if (role_ == Role::Host) {
      if (waited >= kProgressLimitMs) {
        waitingSince_[size_t(m)].reset();
        Drop(m, LeaveReason::Stalled);
      }
    } else if (m == 0 && waited >= kProgressLimitMs) {
      detail_ = "No steps came from the host for 10 seconds: the game is over.";
      End(EndReason::NoProgress);
    } else if (waited >= kProgressLimitMs + kSilenceLimitMs) {
      detail_ = "No steps came from " + std::string(m == 0 ? "the host" : "machine " + std::to_string(m + 1)) +
                " for 15 seconds: the game is over.";
      End(EndReason::NoProgress);
    }
  }
}

void Session::MachineLeaves(int machine, uint32_t step, LeaveReason reason) {
  Machine& m = machines_[size_t(machine)];
  m.leftAt = step;
  while (m.ReceivedUpTo() > step && !m.steps.empty()) m.steps.pop_back();
  const char* why = " left";
  switch (reason) {
    case LeaveReason::Silent: why = " was silent for 5 seconds and was dropped"; break;
    case LeaveReason::ProtocolError: why = " sent what this game cannot read"; break;
    case LeaveReason::Stalled: why = " sent no steps for 10 seconds and was dropped"; break;
    case LeaveReason::Lost: why = " lost its connection"; break;
    case LeaveReason::OutOfStep: why = " went out of step with the others"; break;
    case LeaveReason::Left:
    case LeaveReason::Removed: break;
  }
  notices_.push_back(reason == LeaveReason::Removed ? MachineName(machine) + " was removed: its players are out."
                                                   : MachineName(machine) + why + ": its players are out.");
  // Checkpoints that waited for it alone are complete now.
  std::vector<uint32_t> waiting;
  for (const auto& [s, values] : checksums_) waiting.push_back(s);
  for (uint32_t s : waiting) CompareChecksums(s);
}

void Session::Drop(int machine, LeaveReason reason) {
  Machine& m = machines_[size_t(machine)];
  if (!m.present) return;
  const PeerId peer = m.peer;
  m.present = false;
  if (peer != 0) {
    if (reason != LeaveReason::Left) transport_->Send(peer, Encode(net::Leave{uint8_t(machine), next_, reason}));
    transport_->Disconnect(peer);
  }
  if (phase_ == Phase::Running && m.inMatch && m.leftAt == UINT32_MAX) {
    // Every other machine has (or will have, in order) its steps up to here.
    const uint32_t step = std::max(next_, m.ReceivedUpTo());
    MachineLeaves(machine, step, reason);
    Broadcast(Encode(net::Leave{uint8_t(machine), step, reason}));
    EndIfAlone(machine);
    return;
  }
  if (phase_ == Phase::Lobby) {
    m = Machine{};
    notices_.push_back(reason == LeaveReason::Removed ? "You removed " + MachineName(machine) + "."
                                                      : MachineName(machine) + " left the lobby.");
    SendLobby();
  }
}

// Host: a battle with no other machine and no computer player left has no
// rival to play: it ends with the notice of the one that left.
void Session::EndIfAlone(int lastLeft) {
  if (role_ != Role::Host || phase_ != Phase::Running || settings_.gameKind != kBattleMatch) return;
  for (int m = 1; m < kMaxMachines; ++m)
    if (machines_[size_t(m)].inMatch && machines_[size_t(m)].leftAt == UINT32_MAX) return;
  for (const Seat& seat : settings_.seats)
    if (seat.machine == kComputerSeat) return;
  detail_ = MachineName(lastLeft) + " has left: no rival is left, the game is over.";
  End(EndReason::Alone);
}

}  // namespace zmx::net
