#include "platform/sdl/unix_instance_marker.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace zmx {

namespace {

// Binds a new socket to the abstract name; returns the socket, or -1 with
// errno set (EADDRINUSE when another process holds the name).
int BindName(const std::string& name) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path[0] stays 0: the abstract namespace.
  const std::string full = "zumbrix:" + name;
  const size_t n = std::min(full.size(), sizeof(addr.sun_path) - 1);
  std::memcpy(addr.sun_path + 1, full.data(), n);
  const socklen_t len = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace

UnixInstanceMarker::~UnixInstanceMarker() {
  for (auto& [name, fd] : held_) ::close(fd);
}

bool UnixInstanceMarker::Exists(const std::string& name) {
  if (held_.count(name)) return true;
  const int fd = BindName(name);
  if (fd < 0) return errno == EADDRINUSE;
  ::close(fd);
  return false;
}

bool UnixInstanceMarker::Add(const std::string& name) {
  if (held_.count(name)) return true;
  const int fd = BindName(name);
  if (fd < 0) return false;
  held_[name] = fd;
  return true;
}

bool UnixInstanceMarker::Remove(const std::string& name) {
  auto it = held_.find(name);
  if (it == held_.end()) return false;
  ::close(it->second);
  held_.erase(it);
  return true;
}

}  // namespace zmx
