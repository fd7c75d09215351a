/*
 * Serves many UDP sockets through one epoll set and hands out their datagrams one at a time. Open
 * registers a socket under an id, Wait queues the ids that epoll reports as readable, and Receive
 * reads from the socket at the front of that queue until it yields nothing, then goes on to the
 * next. A caller therefore alternates one Wait with calls of Receive until it returns false.
 */
#include "platform/enet/udp_sockets.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <deque>
#include <vector>

namespace zmx {

struct UdpSockets::Impl {
  struct Open {
    ENetSocket socket;
    uint16_t port;
  };
  std::map<int, Open> sockets;
  // Starts at 1 because Open returns 0 for failure. Ids are not reused after Close, so a stale id
  // in `ready` cannot reach a newer socket.
  int nextId = 1;
  int epoll = -1;
  // Sockets that were readable at the last wait, to be read in turn.
  std::deque<int> ready;
};

UdpSockets::UdpSockets() : impl_(std::make_unique<Impl>()) {
  enet_initialize();
  impl_->epoll = epoll_create1(EPOLL_CLOEXEC);
}

UdpSockets::~UdpSockets() {
  for (auto& [id, s] : impl_->sockets) enet_socket_destroy(s.socket);
  if (impl_->epoll >= 0) close(impl_->epoll);
}

int UdpSockets::Open(uint16_t port, std::string& error) {
  if (impl_->epoll < 0) return error = "cannot wait on sockets", 0;
  const ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (s == ENET_SOCKET_NULL) return error = "cannot open a UDP socket", 0;
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  if (enet_socket_bind(s, &address) != 0) {
    enet_socket_destroy(s);
    return error = "UDP port " + std::to_string(port) + " is taken or cannot be opened", 0;
  }
  // Receive reads until the socket has nothing left; on a blocking socket that last read would
  // hang.
  enet_socket_set_option(s, ENET_SOCKOPT_NONBLOCK, 1);
  ENetAddress bound{};
  // Asks for the port really bound, which differs from `port` when that is 0.
  enet_socket_get_address(s, &bound);
  const int id = impl_->nextId++;
  epoll_event e{};
  // Level-triggered: a socket that still holds data is reported again by the next epoll_wait, so
  // leaving its turn early loses nothing.
  e.events = EPOLLIN;
  e.data.u32 = uint32_t(id);
  if (epoll_ctl(impl_->epoll, EPOLL_CTL_ADD, s, &e) != 0) {
    enet_socket_destroy(s);
    return error = "cannot wait on a UDP socket", 0;
  }
  impl_->sockets[id] = {s, bound.port};
  return id;
}

void UdpSockets::Close(int id) {
  const auto it = impl_->sockets.find(id);
  if (it == impl_->sockets.end()) return;
  // The descriptor must leave the epoll set while it is still open. Its id may stay in `ready`;
  // Receive skips it.
  epoll_ctl(impl_->epoll, EPOLL_CTL_DEL, it->second.socket, nullptr);
  enet_socket_destroy(it->second.socket);
  impl_->sockets.erase(it);
}

uint16_t UdpSockets::Port(int id) const {
  const auto it = impl_->sockets.find(id);
  return it == impl_->sockets.end() ? 0 : it->second.port;
}

size_t UdpSockets::Count() const { return impl_->sockets.size(); }

void UdpSockets::Wait(uint32_t ms) {
  // Ids left from the last wait are served first; waiting again now would queue the same sockets
  // twice.
  if (!impl_->ready.empty()) return;
  epoll_event events[64];
  // On a timeout n is 0 and on an error -1; both queue nothing. Sockets beyond the 64 reported
  // here turn up in a later wait.
  const int n = epoll_wait(impl_->epoll, events, 64, int(ms));
  for (int i = 0; i < n; ++i) impl_->ready.push_back(int(events[i].data.u32));
}

bool UdpSockets::Receive(int& id, net::Endpoint& from, std::string& bytes, size_t limit) {
  while (!impl_->ready.empty()) {
    id = impl_->ready.front();
    const auto it = impl_->sockets.find(id);
    if (it == impl_->sockets.end()) {
      impl_->ready.pop_front();
      continue;
    }
    // The spare byte tells a full datagram from one that is too long: with a limit of 512, 512
    // bytes arrive as size 512 and 513 bytes as size 513.
    bytes.resize(limit + 1);
    ENetBuffer buffer;
    buffer.data = bytes.data();
    buffer.dataLength = bytes.size();
    ENetAddress address{};
    const int got = enet_socket_receive(it->second.socket, &address, &buffer, 1);
    if (got <= 0) {
      // Nothing more on this one (or an error such as a refused earlier send).
      impl_->ready.pop_front();
      continue;
    }
    bytes.resize(size_t(got));
    // ENet keeps the host in network byte order but the port in the machine's own, so just the
    // host is converted; Send does the reverse.
    from = {ntohl(address.host), address.port};
    return true;
  }
  return false;
}

// An unknown id is ignored and a failed send is not reported, so callers must allow for loss as
// with UDP anyway.
void UdpSockets::Send(int id, const net::Endpoint& to, const std::string& bytes) {
  const auto it = impl_->sockets.find(id);
  if (it == impl_->sockets.end()) return;
  ENetAddress address{};
  address.host = htonl(to.ip);
  address.port = to.port;
  ENetBuffer buffer;
  buffer.data = const_cast<char*>(bytes.data());
  buffer.dataLength = bytes.size();
  enet_socket_send(it->second.socket, &address, &buffer, 1);
}

}  // namespace zmx
