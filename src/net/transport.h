#pragma once
// What network play needs of a transport: connections to peers, packets
// delivered reliably and in order per peer, packets that may be lost (for
// what is sent again anyway), and each peer's round trip.
// The platform layer supplies the real one; tests may supply their own.
#include <cstdint>
#include <string>

namespace zmx::net {

using PeerId = uint32_t;

struct TransportEvent {
  enum class Kind { None, Connected, Received, Disconnected };
  Kind kind = Kind::None;
  PeerId peer = 0;
  std::string bytes;  // Received only
};

class ITransport {
 public:
  virtual ~ITransport() = default;
  // Takes the next event; Kind::None when there is none.
  virtual TransportEvent Poll() = 0;
  // Queues a packet for the peer, delivered reliably and in order.
  virtual void Send(PeerId peer, const std::string& bytes) = 0;
  // Queues a packet for the peer that may be lost, or arrive out of order
  // with this and the reliable packets; nothing waits for it.
  virtual void SendUnreliable(PeerId peer, const std::string& bytes) = 0;
  // Sends what is queued now.
  virtual void Flush() = 0;
  // Ends the connection after what is queued; a Disconnected event follows.
  virtual void Disconnect(PeerId peer) = 0;
  // The smoothed round trip to the peer in milliseconds.
  virtual uint32_t RoundTripMs(PeerId peer) const = 0;
  // True when anything at all came from the peer within the last `ms`
  // milliseconds, the transport's own acknowledgements and pings included:
  // a peer whose packets wait behind one that is being sent again (a lossy
  // link) is not silent. False where the transport cannot tell.
  virtual bool HeardWithin(PeerId peer, uint32_t ms) const {
    (void)peer;
    (void)ms;
    return false;
  }
  // The peer's address as this machine sees it (its IP address), for
  // limits per address; empty where the transport cannot tell.
  virtual std::string PeerAddress(PeerId peer) const {
    (void)peer;
    return {};
  }
  // Bytes sent and received so far (packet payloads and the transport's own
  // headers, as far as it can tell).
  virtual uint64_t BytesSent() const = 0;
  virtual uint64_t BytesReceived() const = 0;
};

}  // namespace zmx::net

#include <memory>
#include <optional>
#include <vector>

#include "net/endpoint.h"

namespace zmx::net {

class IDatagramTransport;

// Makes transports: a listening one for the host, a connecting one for a
// joining machine. Nothing, with `error`, when that cannot be done.
class INetwork {
 public:
  virtual ~INetwork() = default;
  virtual std::unique_ptr<ITransport> Listen(uint16_t port, std::string& error) = 0;
  virtual std::unique_ptr<ITransport> Connect(const std::string& address, std::string& error) = 0;
  // This computer's own network addresses (IPv4, loopback left out), for a
  // host to tell the others; empty where they cannot be had.
  virtual std::vector<std::string> LocalAddresses() const { return {}; }
  // A transport that also carries the lobby's datagrams (see
  // net/datagram_transport.h), listening on `port` (0: any free one) for up
  // to `maxPeers` connections; nothing where this network has none.
  // (By default none: net/datagram_transport.cpp.)
  virtual std::unique_ptr<IDatagramTransport> OpenDatagrams(uint16_t port, int maxPeers, std::string& error);
  // A lobby server's endpoint from "ADDRESS[:PORT]" (a name is looked up).
  virtual std::optional<Endpoint> Resolve(const std::string& text, uint16_t defaultPort, std::string& error);
};

}  // namespace zmx::net
