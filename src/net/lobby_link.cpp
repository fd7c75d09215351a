/*
 * Drives one machine's dealings with the lobby as a state machine over stage_, pumped by Poll:
 * once the constructor has sent the hello, asking, timing out and reading answers wait for the
 * next Poll. Service feeds lobby datagrams to Handle, sends what has fallen due, repeats the open
 * question and watches the direct attempt's deadline. Answers take a host from Greeting through
 * Asking to Connected, and a joiner from Asking to Direct, and if need be through AskingRelay and
 * Relayed, to Connected. Times are 32-bit milliseconds compared by their difference, so the clock
 * may wrap.
 */
#include "net/lobby_link.h"

#include <algorithm>

#include "net/messages.h"

namespace zmx::net {

namespace {

constexpr uint32_t kAskEveryMs = 1000;
// Six asks a second apart mean that a silent lobby is given up about six seconds after the first
// one.
constexpr int kAsksBeforeGivingUp = 6;
constexpr uint32_t kKeepAliveEveryMs = 5000;
// The peer a joiner's session is told has gone when the lobby cannot help.
constexpr PeerId kLobbyPeer = 0xFFFFFFFF;

uint32_t SteadyMs() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string RefusalText(LobbyRefusal r, const RoomCode& code) {
  switch (r) {
    case LobbyRefusal::NoSuchRoom: return "No room has the code " + RoomCodeText(code) + ".";
    case LobbyRefusal::TooManyGuesses: return "Too many wrong codes: wait ten seconds, then try again.";
    case LobbyRefusal::LobbyFull: return "The lobby server is full: try again later.";
    case LobbyRefusal::RoomFull: return "That room has all its machines.";
    case LobbyRefusal::TooManyRooms: return "The lobby server gives this address no more rooms.";
    case LobbyRefusal::RoomEnded: return "The room has ended.";
  }
  return "The lobby server refused.";
}

}  // namespace

// The hello counts as the first ask, so Service repeats it a full kAskEveryMs later and not on the
// first Poll.
LobbyLink::LobbyLink(std::unique_ptr<IDatagramTransport> inner, Endpoint lobby, bool host, RoomCode code, Clock clock)
    : inner_(std::move(inner)), lobby_(lobby), host_(host), wanted_(code), clock_(clock ? clock : Clock(SteadyMs)) {
  ToLobby(LobbyHello{});
  lastAsk_ = Now();
  lastKeepAlive_ = lastAsk_;
  asks_ = 1;
}

std::unique_ptr<LobbyLink> LobbyLink::Host(std::unique_ptr<IDatagramTransport> inner, Endpoint lobby, Clock clock) {
  return std::unique_ptr<LobbyLink>(new LobbyLink(std::move(inner), lobby, true, {}, std::move(clock)));
}

std::unique_ptr<LobbyLink> LobbyLink::Join(std::unique_ptr<IDatagramTransport> inner, Endpoint lobby, RoomCode code,
                                           Clock clock) {
  return std::unique_ptr<LobbyLink>(new LobbyLink(std::move(inner), lobby, false, code, std::move(clock)));
}

LobbyLink::~LobbyLink() {
  // Without a cookie the lobby holds no session for this machine. With one, closing lets the lobby
  // end the room or free the joiner's place now instead of after its idle time.
  if (cookie_) {
    ToLobby(CloseLobby{cookie_});
    inner_->Flush();
  }
}

void LobbyLink::ToLobby(const LobbyMessage& m) { inner_->SendDatagram(lobby_, EncodeLobby(m)); }

// Encodes at once, so the message keeps the values it had when queued; Service sends it on its
// first pass at or after `at`.
void LobbyLink::Later(uint32_t at, const Endpoint& to, const LobbyMessage& m) { due_.push_back({at, to, EncodeLobby(m)}); }

// Moves just an unconnected joiner to Failed, which Poll then reports; a host's stage is left to
// the caller.
void LobbyLink::Fail(const std::string& why) {
  problem_ = why;
  if (!host_ && stage_ != Stage::Connected) stage_ = Stage::Failed;
}

// A host tells a relayed peer by its endpoint being a relay port it was offered, a joiner by the
// peer number of its relay attempt. Zero means that no relay was tried, hence the second test.
std::string LobbyLink::PathOf(PeerId peer) const {
  if (host_) return relays_.count(inner_->PeerEndpoint(peer)) ? "relay" : "direct";
  return peer == relayPeer_ && relayPeer_ ? "relay" : "direct";
}

void LobbyLink::Send(PeerId peer, const std::string& bytes) {
  // The host's start of the match: the lobby keeps a room whose match has
  // started past its half hour, and never cuts it.
  if (host_ && !matchStarted_ && !bytes.empty() && uint8_t(bytes[0]) == uint8_t(MessageType::MatchSettings) &&
      cookie_) {
    matchStarted_ = true;
    const uint32_t now = Now();
    // Sent now and after 700 and 1400 ms, so one or two may be lost; the lobby merely sets the
    // same flag again.
    for (uint32_t i = 0; i < 3; ++i) Later(now + i * 700, lobby_, MatchStarted{cookie_});
  }
  inner_->Send(peer, bytes);
}

void LobbyLink::Handle(const Endpoint& from, const std::string& bytes, uint32_t now) {
  std::string error;
  const auto m = DecodeLobby(bytes, error);
  if (!m) return;
  if (from != lobby_) return;  // punches and strays: they did their work on the way
  if (const auto* c = std::get_if<LobbyCookie>(&*m)) {
    const bool first = cookie_ == 0;
    cookie_ = c->cookie;
    // The lobby also answers a wrong cookie with the right one, so a cookie that replaces another
    // leads back to Asking too, and the room is asked for again with the new one.
    if (stage_ == Stage::Greeting || !first) {
      stage_ = Stage::Asking;
      asks_ = 0;
      lastAsk_ = now - kAskEveryMs;  // ask at once
    }
    return;
  }
  if (const auto* r = std::get_if<RoomGiven>(&*m)) {
    if (!host_) return;
    // OpenRoom is repeated until it is answered, so the code may come more than once; the callback
    // runs for the first.
    const bool first = !code_;
    code_ = r->code;
    stage_ = Stage::Connected;
    if (first && onRoomCode) onRoomCode(r->code);
    return;
  }
  if (const auto* r = std::get_if<LobbyRefused>(&*m)) {
    if (host_ && code_) return;
    if (!host_ && (stage_ == Stage::Direct || stage_ == Stage::Relayed || stage_ == Stage::Connected)) {
      if (stage_ == Stage::Connected) return;
    }
    Fail(RefusalText(r->reason, wanted_));
    return;
  }
  if (const auto* i = std::get_if<Introduce>(&*m)) {
    const Endpoint other{i->ip, i->port};
    if (host_) {
      if (refuseDirect) return;
      // Five punches at 0, 500 and so on to 2000 ms fall within the joiner's wait of 3000 ms, so
      // the host's router is opened while the direct attempt still runs.
      for (uint32_t k = 0; k < 5; ++k) Later(now + k * 500, other, Punch{i->joiner});
      return;
    }
    // A repeated JoinRoom brings the introduction again; past Asking it is dropped, or a second
    // attempt would replace directPeer_.
    if (stage_ != Stage::Asking) return;
    joinerId_ = i->joiner;
    hostAt_ = other;
    for (uint32_t k = 0; k < 3; ++k) Later(now + k * 300, other, Punch{i->joiner});
    directPeer_ = inner_->ConnectTo(other);
    directSince_ = now;
    stage_ = Stage::Direct;
    return;
  }
  if (const auto* r = std::get_if<RelayOffer>(&*m)) {
    // The relay's port is on the lobby's own address, so the offer carries no address.
    const Endpoint relay{lobby_.ip, r->port};
    // Said a few times: the first may be lost, and the relay learns the
    // address from whichever comes.
    for (uint32_t k = 0; k < 5; ++k) Later(now + k * 1000, relay, RelayHello{r->token});
    if (host_) {
      relays_.insert(relay);
      // AcceptOnly takes the set by value, so it has to be told again whenever a relay is added.
      if (refuseDirect) inner_->AcceptOnly(relays_);
      return;
    }
    if (stage_ != Stage::AskingRelay || r->joiner != joinerId_) return;
    // Goes out ahead of ConnectTo because the relay does not pass on packets from an address it
    // has not learnt from a RelayHello; the queued copies leave later in Service.
    inner_->SendDatagram(relay, EncodeLobby(RelayHello{r->token}));
    relayPeer_ = inner_->ConnectTo(relay);
    stage_ = Stage::Relayed;
    return;
  }
}

void LobbyLink::Service(uint32_t now) {
  while (auto d = inner_->TakeDatagram()) Handle(d->first, d->second, now);
  for (size_t i = 0; i < due_.size();) {
    // The signed difference works across the wrap: with at = 0xFFFFFFF0 and now = 0x10 it is 32,
    // so the datagram is due.
    if (int32_t(now - due_[i].at) >= 0) {
      inner_->SendDatagram(due_[i].to, due_[i].bytes);
      due_.erase(due_.begin() + long(i));
    } else {
      ++i;
    }
  }
  const bool asking = stage_ == Stage::Greeting || stage_ == Stage::Asking || stage_ == Stage::AskingRelay;
  if (asking && uint32_t(now - lastAsk_) >= kAskEveryMs) {
    if (asks_ >= kAsksBeforeGivingUp) {
      Fail(stage_ == Stage::AskingRelay ? "Neither a direct path nor the lobby's relay reached the host."
                                        : "The lobby server at " + lobby_.Text() + " does not answer.");
      // Fail leaves a host's stage as it was, so without this the host would fail anew on every
      // pass.
      if (host_) stage_ = Stage::Failed;
    } else {
      ++asks_;
      lastAsk_ = now;
      if (stage_ == Stage::Greeting) ToLobby(LobbyHello{});
      else if (stage_ == Stage::AskingRelay) ToLobby(AskRelay{cookie_, joinerId_});
      else if (host_) ToLobby(OpenRoom{cookie_});
      else ToLobby(JoinRoom{cookie_, wanted_});
    }
  }
  if (stage_ == Stage::Direct && uint32_t(now - directSince_) >= kDirectWaitMs) {
    // Forget raises no event, and with directPeer_ cleared a late one for that peer no longer
    // matches. The asking step is above, so AskRelay leaves on the next pass.
    inner_->Forget(directPeer_);
    directPeer_ = 0;
    stage_ = Stage::AskingRelay;
    asks_ = 0;
    lastAsk_ = now - kAskEveryMs;
  }
  // Goes on after the connection is made, since the lobby drops a session it has not heard from,
  // and a host's room with it.
  if (cookie_ && stage_ != Stage::Failed && uint32_t(now - lastKeepAlive_) >= kKeepAliveEveryMs) {
    lastKeepAlive_ = now;
    ToLobby(KeepAlive{cookie_});
  }
}

TransportEvent LobbyLink::Poll() {
  for (;;) {
    TransportEvent e = inner_->Poll();
    const uint32_t now = Now();
    // Runs after the inner Poll, which is what sets lobby datagrams aside for TakeDatagram.
    Service(now);
    if (e.kind == TransportEvent::Kind::None) {
      // The session hears of the failure once, as the loss of a peer number that stands for no
      // real peer; a host has just Problem() to go by.
      if (stage_ == Stage::Failed && !host_ && !failureTold_) {
        failureTold_ = true;
        return {TransportEvent::Kind::Disconnected, kLobbyPeer, {}};
      }
      return e;
    }
    if (host_) return e;
    // A joiner: only the connection that opens reaches the session.
    const bool tried = e.peer == directPeer_ || e.peer == relayPeer_;
    if (e.kind == TransportEvent::Kind::Connected) {
      // Either a second path opened after one was chosen, or the peer was not one this joiner
      // tried.
      if (!tried || connectedPeer_) {
        inner_->Forget(e.peer);
        continue;
      }
      connectedPeer_ = e.peer;
      if (e.peer == directPeer_) relayPeer_ = 0;
      stage_ = Stage::Connected;
      return e;
    }
    // A failed attempt is kept from the session while another path may still open; when the relay
    // fails too, the next empty poll reports it through kLobbyPeer.
    if (e.kind == TransportEvent::Kind::Disconnected && e.peer != connectedPeer_) {
      if (e.peer == directPeer_ && stage_ == Stage::Direct) directSince_ = now - kDirectWaitMs;  // ask for the relay now
      if (e.peer == relayPeer_ && stage_ == Stage::Relayed) {
        Fail("Neither a direct path nor the lobby's relay reached the host.");
        continue;
      }
      continue;
    }
    return e;
  }
}

}  // namespace zmx::net
