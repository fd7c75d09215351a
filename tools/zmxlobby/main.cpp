// zmxlobby: the lobby and relay server for network play by room code.
//
//   zmxlobby [--port P] [--relay-ports FIRST-LAST] [--relay-rate BYTES]
//
// Listens on UDP port P (24681 by default), IPv4. Keeps rooms in memory
// only, reads and writes no files, and says once a minute on standard
// output how many rooms, sessions and relays it holds.
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "net/address.h"
#include "net/lobby_messages.h"
#include "net/lobby_server.h"
#include "platform/enet/udp_sockets.h"

namespace {

volatile std::sig_atomic_t stopping = 0;
void Stop(int) { stopping = 1; }

uint32_t NowMs() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "zmxlobby: %s\n", problem);
  std::fprintf(stderr, "usage: zmxlobby [--port P] [--relay-ports FIRST-LAST] [--relay-rate BYTES]\n");
  return 2;
}

// The biggest datagram a relay passes: ENet's largest, with its header.
constexpr size_t kMaxRelayedBytes = 4096;

}  // namespace

int main(int argc, char** argv) {
  uint16_t port = zmx::net::kDefaultLobbyPort;
  uint16_t firstRelay = 0, lastRelay = 0;
  zmx::net::LobbyLimits limits;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return Usage(nullptr), 0;
    if (a == "--port" && i + 1 < argc) {
      const auto p = zmx::net::ParsePort(argv[++i]);
      if (!p) return Usage("--port takes a port number 1..65535");
      port = *p;
    } else if (a == "--relay-ports" && i + 1 < argc) {
      const std::string range = argv[++i];
      const size_t dash = range.find('-');
      const auto first = dash == std::string::npos ? std::nullopt : zmx::net::ParsePort(range.substr(0, dash));
      const auto last = dash == std::string::npos ? std::nullopt : zmx::net::ParsePort(range.substr(dash + 1));
      if (!first || !last || *last < *first) return Usage("--relay-ports takes FIRST-LAST, two port numbers");
      firstRelay = *first;
      lastRelay = *last;
    } else if (a == "--relay-rate" && i + 1 < argc) {
      // Bytes a second one address may send through the relays; a room
      // may pass twice as much.
      char* end = nullptr;
      const unsigned long rate = std::strtoul(argv[++i], &end, 10);
      if (!end || *end || rate < 1024 || rate > 100000000)
        return Usage("--relay-rate takes bytes a second, 1024 to 100000000");
      limits.relayBytesPerSecondAddress = uint32_t(rate);
      limits.relayBytesPerSecondRoom = uint32_t(2 * rate);
    } else {
      return Usage(("unknown option " + a).c_str());
    }
  }

  zmx::UdpSockets sockets;
  std::string error;
  const int main = sockets.Open(port, error);
  if (!main) return std::fprintf(stderr, "zmxlobby: %s\n", error.c_str()), 1;
  std::signal(SIGINT, Stop);
  std::signal(SIGTERM, Stop);

  // Relay ports: from the range in turn, or any the system gives.
  uint32_t nextRelay = firstRelay;
  auto openRelay = [&]() -> std::optional<std::pair<int, uint16_t>> {
    std::string e;
    if (firstRelay == 0) {
      const int id = sockets.Open(0, e);
      return id ? std::optional(std::pair{id, sockets.Port(id)}) : std::nullopt;
    }
    const uint32_t span = uint32_t(lastRelay) - firstRelay + 1;
    for (uint32_t tries = 0; tries < span; ++tries) {
      const uint16_t p = uint16_t(nextRelay);
      nextRelay = nextRelay >= lastRelay ? firstRelay : nextRelay + 1;
      if (p == port) continue;
      if (const int id = sockets.Open(p, e)) return std::pair{id, p};
    }
    return std::nullopt;
  };
  std::random_device entropy;
  const uint64_t seed = (uint64_t(entropy()) << 32) ^ entropy();
  // The server's ids are the socket set's; the lobby's own port is 0 to it.
  zmx::net::LobbyServer lobby(limits, seed, {openRelay, [&](int id) { sockets.Close(id); }});

  std::printf("zmxlobby: listening on UDP port %u\n", unsigned(sockets.Port(main)));
  std::fflush(stdout);
  uint32_t lastTick = NowMs(), lastReport = lastTick;
  std::vector<zmx::net::LobbyDatagram> out;
  std::string bytes;
  while (!stopping) {
    sockets.Wait(100);
    int id = 0;
    zmx::net::Endpoint from;
    const uint32_t now = NowMs();
    for (int n = 0; n < 10000 && sockets.Receive(id, from, bytes, kMaxRelayedBytes); ++n) {
      if (bytes.size() > kMaxRelayedBytes) continue;
      out.clear();
      lobby.Receive(id == main ? 0 : id, from, bytes, now, out);
      for (const auto& d : out) sockets.Send(d.socket == 0 ? main : d.socket, d.to, d.bytes);
    }
    if (uint32_t(now - lastTick) >= 1000) {
      lobby.Tick(now);
      lastTick = now;
    }
    if (uint32_t(now - lastReport) >= 60000) {
      const auto s = lobby.Stats();
      std::printf("zmxlobby: %zu rooms, %zu sessions, %zu relays, %llu bytes relayed\n", s.rooms, s.sessions,
                  s.relays, static_cast<unsigned long long>(s.relayedBytes));
      std::fflush(stdout);
      lastReport = now;
    }
  }
  return 0;
}
