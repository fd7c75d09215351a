/*
 * Supplies the default for a network that has no loose datagrams: both calls fail and put the
 * reason in `error`.
 */
#include "net/datagram_transport.h"

namespace zmx::net {

std::unique_ptr<IDatagramTransport> INetwork::OpenDatagrams(uint16_t, int, std::string& error) {
  error = "this build cannot meet by room code";
  return nullptr;
}

std::optional<Endpoint> INetwork::Resolve(const std::string&, uint16_t, std::string& error) {
  error = "this build cannot meet by room code";
  return std::nullopt;
}

}  // namespace zmx::net
