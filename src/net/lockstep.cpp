// The session's match: control states by step, pauses, checksums and the
// machines that leave.
#include <algorithm>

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
  pauses_.clear();
  checksums_.clear();
  history_.clear();
  for (int m = 0; m < kMaxMachines; ++m) {
    Machine& machine = machines_[size_t(m)];
    const size_t players = PlacesOf(settings, uint8_t(m)).size();
    machine.inMatch = players > 0;
    machine.firstStep = 0;
    machine.leftAt = UINT32_MAX;
    machine.steps.clear();
    // Steps 0 .. d-1 are played with nothing held.
    if (machine.inMatch) machine.steps.assign(settings.inputDelay, std::vector<uint8_t>(players, 0));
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
  const uint32_t step = self.ReceivedUpTo();
  StepControls s;
  s.machine = local_;
  s.step = step;
  s.controls.assign(PlacesOf(settings_, local_).size(), 0);
  for (size_t i = 0; i < s.controls.size() && i < controls.size(); ++i) s.controls[i] = controls[i] & kControlBits;
  self.steps.push_back(s.controls);
  const std::string bytes = Encode(s);
  if (role_ == Role::Host) {
    for (int m = 1; m < kMaxMachines; ++m)
      if (machines_[size_t(m)].present && machines_[size_t(m)].inMatch) transport_->Send(machines_[size_t(m)].peer, bytes);
  } else {
    SendToHost(s);
  }
}

void Session::RequestPause(bool paused) {
  if (phase_ != Phase::Running) return;
  const Pause p{local_, machines_[local_].ReceivedUpTo(), paused};
  auto [it, fresh] = pauses_.try_emplace(p.step);
  if (fresh) it->second.fill(-1);
  it->second[local_] = paused ? 1 : 0;
  const std::string bytes = Encode(p);
  if (role_ == Role::Host) Broadcast(bytes);
  else SendToHost(p);
}

std::optional<StepInput> Session::TryStep() {
  if (phase_ != Phase::Running) return std::nullopt;
  for (const Machine& m : machines_)
    if (m.inMatch && m.leftAt > next_ && m.ReceivedUpTo() <= next_) return std::nullopt;
  StepInput in;
  in.step = next_;
  for (int m = 0; m < kMaxMachines; ++m) {
    Machine& machine = machines_[size_t(m)];
    if (!machine.inMatch) continue;
    const std::vector<int> places = PlacesOf(settings_, uint8_t(m));
    if (machine.leftAt == next_) in.placesLeaving.insert(in.placesLeaving.end(), places.begin(), places.end());
    if (machine.steps.empty() || machine.firstStep != next_) continue;
    if (machine.leftAt > next_)
      for (size_t i = 0; i < places.size(); ++i) in.controls[size_t(places[i])] = machine.steps.front()[i];
    machine.steps.pop_front();
    ++machine.firstStep;
  }
  if (const auto it = pauses_.find(next_); it != pauses_.end()) {
    // In machine order: the last request of the step wins.
    for (int8_t p : it->second)
      if (p >= 0) paused_ = p == 1;
    pauses_.erase(it);
  }
  in.paused = paused_;
  history_.push_back(in);
  ++next_;
  return in;
}

bool Session::AcceptSteps(const StepControls& s) {
  Machine& from = machines_[s.machine];
  const uint32_t latest = next_ + 2u * settings_.inputDelay + 1;
  if (!from.inMatch || from.leftAt != UINT32_MAX || s.step != from.ReceivedUpTo() || s.step > latest) return false;
  if (s.controls.size() != PlacesOf(settings_, s.machine).size()) return false;
  from.steps.push_back(s.controls);
  return true;
}

bool Session::AcceptPause(const Pause& p) {
  const Machine& from = machines_[p.machine];
  if (!from.inMatch || from.leftAt != UINT32_MAX || p.step != from.ReceivedUpTo() || p.step < next_) return false;
  auto [it, fresh] = pauses_.try_emplace(p.step);
  if (fresh) it->second.fill(-1);
  it->second[p.machine] = p.paused ? 1 : 0;
  return true;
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

void Session::CompareChecksums(uint32_t step) {
  const auto it = checksums_.find(step);
  if (it == checksums_.end()) return;
  std::optional<uint32_t> first;
  bool complete = true;
  for (int m = 0; m < kMaxMachines; ++m) {
    const std::optional<uint32_t>& v = it->second[size_t(m)];
    const Machine& machine = machines_[size_t(m)];
    if (!v) {
      if (machine.inMatch && machine.leftAt > step) complete = false;
      continue;
    }
    if (first && *first != *v) {
      desyncStep_ = step;
      notices_.push_back("The machines went out of step at step " + std::to_string(step) + ".");
      End(EndReason::Desync);
      return;
    }
    first = v;
  }
  if (complete) checksums_.erase(it);
}

void Session::MachineLeaves(int machine, uint32_t step, LeaveReason reason) {
  Machine& m = machines_[size_t(machine)];
  m.leftAt = step;
  while (m.ReceivedUpTo() > step && !m.steps.empty()) m.steps.pop_back();
  const char* why = reason == LeaveReason::Silent          ? " was silent for 5 seconds"
                    : reason == LeaveReason::ProtocolError ? " sent what this game cannot read"
                                                           : " left";
  notices_.push_back(MachineName(machine) + why + ": its players are out.");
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
    return;
  }
  if (phase_ == Phase::Lobby) {
    m = Machine{};
    notices_.push_back(MachineName(machine) + " left the lobby.");
    SendLobby();
  }
}

}  // namespace zmx::net
