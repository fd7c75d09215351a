#pragma once
// Reading "ADDRESS[:PORT]" as typed or pasted by a player or given on the
// command line.
#include <cstdint>
#include <optional>
#include <string>

namespace zmx::net {

struct HostAddress {
  std::string host;  // a name, dotted IPv4, or IPv6 without brackets
  uint16_t port = 0;
  bool ipv6 = false;
};

// "example.org", "10.0.0.2:3000", "[::1]:3000", "::1"; surrounding blanks
// are ignored. Without a port the default port is taken. On failure returns
// nothing and says why in `error`.
std::optional<HostAddress> ParseHostAddress(const std::string& text, uint16_t defaultPort, std::string& error);
// Pasted text as it may join an address being typed: only the characters
// an address can hold (letters, digits and . - _ : [ ] %) are kept, and at
// most `room` of them.
std::string AddressCharacters(const std::string& pasted, size_t room);
// A port number 1..65535 as text.
std::optional<uint16_t> ParsePort(const std::string& text);

}  // namespace zmx::net
