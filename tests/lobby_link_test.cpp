// Machines meeting through the lobby (net/lobby_link.h), on an in-memory
// wire: a fake transport per machine that speaks a tiny connection
// protocol of its own in plain datagrams, and the lobby server's rules at
// the lobby's endpoint and its relays' ports, so that relayed packets pass
// through the server exactly as they would through zmxlobby.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

#include "net/lobby_link.h"
#include "net/lobby_server.h"
#include "net/messages.h"

namespace zmx::net {
namespace {

constexpr Endpoint kLobby{0x0A000001, 24681};
// Wire tells lobby traffic by this address alone, so the lobby's own port and the relay ports from
// 40001 up all reach the server.
constexpr uint32_t kLobbyIp = kLobby.ip;

class Wire;

// A transport on one endpoint. Its own packets: "C" asks for a connection,
// "A" accepts one, "D"+bytes carries data. Everything starting "ZMXL" is a
// lobby datagram, kept for TakeDatagram.
class FakeTransport final : public IDatagramTransport {
 public:
  FakeTransport(Wire& wire, Endpoint at);
  ~FakeTransport() override;
  void Arrive(const Endpoint& from, const std::string& bytes);

  TransportEvent Poll() override;
  void Send(PeerId peer, const std::string& bytes) override;
  void SendUnreliable(PeerId peer, const std::string& bytes) override { Send(peer, bytes); }
  void Flush() override {}
  void Disconnect(PeerId) override {}
  uint32_t RoundTripMs(PeerId) const override { return 1; }
  uint64_t BytesSent() const override { return 0; }
  uint64_t BytesReceived() const override { return 0; }
  void SendDatagram(const Endpoint& to, const std::string& bytes) override;
  std::optional<std::pair<Endpoint, std::string>> TakeDatagram() override {
    if (datagrams.empty()) return std::nullopt;
    auto d = datagrams.front();
    datagrams.pop_front();
    return d;
  }
  // The peer is stored before "C" goes out because the wire delivers at once: the "A" can come
  // back inside SendDatagram, and Arrive ignores it unless the peer is already known.
  PeerId ConnectTo(const Endpoint& to) override {
    const PeerId id = nextId++;
    peers[id] = {to, false};
    SendDatagram(to, "C");
    return id;
  }
  void Forget(PeerId peer) override { peers.erase(peer); }
  Endpoint PeerEndpoint(PeerId peer) const override {
    const auto it = peers.find(peer);
    return it == peers.end() ? Endpoint{} : it->second.at;
  }
  // With no set, Arrive lets every sender in; with an empty set it lets in no one.
  void AcceptOnly(std::optional<std::set<Endpoint>> from) override { acceptOnly = std::move(from); }

  struct Peer {
    Endpoint at;
    // False from ConnectTo until "A" arrives; a peer made by an incoming "C" is connected from the
    // start.
    bool connected;
  };
  Wire& wire;
  Endpoint at;
  std::map<PeerId, Peer> peers;
  // Starts at 1 because Arrive uses 0 for a sender it does not know.
  PeerId nextId = 1;
  std::deque<std::pair<Endpoint, std::string>> datagrams;
  std::deque<TransportEvent> events;
  std::optional<std::set<Endpoint>> acceptOnly;
};

// Carries datagrams between the machines and the lobby at once; a
// machine's datagrams to the lobby or a relay go through the server.
class Wire {
 public:
  // Relay sockets are numbered from 1 and get port 40000 plus their number, so the first is 40001.
  // Send uses the same sum to get back from port to socket. Closing a relay does nothing here.
  Wire()
      : lobby({}, 5, {[this]() -> std::optional<std::pair<int, uint16_t>> {
                        const int id = nextRelay++;
                        return std::pair{id, uint16_t(40000 + id)};
                      },
                      [](int) {}}) {}
  // Delivery is a nested call: an answer sent from Arrive is itself delivered before the first
  // Send returns, so a whole exchange can finish inside one call.
  void Send(const Endpoint& from, const Endpoint& to, const std::string& bytes) {
    if (!lobbyAnswers && to.ip == kLobbyIp) return;
    if (to.ip == kLobbyIp) {
      // Local to the call, as delivering one answer may lead to another Receive while the loop
      // below still runs.
      std::vector<LobbyDatagram> out;
      const int socket = to.port == kLobby.port ? 0 : to.port - 40000;
      lobby.Receive(socket, from, bytes, now, out);
      // The receiver sees the port the server answered from: 24681 for socket 0, 40001 for socket
      // 1. A relayed packet therefore comes from the relay, not from the other machine.
      for (const auto& d : out) Send({kLobbyIp, d.socket == 0 ? kLobby.port : uint16_t(40000 + d.socket)}, d.to, d.bytes);
      return;
    }
    // A datagram to an endpoint where no machine is registered vanishes without an error.
    if (const auto it = machines.find(to); it != machines.end()) it->second->Arrive(from, bytes);
  }
  LobbyServer lobby;
  int nextRelay = 1;
  uint32_t now = 1000;
  bool lobbyAnswers = true;
  // Not owned. A transport enters itself when built and removes its endpoint when destroyed, so
  // the wire must outlive the transports.
  std::map<Endpoint, FakeTransport*> machines;
};

FakeTransport::FakeTransport(Wire& w, Endpoint e) : wire(w), at(e) { wire.machines[at] = this; }
FakeTransport::~FakeTransport() { wire.machines.erase(at); }

void FakeTransport::SendDatagram(const Endpoint& to, const std::string& bytes) { wire.Send(at, to, bytes); }

void FakeTransport::Send(PeerId peer, const std::string& bytes) {
  const auto it = peers.find(peer);
  // Data for an unknown peer, or one still waiting for its "A", is dropped silently.
  if (it != peers.end() && it->second.connected) SendDatagram(it->second.at, "D" + bytes);
}

void FakeTransport::Arrive(const Endpoint& from, const std::string& bytes) {
  // Checked before acceptOnly, so lobby datagrams come through whichever senders are allowed to
  // connect.
  if (LooksLikeLobby(bytes)) {
    datagrams.emplace_back(from, bytes);
    return;
  }
  if (acceptOnly && !acceptOnly->count(from)) return;
  PeerId id = 0;
  for (const auto& [p, peer] : peers)
    if (peer.at == from) id = p;
  // A second "C" from a known endpoint matches no branch, so it makes neither a new peer nor a
  // second Connected event.
  if (bytes == "C" && !id) {
    id = nextId++;
    peers[id] = {from, true};
    events.push_back({TransportEvent::Kind::Connected, id, {}});
    SendDatagram(from, "A");
  } else if (bytes == "A" && id && !peers[id].connected) {
    peers[id].connected = true;
    events.push_back({TransportEvent::Kind::Connected, id, {}});
  } else if (bytes.size() > 1 && bytes[0] == 'D' && id) {
    events.push_back({TransportEvent::Kind::Received, id, bytes.substr(1)});
  }
}

TransportEvent FakeTransport::Poll() {
  if (events.empty()) return {};
  const TransportEvent e = events.front();
  events.pop_front();
  return e;
}

struct Meeting : ::testing::Test {
  // Declared before the links so that it is destroyed after them; the transports they were given
  // reach into the wire from their destructors.
  Wire wire;
  const Endpoint hostAt{0xC0A80002, 24680}, joinerAt{0xC0A80103, 51000};
  std::unique_ptr<LobbyLink> host, joiner;
  std::vector<TransportEvent> hostEvents, joinerEvents;
  // Gets one entry per call of onRoomCode, so its size shows how often a code was announced.
  std::vector<std::string> codes;

  void Host() {
    host = LobbyLink::Host(std::make_unique<FakeTransport>(wire, hostAt), kLobby, [this] { return wire.now; });
    host->onRoomCode = [this](const RoomCode& c) { codes.push_back(RoomCodeText(c)); };
  }
  // The code must be one ParseRoomCode accepts, as the result is used unchecked. Small letters
  // will do.
  void Join(const std::string& code) {
    joiner = LobbyLink::Join(std::make_unique<FakeTransport>(wire, joinerAt), kLobby, *ParseRoomCode(code),
                             [this] { return wire.now; });
  }
  // Runs both sides for `ms` in steps of 50 ms, keeping every event.
  void Run(uint32_t ms) {
    // The clock moves before the links are polled, and the host is polled before the joiner.
    // Run(200) makes four such rounds.
    for (uint32_t t = 0; t < ms; t += 50) {
      wire.now += 50;
      for (auto* link : {host.get(), joiner.get()}) {
        if (!link) continue;
        auto& events = link == host.get() ? hostEvents : joinerEvents;
        for (TransportEvent e = link->Poll(); e.kind != TransportEvent::Kind::None; e = link->Poll()) events.push_back(e);
      }
    }
  }
  int Count(const std::vector<TransportEvent>& events, TransportEvent::Kind kind) {
    int n = 0;
    for (const auto& e : events) n += e.kind == kind ? 1 : 0;
    return n;
  }
};

TEST_F(Meeting, TheHostGetsACodeAndTheJoinerConnectsDirectly) {
  Host();
  Run(200);
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(RoomCodeText(*host->RoomCodeGiven()), codes[0]);
  Join(codes[0]);
  Run(500);
  // These are ASSERTs because the lines after them index the first event of each side.
  ASSERT_EQ(Count(joinerEvents, TransportEvent::Kind::Connected), 1);
  ASSERT_EQ(Count(hostEvents, TransportEvent::Kind::Connected), 1);
  EXPECT_EQ(joiner->OwnPath(), "direct");
  EXPECT_EQ(host->PathOf(hostEvents[0].peer), "direct");
  // Packets pass both ways over the connection the session was given.
  joiner->Send(joinerEvents[0].peer, "hello host");
  host->Send(hostEvents[0].peer, "hello joiner");
  Run(100);
  EXPECT_EQ(hostEvents.back().bytes, "hello host");
  EXPECT_EQ(joinerEvents.back().bytes, "hello joiner");
  // Kept alive: the room outlives the lobby's idle limit.
  Run(LobbyLimits{}.sessionIdleMs + 5000);
  EXPECT_EQ(wire.lobby.Stats().rooms, 1u);
  EXPECT_EQ(codes.size(), 1u);
}

TEST_F(Meeting, WithNoDirectPathTheRelayCarriesTheConnection) {
  Host();
  // Called before the joiner exists, so no direct connection can slip through first.
  host->RefuseDirect();
  Run(200);
  Join(codes.at(0));
  // Stops 200 ms short of the wait for a direct path, to show that the relay is not used early.
  // The next Run goes past it.
  Run(kDirectWaitMs - 200);
  EXPECT_EQ(Count(joinerEvents, TransportEvent::Kind::Connected), 0) << "no direct path";
  Run(1500);
  ASSERT_EQ(Count(joinerEvents, TransportEvent::Kind::Connected), 1);
  ASSERT_EQ(Count(hostEvents, TransportEvent::Kind::Connected), 1);
  EXPECT_EQ(Count(joinerEvents, TransportEvent::Kind::Disconnected), 0) << "the failed direct try is not told";
  EXPECT_EQ(joiner->OwnPath(), "relay");
  EXPECT_EQ(host->PathOf(hostEvents[0].peer), "relay");
  joiner->Send(joinerEvents[0].peer, "through the relay");
  Run(100);
  EXPECT_EQ(hostEvents.back().bytes, "through the relay");
  EXPECT_GT(wire.lobby.Stats().relayedBytes, 0u);
  EXPECT_EQ(joiner->Problem(), "");
}

TEST_F(Meeting, TheHostsStartKeepsTheRoomPastItsHalfHour) {
  Host();
  Run(200);
  Join(codes.at(0));
  Run(500);
  ASSERT_EQ(hostEvents.size(), 1u);
  // The test gives no other sign of a start than this message; telling the lobby about it is left
  // to the link.
  host->Send(hostEvents[0].peer, Encode(MatchSettings{}));
  Run(2000);
  // With the 2000 ms already run this makes 31 minutes since the settings were sent. The Run that
  // follows lets the host be heard again before Tick looks for silent sessions.
  wire.now += 31 * 60 * 1000 - 2000;
  Run(1000);
  wire.lobby.Tick(wire.now);
  EXPECT_EQ(wire.lobby.Stats().rooms, 1u);
}

TEST_F(Meeting, AWrongCodeOrASilentLobbyEndsTheJoinWithAReason) {
  const struct {
    bool answers;
    const char* problem;
  } table[] = {{true, "No room has the code ZZZZZZ."},
               {false, "The lobby server at 10.0.0.1:24681 does not answer."}};
  for (const auto& c : table) {
    wire.lobbyAnswers = c.answers;
    joinerEvents.clear();
    Join("zzzzzz");
    Run(8000);
    EXPECT_EQ(joiner->Problem(), c.problem);
    ASSERT_EQ(joinerEvents.size(), 1u);
    EXPECT_EQ(joinerEvents[0].kind, TransportEvent::Kind::Disconnected);
    // Must come before the next Join. Otherwise the new transport would register at joinerAt
    // first, and the old one, destroyed by the assignment, would then remove that entry and leave
    // the new one unreachable.
    joiner.reset();
  }
}

TEST_F(Meeting, AHostWhoseLobbyIsSilentStillHostsAndSaysWhy) {
  wire.lobbyAnswers = false;
  Host();
  Run(8000);
  // A silent lobby costs the host only its code: the reason is in Problem(), and no Disconnected
  // event reaches the session, unlike for a joiner.
  EXPECT_FALSE(host->RoomCodeGiven());
  EXPECT_EQ(host->Problem(), "The lobby server at 10.0.0.1:24681 does not answer.");
  EXPECT_TRUE(hostEvents.empty());
}

}  // namespace
}  // namespace zmx::net
