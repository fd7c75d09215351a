#pragma once
// The network transport on ENet: UDP on one port; reliable packets in order
// on one channel, unsequenced ones on another. The ENet header stays inside
// the .cpp.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "net/address.h"
#include "net/datagram_transport.h"

namespace zmx {

class EnetTransport final : public net::IDatagramTransport {
 public:
  // A host that takes up to `maxPeers` connections on `port` (0: any free
  // port, see Port()). Nothing, with `error`, when the port cannot be had.
  static std::unique_ptr<EnetTransport> Listen(uint16_t port, int maxPeers, std::string& error);
  // Starts connecting to a host; a Connected or Disconnected event follows.
  static std::unique_ptr<EnetTransport> Connect(const net::HostAddress& address, std::string& error);
  ~EnetTransport() override;
  EnetTransport(const EnetTransport&) = delete;
  EnetTransport& operator=(const EnetTransport&) = delete;

  net::TransportEvent Poll() override;
  void Send(net::PeerId peer, const std::string& bytes) override;
  void SendUnreliable(net::PeerId peer, const std::string& bytes) override;
  void Flush() override;
  void Disconnect(net::PeerId peer) override;
  uint32_t RoundTripMs(net::PeerId peer) const override;
  bool HeardWithin(net::PeerId peer, uint32_t ms) const override;
  std::string PeerAddress(net::PeerId peer) const override;
  uint64_t BytesSent() const override;
  uint64_t BytesReceived() const override;
  // The UDP port this transport listens on.
  uint16_t Port() const;

  void SendDatagram(const net::Endpoint& to, const std::string& bytes) override;
  std::optional<std::pair<net::Endpoint, std::string>> TakeDatagram() override;
  net::PeerId ConnectTo(const net::Endpoint& to) override;
  void Forget(net::PeerId peer) override;
  net::Endpoint PeerEndpoint(net::PeerId peer) const override;
  void AcceptOnly(std::optional<std::set<net::Endpoint>> from) override;

 private:
  struct Impl;
  explicit EnetTransport(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zmx
