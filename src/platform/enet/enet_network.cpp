#include "platform/enet/enet_network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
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
