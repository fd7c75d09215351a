// Datagrams as the lobby server receives them: the lobby message decoder
// (every kind, its codes, sizes and reasons), and the server's rules fed
// the same bytes as a run of datagrams from a few addresses, to its own
// port and to a relay's. What decodes is encoded again and must decode to
// the same bytes; the server never answers an unproven address with more
// bytes than it sent.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/lobby_messages.h"
#include "net/lobby_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (const auto m = zmx::net::DecodeLobby(bytes, error)) {
    const std::string again = zmx::net::EncodeLobby(*m);
    const auto back = zmx::net::DecodeLobby(again, error);
    if (!back || zmx::net::EncodeLobby(*back) != again) std::abort();
  }

  // Records: u8 sender (low 2 bits) and socket (bit 2), u8 length, bytes.
  int relays = 0;
  zmx::net::LobbyServer lobby({}, 1, {[&]() -> std::optional<std::pair<int, uint16_t>> {
                                        if (relays >= 4) return std::nullopt;
                                        ++relays;
                                        return std::pair{relays, uint16_t(40000 + relays)};
                                      },
                                      [](int) {}});
  std::vector<zmx::net::LobbyDatagram> out;
  uint32_t now = 0;
  for (size_t at = 0; at + 2 <= size;) {
    const uint8_t head = data[at];
    const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
    const std::string datagram(reinterpret_cast<const char*>(data + at + 2), n);
    at += 2 + n;
    const zmx::net::Endpoint from{0x0A000001u + (head & 3u), uint16_t(5000 + (head & 3))};
    out.clear();
    lobby.Receive((head & 4) ? 1 : 0, from, datagram, now, out);
    size_t sent = 0;
    for (const auto& d : out)
      if (d.socket == 0 && d.to == from) sent += d.bytes.size();
    const auto m = zmx::net::DecodeLobby(datagram, error);
    // A datagram with the sender's own cookie proves its address.
    bool proven = false;
    if (m)
      std::visit(
          [&](const auto& x) {
            if constexpr (requires { x.cookie; }) proven = x.cookie == lobby.CookieFor(from);
          },
          *m);
    if (!proven && sent > datagram.size()) std::abort();
    now += (head >> 3) * 500u;
    lobby.Tick(now);
  }
  return 0;
}
