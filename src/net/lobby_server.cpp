/*
 * Applies the lobby's rules without reading a socket or a clock itself: the caller hands in each
 * datagram with its time and sends whatever is added to `out`. Receive gives socket 0's traffic to
 * FromMachine, where Proven checks the cookie before a request can open a room, join one or ask
 * for a relay; other sockets' traffic goes to AtRelay, which passes packets between a host and a
 * joiner. Sessions, rooms and relays refer to each other by endpoint and code, so EndRoom,
 * LeaveRoom and DropSession must clear those references together. Expiry happens in Tick, which
 * has to be called regularly.
 */
#include "net/lobby_server.h"

#include <algorithm>

namespace zmx::net {

namespace {

// SipHash-2-4 of a 64-bit word under a 128-bit key: the cookie of an
// address, which nobody without the key can compute for another address.
uint64_t Rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }
uint64_t SipHash(uint64_t k0, uint64_t k1, uint64_t m) {
  uint64_t v0 = 0x736f6d6570736575ULL ^ k0, v1 = 0x646f72616e646f6dULL ^ k1;
  uint64_t v2 = 0x6c7967656e657261ULL ^ k0, v3 = 0x7465646279746573ULL ^ k1;
  auto round = [&] {
    v0 += v1, v1 = Rotl(v1, 13), v1 ^= v0, v0 = Rotl(v0, 32);
    v2 += v3, v3 = Rotl(v3, 16), v3 ^= v2;
    v0 += v3, v3 = Rotl(v3, 21), v3 ^= v0;
    v2 += v1, v1 = Rotl(v1, 17), v1 ^= v2, v2 = Rotl(v2, 32);
  };
  // The eight-byte message fills one block, so the closing block holds nothing but the length, 8,
  // in its top byte.
  const uint64_t last = uint64_t(8) << 56;
  v3 ^= m, round(), round(), v0 ^= m;
  v3 ^= last, round(), round(), v0 ^= last;
  v2 ^= 0xff, round(), round(), round(), round();
  return v0 ^ v1 ^ v2 ^ v3;
}

// Tokens refill at `perSecond`, up to `burst`.
void Refill(double& tokens, uint32_t& at, uint32_t nowMs, double perSecond, double burst) {
  // The unsigned difference stays right when the clock wraps. At 4 per second, 500 ms add 2
  // tokens; the cap keeps a quiet address from saving up more than `burst`.
  tokens = std::min(burst, tokens + double(uint32_t(nowMs - at)) * perSecond / 1000.0);
  at = nowMs;
}

}  // namespace

LobbyServer::LobbyServer(LobbyLimits limits, uint64_t seed, RelaySockets sockets)
    : limits_(limits), sockets_(std::move(sockets)), random_(seed) {
  // The key is drawn once per server, so cookies given out under another key stop matching after a
  // restart; FromMachine answers those with a new one.
  key0_ = random_();
  key1_ = random_();
}

uint64_t LobbyServer::CookieFor(const Endpoint& from) const {
  return SipHash(key0_, key1_, (uint64_t(from.ip) << 16) | from.port);
}

// Zero is drawn again, so a real token differs from the 0 that a RelayHello starts with.
uint64_t LobbyServer::Token() {
  uint64_t t = 0;
  while (t == 0) t = random_();
  return t;
}

// Draws until a code is free. 23 letters in six places give 148,035,889 codes, so repeats are rare
// while the rooms are few by comparison.
RoomCode LobbyServer::NewCode() {
  for (;;) {
    RoomCode code{};
    for (char& c : code) c = kRoomCodeAlphabet[random_() % kRoomCodeAlphabet.size()];
    if (!rooms_.count(code)) return code;
  }
}

void LobbyServer::Send(const Endpoint& to, const LobbyMessage& m, std::vector<LobbyDatagram>& out) const {
  // Socket 0 is the lobby's own; packets passed on by a relay carry that relay's socket instead.
  out.push_back({0, to, EncodeLobby(m)});
}

void LobbyServer::Receive(int socket, const Endpoint& from, std::string_view bytes, uint32_t nowMs,
                          std::vector<LobbyDatagram>& out) {
  // Sorted out before decoding, because a relay's port also gets game packets, which are no lobby
  // messages.
  if (socket != 0) return AtRelay(socket, from, bytes, nowMs, out);
  std::string error;
  const auto m = DecodeLobby(bytes, error);
  if (!m) {
    ++unreadable_;
    return;
  }
  FromMachine(from, *m, bytes.size(), nowMs, out);
}

// Finds the sender's session, or makes it on the first right cookie, and renews its time. Null
// means a wrong cookie or no space for another session, which FromMachine tells apart by checking
// the cookie again. The pointer holds until that session is erased, as map entries do not move.
LobbyServer::Session* LobbyServer::Proven(const Endpoint& from, uint64_t cookie, uint32_t nowMs) {
  if (cookie != CookieFor(from)) return nullptr;
  auto it = sessions_.find(from);
  if (it == sessions_.end()) {
    if (sessions_.size() >= limits_.maxSessions || sessionsPerIp_[from.ip] >= limits_.sessionsPerAddress)
      return nullptr;
    ++sessionsPerIp_[from.ip];
    it = sessions_.emplace(from, Session{}).first;
  }
  it->second.lastHeard = nowMs;
  return &it->second;
}

void LobbyServer::FromMachine(const Endpoint& from, const LobbyMessage& m, size_t size, uint32_t nowMs,
                              std::vector<LobbyDatagram>& out) {
  // Names the requests a machine may put to the lobby with a cookie. Other kinds give nothing and
  // are counted as unreadable, so a new request has to be added here or it is dropped.
  const auto cookieOf = [](const LobbyMessage& msg) -> std::optional<uint64_t> {
    if (const auto* x = std::get_if<OpenRoom>(&msg)) return x->cookie;
    if (const auto* x = std::get_if<JoinRoom>(&msg)) return x->cookie;
    if (const auto* x = std::get_if<KeepAlive>(&msg)) return x->cookie;
    if (const auto* x = std::get_if<MatchStarted>(&msg)) return x->cookie;
    if (const auto* x = std::get_if<AskRelay>(&msg)) return x->cookie;
    if (const auto* x = std::get_if<CloseLobby>(&msg)) return x->cookie;
    return std::nullopt;
  };
  // A hello leaves nothing behind in the server: a session is made only once the cookie has come
  // back.
  if (std::holds_alternative<LobbyHello>(m)) {
    // The answer is shorter than the hello: nothing is amplified.
    return Send(from, LobbyCookie{CookieFor(from)}, out);
  }
  const auto cookie = cookieOf(m);
  if (!cookie) {
    ++unreadable_;  // a lobby's or a machine's datagram: not for the lobby
    return;
  }
  Session* s = Proven(from, *cookie, nowMs);
  if (!s) {
    // A wrong cookie (the lobby restarted, or a forged address): the sender
    // is given its cookie again, in fewer bytes than it sent, once the
    // lobby has room for its session.
    if (*cookie != CookieFor(from)) {
      // A cookie datagram is 14 bytes, 6 of header and 8 of cookie, so the answer is no longer
      // than what it answers.
      if (size >= 14) Send(from, LobbyCookie{CookieFor(from)}, out);
    } else {
      // The cookie was right, so Proven must have run into one of the session limits.
      Send(from, LobbyRefused{LobbyRefusal::LobbyFull}, out);
    }
    return;
  }
  if (std::holds_alternative<OpenRoom>(m)) return OpenRoomFor(from, *s, nowMs, out);
  if (const auto* j = std::get_if<JoinRoom>(&m)) return JoinRoomFor(from, *s, j->code, nowMs, out);
  // Counts from a host alone; the flag exempts its room from roomLifeMs in Tick and lets relays
  // outlast a joiner's session.
  if (std::holds_alternative<MatchStarted>(m)) {
    if (s->hostOf)
      if (auto it = rooms_.find(*s->hostOf); it != rooms_.end()) it->second.matchStarted = true;
    return;
  }
  if (const auto* a = std::get_if<AskRelay>(&m)) return RelayFor(from, *s, a->joiner, nowMs, out);
  // This erases the session that `s` points to, so nothing after it may use `s`.
  if (std::holds_alternative<CloseLobby>(m)) return DropSession(sessions_.find(from));
  // KeepAlive: the session's time is renewed above.
}

void LobbyServer::OpenRoomFor(const Endpoint& from, Session& s, uint32_t nowMs, std::vector<LobbyDatagram>& out) {
  // A host repeats its request until it is answered, so it gets the room it has; a new one each
  // time would use up its address's share.
  if (s.hostOf && rooms_.count(*s.hostOf)) return Send(from, RoomGiven{*s.hostOf}, out);  // asked again
  if (s.joined) LeaveRoom(from, s);
  if (rooms_.size() >= limits_.maxRooms) return Send(from, LobbyRefused{LobbyRefusal::LobbyFull}, out);
  if (roomsPerIp_[from.ip] >= limits_.roomsPerAddress)
    return Send(from, LobbyRefused{LobbyRefusal::TooManyRooms}, out);
  const RoomCode code = NewCode();
  Room& room = rooms_[code];
  room.host = from;
  room.opened = nowMs;
  room.relayBudgetAt = nowMs;
  // Starts at the full two seconds' worth that Spend allows, so the first relayed packets are not
  // dropped.
  room.relayBudget = 2.0 * limits_.relayBytesPerSecondRoom;
  ++roomsPerIp_[from.ip];
  s.hostOf = code;
  Send(from, RoomGiven{code}, out);
}

bool LobbyServer::Paused(uint32_t ip, uint32_t nowMs) const {
  const auto it = guesses_.find(ip);
  // The signed difference works across the clock's wrap. A new record has pausedUntil set to its
  // own time, so it does not pause anyone yet.
  return it != guesses_.end() && int32_t(it->second.pausedUntil - nowMs) > 0;
}

// Charges one token for a wrong code and tells whether the address must now wait. With a burst of
// 3, three wrong codes in quick succession return false and the fourth starts the pause. The
// record goes by IP without port, so another port on the same address shares it.
bool LobbyServer::WrongCode(uint32_t ip, uint32_t nowMs) {
  auto [it, added] = guesses_.try_emplace(ip, Guesses{limits_.wrongCodeBurst, nowMs, nowMs});
  Guesses& g = it->second;
  Refill(g.tokens, g.at, nowMs, limits_.wrongCodesPerSecond, limits_.wrongCodeBurst);
  if (g.tokens >= 1) {
    g.tokens -= 1;
    return false;
  }
  g.pausedUntil = nowMs + limits_.guessPauseMs;
  return true;
}

void LobbyServer::JoinRoomFor(const Endpoint& from, Session& s, const RoomCode& code, uint32_t nowMs,
                              std::vector<LobbyDatagram>& out) {
  // Comes before the lookup, so during a pause a right code gets the same answer as a wrong one.
  if (Paused(from.ip, nowMs)) return Send(from, LobbyRefused{LobbyRefusal::TooManyGuesses}, out);
  if (s.joined && *s.joined == code) {
    // Asked again (the answer was lost): the same introduction.
    const auto it = rooms_.find(code);
    if (it != rooms_.end())
      return Send(from, Introduce{s.joinerId, it->second.host.ip, it->second.host.port}, out);
  }
  auto it = rooms_.find(code);
  // A host that asks for its own room is answered as if the code did not exist, since it cannot be
  // introduced to itself.
  if (it == rooms_.end() || it->second.host == from) {
    const bool pause = WrongCode(from.ip, nowMs);
    return Send(from, LobbyRefused{pause ? LobbyRefusal::TooManyGuesses : LobbyRefusal::NoSuchRoom}, out);
  }
  Room& room = it->second;
  // Tested before LeaveRoom, so a joiner turned away from a full room keeps the one it is in.
  if (int(room.joiners.size()) >= limits_.joinersPerRoom) return Send(from, LobbyRefused{LobbyRefusal::RoomFull}, out);
  if (s.joined) LeaveRoom(from, s);
  // Numbers go up and are not reused when a joiner leaves, so a relay that outlives its joiner is
  // not taken for a newcomer's.
  const uint32_t id = room.nextJoiner++;
  room.joiners[id] = from;
  s.joined = code;
  s.joinerId = id;
  Send(from, Introduce{id, room.host.ip, room.host.port}, out);
  // Told in the same step as the joiner, so that both sides' punches go out at about the same
  // time.
  Send(room.host, Introduce{id, from.ip, from.port}, out);
}

void LobbyServer::RelayFor(const Endpoint& from, Session& s, uint32_t joiner, uint32_t nowMs,
                           std::vector<LobbyDatagram>& out) {
  // A joiner can ask for a relay under its own number only; anything else gets no answer.
  if (!s.joined || s.joinerId != joiner) return;
  const auto room = rooms_.find(*s.joined);
  if (room == rooms_.end()) return;
  for (const auto& [socket, r] : relays_)
    if (r.room == *s.joined && r.joiner == joiner) {
      // Asked again: the same offer to both.
      Send(from, RelayOffer{joiner, r.port, r.joinerToken}, out);
      Send(room->second.host, RelayOffer{joiner, r.port, r.hostToken}, out);
      return;
    }
  std::optional<std::pair<int, uint16_t>> opened;
  // The limit is checked before a socket is opened, so none is left open without a relay to own
  // it. No callback, a failed open and a full table all end in the same refusal.
  if (relays_.size() < limits_.maxRelays && sockets_.open) opened = sockets_.open();
  if (!opened) return Send(from, LobbyRefused{LobbyRefusal::LobbyFull}, out);
  Relay& r = relays_[opened->first];
  r.socket = opened->first;
  r.port = opened->second;
  r.room = *s.joined;
  r.joiner = joiner;
  // Two different tokens let AtRelay tell which side a RelayHello comes from.
  r.hostToken = Token();
  r.joinerToken = Token();
  r.lastUsed = nowMs;
  Send(from, RelayOffer{joiner, r.port, r.joinerToken}, out);
  Send(room->second.host, RelayOffer{joiner, r.port, r.hostToken}, out);
}

// Takes the whole size or nothing. At 1000 bytes a second the budget holds at most 2000: a packet
// of 1200 passes, and a second one at the same moment finds 800 left and is refused.
bool LobbyServer::Spend(double& bytes, uint32_t& at, uint32_t nowMs, uint32_t perSecond, size_t size) {
  Refill(bytes, at, nowMs, perSecond, 2.0 * perSecond);
  if (bytes < double(size)) return false;
  bytes -= double(size);
  return true;
}

void LobbyServer::AtRelay(int socket, const Endpoint& from, std::string_view bytes, uint32_t nowMs,
                          std::vector<LobbyDatagram>& out) {
  const auto it = relays_.find(socket);
  if (it == relays_.end()) return;
  Relay& r = it->second;
  // Lobby datagrams end here and are not passed to the other side; they serve to teach the relay
  // an address.
  if (LooksLikeLobby(bytes)) {
    std::string error;
    const auto m = DecodeLobby(bytes, error);
    const auto* hello = m ? std::get_if<RelayHello>(&*m) : nullptr;
    if (!hello) {
      ++unreadable_;
      return;
    }
    // The address each side's packets come from at this port, which a
    // router may give another port than it gave towards the lobby's own.
    if (hello->token == r.hostToken) r.host = from;
    if (hello->token == r.joinerToken) r.joinerAt = from;
    r.lastUsed = nowMs;
    return;
  }
  const std::optional<Endpoint>* to = nullptr;
  if (r.host && from == *r.host) to = &r.joinerAt;
  if (r.joinerAt && from == *r.joinerAt) to = &r.host;
  // `to` points at the other side's address, which is still empty until that side has said its
  // RelayHello; a packet that comes before then has nowhere to go.
  if (!to || !*to) {
    ++unreadable_;
    return;
  }
  auto room = rooms_.find(r.room);
  if (room == rooms_.end()) return;
  auto [budget, added] = addressBudgets_.try_emplace(from.ip, Budget{2.0 * limits_.relayBytesPerSecondAddress, nowMs});
  const bool roomOk = Spend(room->second.relayBudget, room->second.relayBudgetAt, nowMs,
                            limits_.relayBytesPerSecondRoom, bytes.size());
  // Both the room and the sending address must afford the packet. One over budget is dropped, not
  // held back for later.
  if (!roomOk || !Spend(budget->second.bytes, budget->second.at, nowMs, limits_.relayBytesPerSecondAddress,
                        bytes.size())) {
    droppedBytes_ += bytes.size();
    return;
  }
  // Reached by passed packets only, so dropped ones do not keep the relay from going idle.
  r.lastUsed = nowMs;
  relayedBytes_ += bytes.size();
  // Leaves through the relay's own socket, so the receiver sees the relay's port as its peer's
  // address and can answer there.
  out.push_back({socket, **to, std::string(bytes)});
}

// Takes the room down with everything that refers to it: its address's room count, its relays and
// their sockets, and the marks in its members' sessions. The sessions themselves stay, and nobody
// is sent word. An unknown code does nothing.
void LobbyServer::EndRoom(const RoomCode& code) {
  const auto it = rooms_.find(code);
  if (it == rooms_.end()) return;
  if (--roomsPerIp_[it->second.host.ip] <= 0) roomsPerIp_.erase(it->second.host.ip);
  for (auto r = relays_.begin(); r != relays_.end();) {
    if (r->second.room == code) {
      if (sockets_.close) sockets_.close(r->first);
      r = relays_.erase(r);
    } else {
      ++r;
    }
  }
  for (const auto& [id, joiner] : it->second.joiners)
    if (auto s = sessions_.find(joiner); s != sessions_.end()) s->second.joined.reset();
  // DropSession passes the host session's own hostOf as `code`, so this reset can empty what
  // `code` refers to. It must not be read from here on, and the room is erased by iterator.
  if (auto s = sessions_.find(it->second.host); s != sessions_.end()) s->second.hostOf.reset();
  rooms_.erase(it);
}

// Frees the joiner's place. Once the match has started its relay is kept, so play through it goes
// on after the lobby session ends, until Tick finds it idle or the room ends.
void LobbyServer::LeaveRoom(const Endpoint& who, Session& s) {
  if (!s.joined) return;
  if (auto room = rooms_.find(*s.joined); room != rooms_.end()) {
    room->second.joiners.erase(s.joinerId);
    for (auto r = relays_.begin(); r != relays_.end();) {
      // A relay in use stays while the match runs; one never used goes.
      if (r->second.room == *s.joined && r->second.joiner == s.joinerId && !room->second.matchStarted) {
        if (sockets_.close) sockets_.close(r->first);
        r = relays_.erase(r);
      } else {
        ++r;
      }
    }
  }
  (void)who;
  s.joined.reset();
}

void LobbyServer::DropSession(std::map<Endpoint, Session>::iterator it) {
  if (it == sessions_.end()) return;
  // The room is ended and left before the session is erased, because both steps read from it.
  if (it->second.hostOf) EndRoom(*it->second.hostOf);
  LeaveRoom(it->first, it->second);
  if (--sessionsPerIp_[it->first.ip] <= 0) sessionsPerIp_.erase(it->first.ip);
  sessions_.erase(it);
}

void LobbyServer::Tick(uint32_t nowMs) {
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    // Taken beforehand because DropSession erases `it`. Ending a room changes other sessions but
    // erases none, so `next` stays valid.
    const auto next = std::next(it);
    if (uint32_t(nowMs - it->second.lastHeard) >= limits_.sessionIdleMs) DropSession(it);
    it = next;
  }
  // Gathered first, since EndRoom erases from rooms_ and would upset the loop over it. A started
  // match spares a room from this limit, but not from ending when its host's session goes idle
  // above.
  std::vector<RoomCode> ended;
  for (const auto& [code, room] : rooms_)
    if (!room.matchStarted && uint32_t(nowMs - room.opened) >= limits_.roomLifeMs) ended.push_back(code);
  for (const RoomCode& code : ended) EndRoom(code);
  for (auto r = relays_.begin(); r != relays_.end();) {
    if (uint32_t(nowMs - r->second.lastUsed) >= limits_.relayIdleMs) {
      if (sockets_.close) sockets_.close(r->first);
      r = relays_.erase(r);
    } else {
      ++r;
    }
  }
  // Guess and budget records of addresses long quiet are forgotten.
  for (auto g = guesses_.begin(); g != guesses_.end();)
    g = (int32_t(g->second.pausedUntil - nowMs) <= 0 && uint32_t(nowMs - g->second.at) > 60000) ? guesses_.erase(g)
                                                                                              : std::next(g);
  // After a minute unused a budget has long refilled to its two seconds' worth, which is also what
  // a new record starts with, so forgetting it changes nothing.
  for (auto b = addressBudgets_.begin(); b != addressBudgets_.end();)
    b = uint32_t(nowMs - b->second.at) > 60000 ? addressBudgets_.erase(b) : std::next(b);
}

LobbyStats LobbyServer::Stats() const {
  return {rooms_.size(), sessions_.size(), relays_.size(), relayedBytes_, droppedBytes_, unreadable_};
}

}  // namespace zmx::net
