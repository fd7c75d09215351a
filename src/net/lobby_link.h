#pragma once
// Network play met through a lobby server: a transport that stands between
// the session and the real one, talks to the lobby on the same socket,
// and finds the way to the other machines: directly where a router lets
// the packets through, through the lobby's relay where none opens within a
// few seconds. The session above neither knows nor cares which path its
// packets take.
//
// The host asks for a room and keeps it (its code, once given, is
// RoomCodeGiven) while it hosts directly on its port as ever; each joiner
// the lobby introduces is sent a few Punch datagrams, which open the
// host's router towards it. A joiner asks for the room by its code, punches
// towards the host and connects to the address the lobby saw; when no
// connection opens within kDirectWaitMs it asks for a relay and connects to
// the relay's port instead. Only the connection that opens reaches the
// session; a lobby that refuses or does not answer ends the joiner's
// session as a host that does not answer would, with Problem() saying why.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "net/datagram_transport.h"
#include "net/lobby_messages.h"

namespace zmx::net {

// How long a joiner waits for a direct connection before it asks for the
// relay.
inline constexpr uint32_t kDirectWaitMs = 3000;

class LobbyLink final : public ITransport {
 public:
  using Clock = std::function<uint32_t()>;
  static std::unique_ptr<LobbyLink> Host(std::unique_ptr<IDatagramTransport> inner, Endpoint lobby, Clock clock = {});
  static std::unique_ptr<LobbyLink> Join(std::unique_ptr<IDatagramTransport> inner, Endpoint lobby, RoomCode code,
                                         Clock clock = {});
  ~LobbyLink() override;

  TransportEvent Poll() override;
  void Send(PeerId peer, const std::string& bytes) override;
  void SendUnreliable(PeerId peer, const std::string& bytes) override { inner_->SendUnreliable(peer, bytes); }
  void Flush() override { inner_->Flush(); }
  void Disconnect(PeerId peer) override { inner_->Disconnect(peer); }
  uint32_t RoundTripMs(PeerId peer) const override { return inner_->RoundTripMs(peer); }
  bool HeardWithin(PeerId peer, uint32_t ms) const override { return inner_->HeardWithin(peer, ms); }
  std::string PeerAddress(PeerId peer) const override { return inner_->PeerAddress(peer); }
  uint64_t BytesSent() const override { return inner_->BytesSent(); }
  uint64_t BytesReceived() const override { return inner_->BytesReceived(); }

  // The room's code, once the lobby gave it (host).
  std::optional<RoomCode> RoomCodeGiven() const { return code_; }
  // Why the lobby could not help ("" while all is well).
  const std::string& Problem() const { return problem_; }
  // "direct" or "relay": the path a connected peer's packets take.
  std::string PathOf(PeerId peer) const;
  // A joiner's own path to the host ("" before it is connected).
  std::string OwnPath() const { return connectedPeer_ ? PathOf(connectedPeer_) : ""; }
  // A host's own: called once with the code when the lobby gives it.
  std::function<void(const RoomCode&)> onRoomCode;
  // For tests: a host that takes game packets from the lobby's relays only,
  // as a router that lets no direct path through.
  void RefuseDirect() {
    refuseDirect = true;
    inner_->AcceptOnly(relays_);
  }
  bool refuseDirect = false;

 private:
  enum class Stage { Greeting, Asking, Meeting, Direct, AskingRelay, Relayed, Connected, Failed };
  struct Due {
    uint32_t at;
    Endpoint to;
    std::string bytes;
  };
  LobbyLink(std::unique_ptr<IDatagramTransport> inner, Endpoint lobby, bool host, RoomCode code, Clock clock);
  void Service(uint32_t now);
  void Handle(const Endpoint& from, const std::string& bytes, uint32_t now);
  void ToLobby(const LobbyMessage& m);
  void Later(uint32_t at, const Endpoint& to, const LobbyMessage& m);
  void Fail(const std::string& why);
  uint32_t Now() const { return clock_(); }

  std::unique_ptr<IDatagramTransport> inner_;
  Endpoint lobby_;
  bool host_;
  RoomCode wanted_{};
  Clock clock_;
  Stage stage_ = Stage::Greeting;
  uint64_t cookie_ = 0;
  uint32_t lastAsk_ = 0;
  int asks_ = 0;
  uint32_t lastKeepAlive_ = 0;
  std::optional<RoomCode> code_;
  std::string problem_;
  std::vector<Due> due_;
  bool matchStarted_ = false;
  // Host: the relay endpoints of its joiners.
  std::set<Endpoint> relays_;
  // Joiner: the room's number for it, the host's address, the peers tried.
  uint32_t joinerId_ = 0;
  Endpoint hostAt_{};
  PeerId directPeer_ = 0, relayPeer_ = 0, connectedPeer_ = 0;
  uint32_t directSince_ = 0;
  bool failureTold_ = false;
};

}  // namespace zmx::net
