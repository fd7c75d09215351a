#pragma once
// A UDP endpoint, IPv4: what the lobby and the machines it introduces
// know of each other.
#include <compare>
#include <cstdint>
#include <string>

namespace zmx::net {

struct Endpoint {
  uint32_t ip = 0;  // host order: 127.0.0.1 is 0x7F000001
  uint16_t port = 0;
  auto operator<=>(const Endpoint&) const = default;
  std::string Text() const {
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 255) + "." + std::to_string((ip >> 8) & 255) +
           "." + std::to_string(ip & 255) + ":" + std::to_string(port);
  }
};

}  // namespace zmx::net
