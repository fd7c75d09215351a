/*
 * Splits a typed address into host, port and IPv6 flag by its text alone, without looking the name
 * up. ParseHostAddress trims the text, picks one of three forms by bracket and colon count, then
 * puts them all through the same host and port checks. AddressCharacters only filters pasted text
 * and leaves judging it to the parser.
 */
#include "net/address.h"

#include <algorithm>

namespace zmx::net {

namespace {

// Plain ASCII ranges keep the answer independent of the locale.
bool HostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

}  // namespace

std::string AddressCharacters(const std::string& pasted, size_t room) {
  std::string out;
  for (char c : pasted) {
    if (out.size() >= room) break;
    if (HostCharacter(c) || c == ':' || c == '[' || c == ']' || c == '%') out += c;
  }
  return out;
}

std::optional<uint16_t> ParsePort(const std::string& text) {
  // Five digits at most keep std::stoi from overflowing; 99999 gets through here and fails the
  // range check below.
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const int v = std::stoi(text);
  if (v < 1 || v > 65535) return std::nullopt;
  return uint16_t(v);
}

std::optional<HostAddress> ParseHostAddress(const std::string& raw, uint16_t defaultPort, std::string& error) {
  const std::string text = Trim(raw);
  HostAddress a;
  a.port = defaultPort;
  std::string portText;
  bool hasPort = false;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos) return error = "an IPv6 address in brackets needs its ]", std::nullopt;
    // For "[::1]:3000" the bracket closes at index 4, giving the host "::1" and the port text
    // "3000".
    a.host = text.substr(1, close - 1);
    a.ipv6 = true;
    const std::string rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return error = "only :PORT may follow the ]", std::nullopt;
      portText = rest.substr(1);
      // Kept apart from the text so that a colon with nothing after it is refused instead of
      // taking the default port.
      hasPort = true;
    }
  } else if (std::count(text.begin(), text.end(), ':') > 1) {
    a.host = text;  // IPv6 without brackets: no port
    a.ipv6 = true;
  } else {
    const size_t colon = text.find(':');
    // Without a colon the count is npos, and substr takes the whole text.
    a.host = text.substr(0, colon);
    if (colon != std::string::npos) {
      portText = text.substr(colon + 1);
      hasPort = true;
    }
  }
  if (a.host.empty()) return error = "no address given", std::nullopt;
  if (a.host.size() > 253) return error = "the address is too long", std::nullopt;
  for (char c : a.host)
    if (!(HostCharacter(c) || (a.ipv6 && (c == ':' || c == '%'))))
      return error = std::string("the address may not hold '") + c + "'", std::nullopt;
  if (hasPort) {
    const auto port = ParsePort(portText);
    if (!port) return error = "the port must be a number from 1 to 65535", std::nullopt;
    a.port = *port;
  }
  return a;
}

}  // namespace zmx::net
