// The session's lobby: connections, the handshake, the lobby state, the
// silence rules and the start of the match.
#include "net/session.h"

#include <algorithm>
#include <utility>

namespace zmx::net {

// Divides the round trip by the step constant, rounding up, adds one step of margin and holds the
// result within 2..8. A round trip of 0 gives 0 + 1 = 1 and so becomes 2.
int ChooseInputDelay(uint32_t roundTripMs) {
  const uint32_t steps = (roundTripMs * 16 + kStepSixteenthsMs - 1) / kStepSixteenthsMs + 1;
  return int(std::clamp<uint32_t>(steps, kMinInputDelay, kMaxInputDelay));
}

Session::Session(ITransport& transport, Role role, uint8_t localPlayers)
    : transport_(&transport), role_(role), localPlayers_(std::clamp<uint8_t>(localPlayers, 1, kMaxPlaces)) {}

// The host takes slot 0 and starts out ready, in the lobby. The lobby state is filled in at once
// so that it can be shown before the first Poll.
Session Session::Host(ITransport& transport, uint8_t localPlayers, const GameIdentity& identity) {
  Session s(transport, Role::Host, localPlayers);
  s.identity_ = identity;
  s.phase_ = Phase::Lobby;
  s.local_ = 0;
  s.machines_[0].present = true;
  s.machines_[0].players = s.localPlayers_;
  s.machines_[0].ready = true;
  s.RefreshLobby();
  return s;
}

// Sends nothing yet: the hello goes out when Poll sees the connection come up, and the machine
// number is known after the welcome.
Session Session::Join(ITransport& transport, uint8_t localPlayers, const GameIdentity& identity) {
  Session s(transport, Role::Joiner, localPlayers);
  s.identity_ = identity;
  return s;
}

// Gives -1 for a peer that has no slot, such as one that has not said hello. Slot 0 is left out
// because the host has no connection to itself.
int Session::MachineOfPeer(PeerId peer) const {
  for (int m = 1; m < kMaxMachines; ++m)
    if (machines_[size_t(m)].present && machines_[size_t(m)].peer == peer) return m;
  return -1;
}

// For the host: goes to the present machines in slots 1..3 but for `except`. Slot 0 is not
// visited, so a value outside 1..3 leaves nobody out.
void Session::Broadcast(const std::string& bytes, int except) {
  for (int m = 1; m < kMaxMachines; ++m) {
    const Machine& machine = machines_[size_t(m)];
    if (m != except && machine.present) transport_->Send(machine.peer, bytes);
  }
}

void Session::SendToHost(const Message& m) {
  // Without a connection the message is dropped, not kept for later.
  if (hostConnected_) transport_->Send(hostPeer_, Encode(m));
}

// Rebuilds the lobby state from the machine table, the closed flag and the plan. It sends nothing,
// so Start also uses it to get a current input delay.
void Session::RefreshLobby() {
  lobby_.machines.clear();
  uint32_t worst = 0;
  for (int m = 0; m < kMaxMachines; ++m) {
    const Machine& machine = machines_[size_t(m)];
    if (!machine.present) continue;
    LobbyMachine l;
    l.machine = uint8_t(m);
    l.players = machine.players;
    l.ready = machine.ready;
    const uint32_t rtt = m == 0 ? 0 : transport_->RoundTripMs(machine.peer);
    // The field has 16 bits, so a longer round trip is shown as 65535. The delay is worked out
    // from the uncut number.
    l.roundTripMs = uint16_t(std::min<uint32_t>(rtt, 65535));
    worst = std::max(worst, rtt);
    lobby_.machines.push_back(l);
  }
  lobby_.inputDelay = uint8_t(ChooseInputDelay(worst));
  lobby_.closed = closed_;
  int people = 0;
  for (const LobbyMachine& l : lobby_.machines) people += l.players;
  // People come first and computers get what is left: with 3 people and 3 computers wished for,
  // clamp(1, 0, 3) shows 1. The wish in computers_ stays, so more appear again when people leave.
  lobby_.computers = uint8_t(std::clamp(kMaxPlaces - people, 0, int(computers_)));
  lobby_.gameKind = planKind_;
  lobby_.wins = planWins_;
  lobby_.computerSkill = planSkill_;
}

// Sends the lobby state at a limited rate, one token for each send. With no token left it marks
// the state as due, and Poll sends it when a token comes back; several changes in between go out
// as one message. The refresh comes first, so the host's own view is current even while the send
// waits.
void Session::SendLobby() {
  RefreshLobby();
  if (lobbyTokens_ == 0) {
    lobbyDue_ = true;
    return;
  }
  --lobbyTokens_;
  SendLobbyNow();
}

// Takes no token itself: SendLobby and the refill code in Poll pay before the call, while the
// keep-alive sends without paying. Clearing the mark is right in each case, as the message carries
// the latest state.
void Session::SendLobbyNow() {
  lobbyDue_ = false;
  RefreshLobby();
  Broadcast(Encode(lobby_));
}

// For a joiner the round trip to the host, for the host the longest of those to its machines; 0
// without a connection.
uint32_t Session::RoundTripMs() const {
  if (role_ == Role::Joiner) return hostConnected_ ? transport_->RoundTripMs(hostPeer_) : 0;
  uint32_t worst = 0;
  for (int m = 1; m < kMaxMachines; ++m)
    if (machines_[size_t(m)].present) worst = std::max(worst, transport_->RoundTripMs(machines_[size_t(m)].peer));
  return worst;
}

// One turn of the session, to be called again and again with the current clock. Events are handled
// first, so that the silence checks after them count what has just arrived. Times are compared by
// unsigned subtraction, which stays right when the millisecond clock wraps to 0.
void Session::Poll(uint32_t nowMs) {
  nowMs_ = nowMs;
  // The clocks start at the first call. Counted from 0, a large first nowMs would look like a long
  // silence of the host.
  if (!keepAliveStarted_) {
    keepAliveStarted_ = true;
    lastKeepAliveMs_ = nowMs;
    hostHeardMs_ = nowMs;
    lobbyRefilledMs_ = nowMs;
  }
  for (TransportEvent e = transport_->Poll(); e.kind != TransportEvent::Kind::None; e = transport_->Poll()) {
    if (phase_ == Phase::Ended) continue;  // drained, not acted on
    switch (e.kind) {
      case TransportEvent::Kind::Connected:
        if (role_ == Role::Joiner) {
          // A hello can go out just after both fields are set, because SendToHost needs them.
          hostPeer_ = e.peer;
          hostConnected_ = true;
          hostHeardMs_ = nowMs;
          Hello hello;
          hello.players = localPlayers_;
          hello.identity = identity_;
          SendToHost(hello);
        } else {
          PeerConnected(e.peer, nowMs);
        }
        break;
      case TransportEvent::Kind::Received: PacketArrived(e.peer, e.bytes, nowMs); break;
      case TransportEvent::Kind::Disconnected:
        if (role_ == Role::Joiner) {
          // While connected, the end of some other connection is of no concern. Before that there
          // is no host peer to compare with, so a disconnect means the attempt failed.
          if (e.peer != hostPeer_ && hostConnected_) break;
          hostConnected_ = false;
          // A host that leaves says so first (Leave); a connection that
          // ends without it was lost on the way.
          End(phase_ == Phase::Connecting ? EndReason::NoAnswer : EndReason::ConnectionLost);
        } else if (const int m = MachineOfPeer(e.peer); m > 0) {
          // The connection no longer exists, so its id is cleared before the machine is dropped;
          // PeerConnected passes over slots whose peer is 0.
          machines_[size_t(m)].peer = 0;
          Drop(m, LeaveReason::Lost);
        } else {
          pending_.erase(e.peer);
        }
        break;
      case TransportEvent::Kind::None: break;
    }
  }
  // Flushed before returning, so that a last message queued while the session ended is still
  // pushed out.
  if (phase_ == Phase::Ended) {
    transport_->Flush();
    return;
  }
  // Lobby states held back by the rate come out as it allows.
  if (role_ == Role::Host) {
    // Counts whole refill periods. The time mark moves on by those periods and not to nowMs: after
    // two and a half periods two tokens are added and the half counts towards the next. The sum is
    // capped at kLobbyBurst, however long the pause.
    const uint32_t refills = (nowMs - lobbyRefilledMs_) / kLobbyRefillMs;
    if (refills > 0) {
      lobbyTokens_ = int(std::min<uint32_t>(uint32_t(kLobbyBurst), uint32_t(lobbyTokens_) + refills));
      lobbyRefilledMs_ += refills * kLobbyRefillMs;
    }
    if (lobbyDue_ && lobbyTokens_ > 0) {
      --lobbyTokens_;
      SendLobbyNow();
    }
  }
  // Connections that never say hello give their place back.
  for (auto it = pending_.begin(); it != pending_.end();) {
    // erase returns the next entry, so the iterator moves on by itself here and by ++ in the other
    // branch. Just the host fills pending_, so for a joiner the loop does nothing.
    if (nowMs - it->second >= kHelloDeadlineMs) {
      transport_->Disconnect(it->first);
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // Silence.
  if (role_ == Role::Host) {
    for (int m = 1; m < kMaxMachines; ++m) {
      const Machine& machine = machines_[size_t(m)];
      // Two signs are needed: no readable message within the limit and nothing heard by the
      // transport either. A machine whose messages are late but whose connection still shows life
      // is kept.
      if (machine.present && nowMs - machine.lastHeardMs > kSilenceLimitMs &&
          !transport_->HeardWithin(machine.peer, kSilenceLimitMs))
        Drop(m, LeaveReason::Silent);
    }
  } else if (hostConnected_ && phase_ != Phase::Connecting && nowMs - hostHeardMs_ > kSilenceLimitMs &&
             !transport_->HeardWithin(hostPeer_, kSilenceLimitMs)) {
    detail_ = "The host has been silent for 5 seconds.";
    End(EndReason::HostLeft);
    return;
  }
  // Each of these checks may end the session, so the phase is looked at again between and after
  // them. An ended session must not go on to the keep-alive and the steps.
  if (phase_ == Phase::Running) {
    CheckProgress(nowMs);
    CheckUnacknowledged();
    if (role_ == Role::Host && phase_ == Phase::Running) CheckMissingChecksums();
    if (phase_ == Phase::Ended) {
      transport_->Flush();
      return;
    }
  }
  // Keep-alives: the lobby state from the host (round trips change), the
  // ready state from the others; in the match too, so that a machine that
  // waits for another's steps is not taken for a silent one.
  if (nowMs - lastKeepAliveMs_ >= kKeepAliveMs) {
    lastKeepAliveMs_ = nowMs;
    if (role_ == Role::Host) SendLobbyNow();
    else if (phase_ != Phase::Connecting) SendToHost(Ready{machines_[local_].ready});
  }
  // Steps go out after the events were handled, so they can take account of what this poll
  // received. The flush comes last to cover the sends before it.
  if (phase_ == Phase::Running) SendSteps();
  transport_->Flush();
}

// Decodes a packet and hands it to the side's own handler. On the host an unreadable one costs a
// machine its slot, or a newcomer its connection; on a joiner it ends the session, since no other
// connection could carry on the game.
void Session::PacketArrived(PeerId peer, const std::string& bytes, uint32_t nowMs) {
  std::string error;
  const std::optional<Message> m = Decode(bytes, error);
  if (role_ == Role::Host) {
    const int machine = MachineOfPeer(peer);
    if (!m) {
      if (machine > 0) Drop(machine, LeaveReason::ProtocolError);
      else transport_->Disconnect(peer);
      return;
    }
    // A peer without a slot may say hello and nothing else. Its waiting entry goes first, so the
    // hello deadline cannot strike a peer that has been answered.
    if (machine < 0) {
      pending_.erase(peer);
      if (const auto* hello = std::get_if<Hello>(&*m)) HelloFromPeer(peer, *hello, nowMs);
      else transport_->Disconnect(peer);
      return;
    }
    // Set after decoding, so an unreadable packet does not count as a sign of life.
    machines_[size_t(machine)].lastHeardMs = nowMs;
    HostReceived(machine, peer, *m, bytes, nowMs);
    return;
  }
  if (peer != hostPeer_) return;
  hostHeardMs_ = nowMs;
  if (!m) {
    detail_ = "The host sent a message this game cannot read: " + error + ".";
    End(EndReason::ProtocolError);
    return;
  }
  JoinerReceived(*m);
}

// The refusal is queued before the disconnect, so the other side can learn the reason. The program
// version is filled in each time, but Put writes it for DifferentProgram alone.
void Session::Refuse(PeerId peer, RefuseReason reason) {
  transport_->Send(peer, Encode(Refused{kProtocolVersion, reason, identity_.program}));
  transport_->Disconnect(peer);
}

// A new connection has kHelloDeadlineMs to say hello; one address holds at
// most kMaxConnectionsPerAddress connections (the refusal's layout is the
// same in every version, so it is read before any hello).
void Session::PeerConnected(PeerId peer, uint32_t nowMs) {
  const std::string address = transport_->PeerAddress(peer);
  // A transport that gives no address leaves nothing to compare, and the limit is not applied.
  if (!address.empty()) {
    int same = 0;
    // Counts both the peers still waiting and those with a slot. The new peer is in neither group
    // yet, so it is refused when the limit is already reached.
    for (const auto& [other, since] : pending_) same += transport_->PeerAddress(other) == address ? 1 : 0;
    for (int m = 1; m < kMaxMachines; ++m) {
      const Machine& machine = machines_[size_t(m)];
      if (machine.present && machine.peer != 0 && transport_->PeerAddress(machine.peer) == address) ++same;
    }
    if (same >= kMaxConnectionsPerAddress) return Refuse(peer, RefuseReason::LobbyFull);
  }
  pending_[peer] = nowMs;
}

// Checks a newcomer and gives it a slot. The version comes first because the hello of another
// version has no identity or players read from it. The identity comes before the lobby's state, so
// a machine that could not play anyway hears that reason and not merely that the lobby is full.
void Session::HelloFromPeer(PeerId peer, const Hello& hello, uint32_t nowMs) {
  auto refuse = [&](RefuseReason reason) { Refuse(peer, reason); };
  if (hello.version != kProtocolVersion) {
    notices_.push_back("A machine with a different version of the game tried to join.");
    return refuse(RefuseReason::DifferentVersion);
  }
  // Another build or another archive would go out of step some time into
  // the match: it is told at once instead.
  if (hello.identity.program != identity_.program) {
    notices_.push_back("A machine running version " + hello.identity.program + " of the game tried to join.");
    return refuse(RefuseReason::DifferentProgram);
  }
  if (hello.identity.archiveCrc != identity_.archiveCrc || hello.identity.archiveBytes != identity_.archiveBytes) {
    notices_.push_back("A machine with another resource.dat tried to join.");
    return refuse(RefuseReason::DifferentArchive);
  }
  if (phase_ != Phase::Lobby) return refuse(RefuseReason::MatchRunning);
  if (closed_) return refuse(RefuseReason::LobbyClosed);
  // Counts people and no computers, as those give way to a joining person in RefreshLobby.
  int places = 0;
  for (const Machine& machine : machines_)
    if (machine.present) places += machine.players;
  int free = -1;
  for (int m = 1; m < kMaxMachines && free < 0; ++m)
    if (!machines_[size_t(m)].present) free = m;
  // Both a slot and enough places are needed: with 3 people in the lobby a hello with 2 players
  // makes 5 and is refused, though a slot may be free.
  if (free < 0 || places + hello.players > kMaxPlaces) return refuse(RefuseReason::LobbyFull);
  Machine& machine = machines_[size_t(free)];
  // Reset whole, so that nothing of an earlier machine in this slot, such as its ready mark or
  // step counts, passes to the new one.
  machine = Machine{};
  machine.present = true;
  machine.peer = peer;
  machine.players = hello.players;
  machine.lastHeardMs = nowMs;
  // Must go before SendLobby: the machine is present now and would get the lobby state, and a
  // joiner ends its session on such a message before its welcome.
  transport_->Send(peer, Encode(Welcome{kProtocolVersion, uint8_t(free)}));
  notices_.push_back("Machine " + std::to_string(free + 1) + " joined.");
  SendLobby();
}

// Handles a message from a machine with a slot. Ready, Leave and Players are dealt with first, in
// whatever phase; what is left belongs to a running match. A type that no branch takes leaves ok
// false and costs the sender its slot.
void Session::HostReceived(int machine, PeerId, const Message& m, const std::string& bytes, uint32_t) {
  Machine& from = machines_[size_t(machine)];
  if (const auto* ready = std::get_if<Ready>(&m)) {
    // The ready state comes again and again as a keep-alive, so the lobby is sent on for a change
    // and not for each repeat.
    if (phase_ == Phase::Lobby && from.ready != ready->ready) {
      from.ready = ready->ready;
      SendLobby();
    }
    return;
  }
  if (const auto* leave = std::get_if<net::Leave>(&m)) {
    // A machine may announce its own leave and nobody else's.
    if (leave->machine != machine) return Drop(machine, LeaveReason::ProtocolError);
    return Drop(machine, LeaveReason::Left);
  }
  if (const auto* change = std::get_if<Players>(&m)) {
    // A request the start overtook is answered by the seat table.
    if (phase_ == Phase::Lobby) ChangePlayers(machine, change->more);
    return;
  }
  // Steps and what arrived travel unreliably: one sent before the start or
  // the end of the match may come after it.
  const bool unreliable = std::holds_alternative<StepControls>(m) || std::holds_alternative<Received>(m);
  if (unreliable && phase_ != Phase::Running) return;
  if (phase_ != Phase::Running) return Drop(machine, LeaveReason::ProtocolError);
  bool ok = false;
  if (const auto* s = std::get_if<StepControls>(&m)) {
    ok = s->machine == machine && AcceptSteps(*s);
    // An answer is owed for each Steps packet, whether or not it held anything new: the sender
    // repeats steps until it hears of them, and the last answer may have been lost.
    from.ackDue = true;
  } else if (const auto* r = std::get_if<Received>(&m)) {
    ok = r->machine == machine && AcceptReceived(machine, *r);
  } else if (const auto* c = std::get_if<Checksum>(&m)) {
    // The number in the message must be the sender's own; the bytes are passed on unchanged, and
    // the others go by that number.
    ok = c->machine == machine && AcceptChecksum(*c);
  }
  if (!ok) return Drop(machine, LeaveReason::ProtocolError);
  if (unreliable) return;  // steps go on to the others with SendSteps
  // Passed on to the others as it came.
  for (int other = 1; other < kMaxMachines; ++other) {
    const Machine& to = machines_[size_t(other)];
    if (other != machine && to.present && to.inMatch) transport_->Send(to.peer, bytes);
  }
}

// Handles a message from the host, in the order of the phases: the welcome or refusal, then the
// lobby, then the match. Breaking that order ends the session with a protocol error, except for
// unreliable messages and leaves that may properly come early.
void Session::JoinerReceived(const Message& m) {
  auto protocolError = [&](const std::string& what) {
    detail_ = "The host sent " + what + ".";
    End(EndReason::ProtocolError);
  };
  if (const auto* welcome = std::get_if<Welcome>(&m)) {
    if (welcome->version != kProtocolVersion) return End(EndReason::DifferentVersion);
    if (phase_ != Phase::Connecting) return protocolError("a second welcome");
    // From here on local_ is this machine's slot, and its own messages carry that number.
    local_ = welcome->machine;
    machines_[local_].present = true;
    machines_[local_].players = localPlayers_;
    phase_ = Phase::Lobby;
    return;
  }
  if (const auto* refused = std::get_if<Refused>(&m)) {
    switch (refused->reason) {
      case RefuseReason::DifferentVersion: return End(EndReason::DifferentVersion);
      case RefuseReason::LobbyFull: return End(EndReason::LobbyFull);
      case RefuseReason::LobbyClosed: return End(EndReason::LobbyClosed);
      case RefuseReason::MatchRunning: return End(EndReason::MatchRunning);
      case RefuseReason::DifferentProgram:
        hostProgram_ = refused->hostProgram;
        return End(EndReason::DifferentProgram);
      case RefuseReason::DifferentArchive: return End(EndReason::DifferentArchive);
    }
    return;
  }
  if (phase_ == Phase::Connecting) return protocolError("a message before its welcome");
  if (const auto* leave = std::get_if<net::Leave>(&m); leave && phase_ == Phase::Lobby) {
    if (leave->machine == 0) return End(EndReason::HostLeft);
    if (leave->machine == local_) {
      detail_ = leave->reason == LeaveReason::Removed ? "The host removed this machine from the lobby."
                : leave->reason == LeaveReason::Silent ? "The host heard nothing from this machine for 5 seconds."
                                                       : "The host let this machine go.";
      return End(EndReason::Dropped);
    }
    return;  // the lobby state shows who is there
  }
  if (const auto* lobby = std::get_if<LobbyState>(&m)) {
    // Kept in the match as well, where it comes as a keep-alive. The machine table is changed in
    // the lobby alone, because a running match relies on the players it started with.
    lobby_ = *lobby;
    if (phase_ == Phase::Lobby) {
      // The others are marked absent first and the listed ones set again, so a machine missing
      // from the new list disappears. Decode has checked the machine numbers, so they fit the
      // table.
      for (int i = 0; i < kMaxMachines; ++i)
        if (i != local_) machines_[size_t(i)].present = false;
      // This machine's own count too: the host decides it.
      for (const LobbyMachine& l : lobby->machines) {
        machines_[l.machine].present = true;
        machines_[l.machine].players = l.players;
      }
    }
    return;
  }
  if (const auto* start = std::get_if<MatchSettings>(&m)) {
    if (phase_ != Phase::Lobby) return protocolError("a second start");
    // The seats must match this machine's count exactly: with 2 local players, a table with one or
    // three seats for it ends the session, as players and places could not be paired.
    const std::vector<int> mine = PlacesOf(*start, local_);
    if (mine.size() != machines_[local_].players) return protocolError("a seat table without this machine's players");
    return BeginMatch(*start);
  }
  const bool unreliable = std::holds_alternative<StepControls>(m) || std::holds_alternative<Received>(m);
  if (unreliable && phase_ != Phase::Running) return;  // sent before the start reached here
  if (phase_ != Phase::Running) return protocolError("play before the start");
  bool ok = true;
  if (const auto* s = std::get_if<StepControls>(&m)) {
    // The host passes on the steps of the other machines, so each sender number but this machine's
    // own is accepted.
    ok = s->machine != local_ && AcceptSteps(*s);
    // The answer goes to the host, so its slot is marked, whichever machine the steps belong to.
    machines_[0].ackDue = true;
  } else if (const auto* r = std::get_if<Received>(&m)) {
    // Steps are sent to the host and to nobody else, so an acknowledgement can come from machine 0
    // alone.
    ok = r->machine == 0 && AcceptReceived(0, *r);
  } else if (const auto* c = std::get_if<Checksum>(&m)) {
    ok = c->machine != local_ && AcceptChecksum(*c);
  } else if (const auto* leave = std::get_if<net::Leave>(&m)) {
    if (leave->machine == local_) {
      switch (leave->reason) {
        case LeaveReason::Silent: detail_ = "The host heard nothing from this machine for 5 seconds."; break;
        case LeaveReason::Stalled:
          detail_ = "The host waited 10 seconds for this machine's steps in vain: it left the match.";
          break;
        case LeaveReason::OutOfStep:
          // If no differing step is known here, the last checkpoint is named: with next_ at 200
          // that is 200 - 200 % 64 = 192.
          if (!desyncStep_) desyncStep_ = next_ - next_ % kChecksumEvery;
          return End(EndReason::Desync);
        default: detail_ = "The host let this machine go."; break;
      }
      return End(EndReason::Dropped);
    }
    if (leave->machine == 0) return End(EndReason::HostLeft);
    // The host may have steps of the machine that have not reached here
    // yet; it sends them on until they have.
    const Machine& gone = machines_[leave->machine];
    // The machine must be in the match and not have left already (leftAt still UINT32_MAX). Its
    // last step may not lie before next_, as those steps are past changing, nor too far ahead:
    // with an input delay of 2 and next_ at 100, steps 100..106 are accepted.
    if (!gone.inMatch || gone.leftAt != UINT32_MAX || leave->step < next_ ||
        leave->step > next_ + 2u * settings_.inputDelay + 2)
      return protocolError("a leave at a step out of place");
    MachineLeaves(leave->machine, leave->step, leave->reason);
    return;
  } else {
    ok = false;
  }
  if (!ok) protocolError("play out of step");
}

// A joiner tells the host, which sends the new lobby state to everyone; the host sends it
// directly. An unchanged value sends nothing.
void Session::SetReady(bool ready) {
  Machine& self = machines_[local_];
  if (self.ready == ready) return;
  self.ready = ready;
  if (role_ == Role::Joiner) SendToHost(Ready{ready});
  else SendLobby();
}

// Computers are not counted, since a person takes precedence over them.
int Session::FreePlaces() const {
  int people = 0;
  for (const Machine& machine : machines_)
    if (machine.present) people += machine.players;
  return std::max(0, kMaxPlaces - people);
}

// Run on the host for its own players and for joiners' requests. Adding needs a free place,
// removing needs at least two players, so a machine never falls below one. A refusal changes and
// sends nothing.
bool Session::ChangePlayers(int machine, bool more) {
  Machine& m = machines_[size_t(machine)];
  if (more ? FreePlaces() == 0 : m.players <= 1) return false;
  m.players = uint8_t(m.players + (more ? 1 : -1));
  SendLobby();
  return true;
}

// On a joiner true means that the request was sent, not that it was granted: the count changes
// when the host's next lobby state arrives. The host checks again, because two machines may ask
// for the last place at the same time.
bool Session::AddLocalPlayer() {
  if (phase_ != Phase::Lobby || FreePlaces() == 0) return false;
  if (role_ == Role::Host) return ChangePlayers(0, true);
  SendToHost(Players{true});
  return true;
}

// Works like AddLocalPlayer: the host changes its count at once, a joiner asks and waits for the
// lobby state.
bool Session::RemoveLocalPlayer() {
  if (phase_ != Phase::Lobby || machines_[local_].players <= 1) return false;
  if (role_ == Role::Host) return ChangePlayers(0, false);
  SendToHost(Players{false});
  return true;
}

void Session::SetClosed(bool closed) {
  if (role_ != Role::Host || closed_ == closed) return;
  closed_ = closed;
  SendLobby();
}

// Keeps the wished number, up to 3, even when fewer places are free; RefreshLobby works out how
// many fit.
void Session::SetComputers(uint8_t computers) {
  if (role_ != Role::Host || phase_ != Phase::Lobby) return;
  computers_ = std::min<uint8_t>(computers, kMaxPlaces - 1);
  SendLobby();
}

// Brings the values into the ranges that Decode accepts, or the joiners would take the lobby state
// for an unreadable message. Comparing after that means a call that changes nothing uses up no
// token.
void Session::SetPlan(uint8_t gameKind, uint8_t wins, uint8_t computerSkill) {
  if (role_ != Role::Host || phase_ != Phase::Lobby) return;
  gameKind = gameKind == kStoryMatch ? kStoryMatch : kBattleMatch;
  wins = std::clamp<uint8_t>(wins, 1, 5);
  computerSkill = std::clamp<uint8_t>(computerSkill, 1, 3);
  if (gameKind == planKind_ && wins == planWins_ && computerSkill == planSkill_) return;
  planKind_ = gameKind;
  planWins_ = wins;
  planSkill_ = computerSkill;
  SendLobby();
}

// Slot 0 is refused, as the host cannot remove itself this way.
bool Session::RemoveMachine(int machine) {
  if (role_ != Role::Host || phase_ != Phase::Lobby || machine < 1 || machine >= kMaxMachines ||
      !machines_[size_t(machine)].present)
    return false;
  Drop(machine, LeaveReason::Removed);
  return true;
}

// Needs each present machine to be ready and at least two of them: the host alone cannot start a
// network match.
bool Session::CanStart() const {
  if (role_ != Role::Host || phase_ != Phase::Lobby) return false;
  int machines = 0;
  for (const Machine& m : machines_) {
    if (!m.present) continue;
    if (!m.ready) return false;
    ++machines;
  }
  return machines >= 2;
}

// Builds the seat table and starts the match on every machine. The caller's seats, seed and input
// delay are replaced; wins, stage and difficulty are taken as given. Until the broadcast nothing
// has been sent, so a false return leaves the lobby as it was.
bool Session::Start(MatchSettings base, uint32_t seed, const std::vector<uint8_t>& computers) {
  if (!CanStart()) return false;
  base.seats.clear();
  // Seats follow the machine numbers: two players on machine 0 and one on machine 2 get places 1,
  // 2 and 3. PlacesOf reads the same order back on each machine.
  for (int m = 0; m < kMaxMachines; ++m)
    for (uint8_t p = 0; machines_[size_t(m)].present && p < machines_[size_t(m)].players; ++p)
      base.seats.push_back(Seat{uint8_t(m), 0});
  // Computers fill the places left and the surplus is ignored: after three people, one of two
  // computers gets a seat.
  for (uint8_t skill : computers)
    if (base.seats.size() < size_t(kMaxPlaces)) base.seats.push_back(Seat{kComputerSeat, std::clamp<uint8_t>(skill, 1, 3)});
  if (base.gameKind != kBattleMatch) base.gameKind = kStoryMatch;
  if (base.seats.size() > size_t(kMaxPlaces) || (base.gameKind == kBattleMatch && base.seats.size() < 2)) return false;
  base.seed = seed;
  // Round trips may have changed since the last refresh, and each machine has to play with the
  // same delay, so it is fixed here and sent along.
  RefreshLobby();
  base.inputDelay = lobby_.inputDelay;
  // Checked as every other machine will check it.
  std::string error;
  if (!Decode(Encode(base), error)) return false;
  // Queued before the host enters the match, so the start goes ahead of the match's own messages.
  Broadcast(Encode(base));
  BeginMatch(base);
  transport_->Flush();
  return true;
}

// The first reason stays: a disconnect that follows a refusal does not replace it. Nobody is told
// from here; Leave does that for a departure by choice.
void Session::End(EndReason reason) {
  if (phase_ == Phase::Ended) return;
  phase_ = Phase::Ended;
  endReason_ = reason;
}

// The leave message goes before the disconnects, so the others see a departure and not a lost
// connection. End comes last, after the messages have been flushed.
void Session::Leave() {
  if (phase_ == Phase::Ended) return;
  if (role_ == Role::Host) {
    Broadcast(Encode(net::Leave{0, next_, LeaveReason::Left}));
    for (int m = 1; m < kMaxMachines; ++m)
      if (machines_[size_t(m)].present) transport_->Disconnect(machines_[size_t(m)].peer);
  } else if (hostConnected_) {
    SendToHost(net::Leave{local_, next_, LeaveReason::Left});
    transport_->Disconnect(hostPeer_);
  }
  transport_->Flush();
  End(EndReason::Left);
}

// Hands the notices over and leaves an empty list, so each is given out once.
std::vector<std::string> Session::TakeNotices() { return std::exchange(notices_, {}); }

std::string Session::EndMessage() const {
  switch (endReason_) {
    case EndReason::None: return "";
    case EndReason::NoAnswer: return "No game answered at that address.";
    case EndReason::Left: return "You left the network game.";
    // With a detail, such as the host's silence, that text is shown; an announced leave sets none
    // and gets the general sentence.
    case EndReason::HostLeft: return detail_.empty() ? "The host left: the game is over." : detail_;
    case EndReason::Dropped: return detail_;
    case EndReason::DifferentVersion: return "The host runs a different version of the game.";
    case EndReason::DifferentProgram:
      return "The host runs version " + hostProgram_ + " of the game; this machine runs " + identity_.program + ".";
    case EndReason::DifferentArchive: return "The host plays another resource.dat.";
    case EndReason::LobbyFull: return "The host's lobby is full.";
    case EndReason::LobbyClosed: return "The host has closed the lobby.";
    case EndReason::MatchRunning: return "The host's match has already started.";
    case EndReason::Desync:
      // Falls back to step 0 when no differing step was recorded.
      return "The machines went out of step at step " + std::to_string(desyncStep_.value_or(0)) + ".";
    case EndReason::ProtocolError: return detail_;
    case EndReason::ConnectionLost: return "The connection to the host was lost: the game is over.";
    case EndReason::NoProgress: return detail_;
    case EndReason::Alone: return detail_;
  }
  return "";
}

}  // namespace zmx::net
