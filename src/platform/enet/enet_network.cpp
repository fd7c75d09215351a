#include "platform/enet/enet_network.h"

#include "net/address.h"
#include "net/messages.h"
#include "platform/enet/enet_transport.h"

namespace zmx {

std::unique_ptr<net::ITransport> EnetNetwork::Listen(uint16_t port, std::string& error) {
  return EnetTransport::Listen(port, net::kMaxMachines - 1, error);
}

std::unique_ptr<net::ITransport> EnetNetwork::Connect(const std::string& text, std::string& error) {
  const auto address = net::ParseHostAddress(text, net::kDefaultPort, error);
  if (!address) return nullptr;
  return EnetTransport::Connect(*address, error);
}

}  // namespace zmx
