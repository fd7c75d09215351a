#include "platform/enet/enet_transport.h"

#include <enet/enet.h>

#include <arpa/inet.h>

#include <deque>
#include <mutex>
#include <set>

#include "net/lobby_messages.h"
#include "net/messages.h"

namespace zmx {

namespace {

// ENet is set up once per process and stays until it ends.
bool InitialiseEnet() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    ok = enet_initialize() == 0;
    if (ok) std::atexit(enet_deinitialize);
  });
  return ok;
}

// ENet gives up on a peer that acknowledges nothing it sends again for this
// long. The session's own rules decide when a machine is gone (nothing at
// all heard for 5 seconds, asked with HeardWithin; no steps for 10): on a
// lossy link a reliable packet sent again and again may wait far longer
// while the peer is there and answering, so ENet's own limit is set far
// beyond the session's and never ends a match that the session keeps.
// A connection that is not answered at all is given up after 5 seconds,
// and one this machine ends is let go after 2 seconds without an answer.
constexpr uint32_t kPeerTimeoutMinimumMs = 10 * 60 * 1000;
constexpr uint32_t kPeerTimeoutMaximumMs = 10 * 60 * 1000;
constexpr uint32_t kConnectTimeoutMs = 5000;
constexpr uint32_t kClosingTimeoutMs = 2000;

// The largest packet ENet takes or sends (its own default is 32 MB): the
// largest message the game sends, with room to spare. A longer message is
// split into several.
constexpr size_t kMaxPacketBytes = 4096;
static_assert(net::kMaxMessageBytes <= kMaxPacketBytes);
// What a peer may have waiting, in pieces, for packets not yet whole.
constexpr size_t kMaxWaitingBytes = 64 * 1024;

void LimitPackets(ENetHost* host) {
  host->maximumPacketSize = kMaxPacketBytes;
  host->maximumWaitingData = kMaxWaitingBytes;
}

// Channel 0 carries the reliable, ordered packets; channel 1 the
// unsequenced ones, which nothing holds back.
constexpr enet_uint8 kReliableChannel = 0;
constexpr enet_uint8 kUnreliableChannel = 1;
constexpr size_t kChannels = 2;

// ENet drops unreliable packets on its own when a peer's round trip grows
// (its packet throttle). Steps are sent again until acknowledged, so the
// throttle only delays them: it is kept fully open.
void KeepThrottleOpen(ENetPeer* peer) {
  enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
  peer->packetThrottle = ENET_PEER_PACKET_THROTTLE_SCALE;
}

net::Endpoint ToEndpoint(const ENetAddress& a) { return {ntohl(a.host), a.port}; }
ENetAddress ToAddress(const net::Endpoint& e) {
  ENetAddress a{};
  a.host = htonl(e.ip);
  a.port = e.port;
  return a;
}

// Lobby datagrams waiting to be taken, at most this many.
constexpr size_t kMaxWaitingDatagrams = 64;

}  // namespace

struct EnetTransport::Impl {
  ENetHost* host = nullptr;
  std::map<net::PeerId, ENetPeer*> peers;
  net::PeerId nextId = 1;
  std::deque<std::pair<net::Endpoint, std::string>> datagrams;
  std::optional<std::set<net::Endpoint>> acceptOnly;

  // Sees every datagram before ENet does: the lobby's are kept apart, and
  // game packets from an endpoint not let in are dropped.
  static int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent*) {
    Impl* self = static_cast<Impl*>(Owners()[host]);
    if (!self) return 0;
    const net::Endpoint from = ToEndpoint(host->receivedAddress);
    const std::string_view bytes(reinterpret_cast<const char*>(host->receivedData), host->receivedDataLength);
    if (!net::LooksLikeLobby(bytes)) return self->acceptOnly && !self->acceptOnly->count(from) ? 1 : 0;
    if (self->datagrams.size() < kMaxWaitingDatagrams && bytes.size() <= net::kMaxLobbyBytes)
      self->datagrams.emplace_back(from, std::string(bytes));
    return 1;
  }
  // ENet's host has no room for the transport's own data.
  static std::map<ENetHost*, void*>& Owners() {
    static std::map<ENetHost*, void*> owners;
    return owners;
  }
  void Watch() {
    Owners()[host] = this;
    host->intercept = &Intercept;
  }

  ~Impl() {
    if (!host) return;
    // Whatever is queued (a last leave message) goes out, then every peer
    // is told the connection ends.
    for (auto& [id, peer] : peers) enet_peer_disconnect_later(peer, 0);
    enet_host_flush(host);
    ENetEvent e;
    for (int i = 0; i < 20 && !peers.empty() && enet_host_service(host, &e, 10) >= 0; ++i) {
      if (e.type == ENET_EVENT_TYPE_DISCONNECT) peers.erase(net::PeerId(reinterpret_cast<uintptr_t>(e.peer->data)));
      if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
    }
    Owners().erase(host);
    enet_host_destroy(host);
  }
  net::PeerId Register(ENetPeer* peer) {
    const net::PeerId id = nextId++;
    peer->data = reinterpret_cast<void*>(uintptr_t(id));
    peers[id] = peer;
    enet_peer_timeout(peer, 0, kConnectTimeoutMs, kConnectTimeoutMs);
    return id;
  }
  ENetPeer* Find(net::PeerId id) const {
    const auto it = peers.find(id);
    return it == peers.end() ? nullptr : it->second;
  }
};

EnetTransport::EnetTransport(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
EnetTransport::~EnetTransport() = default;

std::unique_ptr<EnetTransport> EnetTransport::Listen(uint16_t port, int maxPeers, std::string& error) {
  if (!InitialiseEnet()) return error = "the network could not be set up", nullptr;
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  auto impl = std::make_unique<Impl>();
  impl->host = enet_host_create(&address, size_t(maxPeers), kChannels, 0, 0);
  if (!impl->host) return error = "port " + std::to_string(port) + " is taken or cannot be opened", nullptr;
  LimitPackets(impl->host);
  impl->Watch();
  return std::unique_ptr<EnetTransport>(new EnetTransport(std::move(impl)));
}

std::unique_ptr<EnetTransport> EnetTransport::Connect(const net::HostAddress& target, std::string& error) {
  if (!InitialiseEnet()) return error = "the network could not be set up", nullptr;
  if (target.ipv6) return error = "this build reaches hosts by IPv4 only", nullptr;
  ENetAddress address{};
  if (enet_address_set_host(&address, target.host.c_str()) != 0)
    return error = "the address " + target.host + " could not be found", nullptr;
  address.port = target.port;
  auto impl = std::make_unique<Impl>();
  impl->host = enet_host_create(nullptr, 1, kChannels, 0, 0);
  if (!impl->host) return error = "the network could not be opened", nullptr;
  LimitPackets(impl->host);
  impl->Watch();
  ENetPeer* peer = enet_host_connect(impl->host, &address, kChannels, 0);
  if (!peer) return error = "no connection could be started", nullptr;
  impl->Register(peer);
  return std::unique_ptr<EnetTransport>(new EnetTransport(std::move(impl)));
}

net::TransportEvent EnetTransport::Poll() {
  ENetEvent e;
  while (enet_host_service(impl_->host, &e, 0) > 0) {
    net::TransportEvent out;
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        // An outgoing connection is registered already; an incoming one now.
        net::PeerId id = net::PeerId(reinterpret_cast<uintptr_t>(e.peer->data));
        if (id == 0 || !impl_->Find(id)) id = impl_->Register(e.peer);
        enet_peer_timeout(e.peer, 0, kPeerTimeoutMinimumMs, kPeerTimeoutMaximumMs);
        KeepThrottleOpen(e.peer);
        return {net::TransportEvent::Kind::Connected, id, {}};
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        const net::PeerId id = net::PeerId(reinterpret_cast<uintptr_t>(e.peer->data));
        out = {net::TransportEvent::Kind::Received, id,
               std::string(reinterpret_cast<const char*>(e.packet->data), e.packet->dataLength)};
        enet_packet_destroy(e.packet);
        if (id == 0) continue;
        return out;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const net::PeerId id = net::PeerId(reinterpret_cast<uintptr_t>(e.peer->data));
        e.peer->data = nullptr;
        if (impl_->peers.erase(id) == 0) continue;
        return {net::TransportEvent::Kind::Disconnected, id, {}};
      }
      case ENET_EVENT_TYPE_NONE: break;
    }
  }
  return {};
}

void EnetTransport::Send(net::PeerId id, const std::string& bytes) {
  ENetPeer* peer = impl_->Find(id);
  if (!peer) return;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (packet && enet_peer_send(peer, kReliableChannel, packet) != 0) enet_packet_destroy(packet);
}

void EnetTransport::SendUnreliable(net::PeerId id, const std::string& bytes) {
  ENetPeer* peer = impl_->Find(id);
  if (!peer || peer->state != ENET_PEER_STATE_CONNECTED) return;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_UNSEQUENCED);
  if (packet && enet_peer_send(peer, kUnreliableChannel, packet) != 0) enet_packet_destroy(packet);
}

void EnetTransport::Flush() { enet_host_flush(impl_->host); }

void EnetTransport::Disconnect(net::PeerId id) {
  if (ENetPeer* peer = impl_->Find(id)) {
    // A peer that is gone answers nothing: its slot is free again soon.
    enet_peer_timeout(peer, 0, kClosingTimeoutMs, kClosingTimeoutMs);
    enet_peer_disconnect_later(peer, 0);
  }
}

std::string EnetTransport::PeerAddress(net::PeerId id) const {
  const ENetPeer* peer = impl_->Find(id);
  if (!peer) return {};
  char text[64] = {};
  if (enet_address_get_host_ip(&peer->address, text, sizeof text) != 0) return {};
  return text;
}

uint32_t EnetTransport::RoundTripMs(net::PeerId id) const {
  const ENetPeer* peer = impl_->Find(id);
  return peer ? peer->roundTripTime : 0;
}

// ENet notes when an acknowledgement last came from the peer; the peer
// acknowledges every reliable command it receives, out of order or not,
// and ENet pings a peer it has nothing else for.
bool EnetTransport::HeardWithin(net::PeerId id, uint32_t ms) const {
  const ENetPeer* peer = impl_->Find(id);
  if (!peer || peer->lastReceiveTime == 0) return false;
  return enet_uint32(enet_time_get() - peer->lastReceiveTime) < ms;
}

uint64_t EnetTransport::BytesSent() const { return impl_->host->totalSentData; }
uint64_t EnetTransport::BytesReceived() const { return impl_->host->totalReceivedData; }
uint16_t EnetTransport::Port() const { return impl_->host->address.port; }

}  // namespace zmx

namespace zmx {

void EnetTransport::SendDatagram(const net::Endpoint& to, const std::string& bytes) {
  const ENetAddress address = ToAddress(to);
  ENetBuffer buffer;
  buffer.data = const_cast<char*>(bytes.data());
  buffer.dataLength = bytes.size();
  enet_socket_send(impl_->host->socket, &address, &buffer, 1);
}

std::optional<std::pair<net::Endpoint, std::string>> EnetTransport::TakeDatagram() {
  if (impl_->datagrams.empty()) return std::nullopt;
  auto d = std::move(impl_->datagrams.front());
  impl_->datagrams.pop_front();
  return d;
}

net::PeerId EnetTransport::ConnectTo(const net::Endpoint& to) {
  const ENetAddress address = ToAddress(to);
  ENetPeer* peer = enet_host_connect(impl_->host, &address, kChannels, 0);
  return peer ? impl_->Register(peer) : 0;
}

void EnetTransport::Forget(net::PeerId id) {
  if (ENetPeer* peer = impl_->Find(id)) {
    peer->data = nullptr;
    enet_peer_reset(peer);
    impl_->peers.erase(id);
  }
}

net::Endpoint EnetTransport::PeerEndpoint(net::PeerId id) const {
  const ENetPeer* peer = impl_->Find(id);
  return peer ? ToEndpoint(peer->address) : net::Endpoint{};
}

void EnetTransport::AcceptOnly(std::optional<std::set<net::Endpoint>> from) { impl_->acceptOnly = std::move(from); }

}  // namespace zmx
