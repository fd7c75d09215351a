#pragma once
// A transport that also carries loose datagrams on its own socket: the
// lobby's (net/lobby_messages.h) beside the game's packets, so that a home
// router keeps one mapping for both, and connections to endpoints given as
// numbers (the address the lobby saw, or a relay's port).
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "net/endpoint.h"
#include "net/transport.h"

namespace zmx::net {

class IDatagramTransport : public ITransport {
 public:
  // Sends one datagram from this transport's socket.
  virtual void SendDatagram(const Endpoint& to, const std::string& bytes) = 0;
  // Takes the next lobby datagram that came (see LooksLikeLobby); they are
  // kept apart from the game's packets while Poll runs.
  virtual std::optional<std::pair<Endpoint, std::string>> TakeDatagram() = 0;
  // Starts a connection; a Connected event for the peer follows, or a
  // Disconnected one when it is not answered.
  virtual PeerId ConnectTo(const Endpoint& to) = 0;
  // Drops a peer at once, with no event and no word to it.
  virtual void Forget(PeerId peer) = 0;
  // The endpoint a peer's packets come from.
  virtual Endpoint PeerEndpoint(PeerId peer) const = 0;
  // Takes game packets from these endpoints only (a test that refuses every
  // direct path: only the relays' ports are let in); nothing: from all.
  virtual void AcceptOnly(std::optional<std::set<Endpoint>> from) = 0;
};

// Finds a lobby server's endpoint from "ADDRESS[:PORT]" (a name is looked
// up); nothing, with `error`, when it cannot be had.
using EndpointResolver = std::optional<Endpoint> (*)(const std::string& text, uint16_t defaultPort, std::string& error);

}  // namespace zmx::net
