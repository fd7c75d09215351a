#pragma once
// Transports for network play on ENet: a host listens for up to three
// machines on one UDP port; a joining machine connects to ADDRESS[:PORT].
#include "net/transport.h"

namespace zmx {

class EnetNetwork final : public net::INetwork {
 public:
  std::unique_ptr<net::ITransport> Listen(uint16_t port, std::string& error) override;
  std::unique_ptr<net::ITransport> Connect(const std::string& address, std::string& error) override;
  std::vector<std::string> LocalAddresses() const override;
  std::unique_ptr<net::IDatagramTransport> OpenDatagrams(uint16_t port, int maxPeers, std::string& error) override;
  std::optional<net::Endpoint> Resolve(const std::string& text, uint16_t defaultPort, std::string& error) override;
};

}  // namespace zmx
