#pragma once
// Plain UDP sockets on ENet's socket layer, for the lobby server: its own
// port and the relays' ports, waited on together.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "net/endpoint.h"

namespace zmx {

class UdpSockets {
 public:
  UdpSockets();
  ~UdpSockets();
  UdpSockets(const UdpSockets&) = delete;
  UdpSockets& operator=(const UdpSockets&) = delete;

  // Opens a socket on `port` (0: one the system picks) of every IPv4
  // address: its id (1, 2, ...) or 0, with `error`.
  int Open(uint16_t port, std::string& error);
  void Close(int id);
  uint16_t Port(int id) const;
  // Waits at most `ms` for a datagram on any socket.
  void Wait(uint32_t ms);
  // Takes one waiting datagram of at most `limit` bytes (longer ones are
  // cut, and shown longer than the limit); false when none waits.
  bool Receive(int& id, net::Endpoint& from, std::string& bytes, size_t limit);
  void Send(int id, const net::Endpoint& to, const std::string& bytes);
  size_t Count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zmx
