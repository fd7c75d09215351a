#include "platform/enet/enet_network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>

#include "net/address.h"
#include "net/messages.h"
#include "platform/enet/enet_transport.h"

namespace zmx {

std::unique_ptr<net::ITransport> EnetNetwork::Listen(uint16_t port, std::string& error) {
  // Room for connections beyond the lobby's places, so that a machine
  // too many is told the lobby is full (and connections that never say
  // hello, a few per address at a time, lock nobody out).
  return EnetTransport::Listen(port, net::kListenConnections, error);
}

std::unique_ptr<net::ITransport> EnetNetwork::Connect(const std::string& text, std::string& error) {
  const auto address = net::ParseHostAddress(text, net::kDefaultPort, error);
  if (!address) return nullptr;
  return EnetTransport::Connect(*address, error);
}

std::unique_ptr<net::IDatagramTransport> EnetNetwork::OpenDatagrams(uint16_t port, int maxPeers, std::string& error) {
  return EnetTransport::Listen(port, maxPeers, error);
}

std::optional<net::Endpoint> EnetNetwork::Resolve(const std::string& text, uint16_t defaultPort, std::string& error) {
  const auto address = net::ParseHostAddress(text, defaultPort, error);
  if (!address) return std::nullopt;
  if (address->ipv6) return error = "this build reaches servers by IPv4 only", std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(address->host.c_str(), nullptr, &hints, &found) != 0 || !found)
    return error = "the address " + address->host + " could not be found", std::nullopt;
  const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  const net::Endpoint e{ntohl(in->sin_addr.s_addr), address->port};
  freeaddrinfo(found);
  return e;
}

// Every IPv4 address of an interface that is up, loopback left out, in
// the order the system lists them (each once).
std::vector<std::string> EnetNetwork::LocalAddresses() const {
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK))
      continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
    if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
  }
  freeifaddrs(list);
  return out;
}

}  // namespace zmx
