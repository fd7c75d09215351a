// The lobby's relay capacity: a lobby server (the rules and sockets of
// zmxlobby) on one core, and on the other a load generator with many
// simulated four-machine matches, each machine on a UDP socket of its own,
// all relayed: every 1/60 s each joiner sends one packet to the host
// through its relay and the host one to each joiner. Prints key=value
// lines: per count of matches, the packets sent and delivered, and the
// lobby's memory per relayed room.
//
//   zmx_lobby_bench [SERVER-CORE LOAD-CORE]
//
// All the simulated machines share one address (loopback), so the
// per-address limits of the lobby are lifted here; the limits per room
// stay as zmxlobby has them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "net/lobby_messages.h"
#include "net/lobby_server.h"
#include "platform/enet/udp_sockets.h"

namespace {

using namespace zmx::net;

uint32_t NowMs() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Pin(int core) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

long RssKb() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, rss = 0;
  f >> pages >> rss;
  return rss * (sysconf(_SC_PAGESIZE) / 1024);
}

// The lobby server of zmxlobby, in a thread of its own.
struct Server {
  zmx::UdpSockets sockets;
  int main = 0;
  uint16_t port = 0;
  std::atomic<bool> stop{false};
  std::unique_ptr<LobbyServer> lobby;
  std::thread thread;

  explicit Server(int core) {
    std::string error;
    main = sockets.Open(0, error);
    port = sockets.Port(main);
    LobbyLimits limits;
    limits.roomsPerAddress = 1 << 30;
    limits.sessionsPerAddress = 1 << 30;
    limits.maxSessions = 1 << 20;
    limits.maxRooms = 1 << 20;
    limits.maxRelays = 1 << 20;
    limits.relayBytesPerSecondAddress = 1u << 30;
    lobby = std::make_unique<LobbyServer>(
        limits, 1,
        LobbyServer::RelaySockets{[this]() -> std::optional<std::pair<int, uint16_t>> {
                                    std::string e;
                                    const int id = sockets.Open(0, e);
                                    return id ? std::optional(std::pair{id, sockets.Port(id)}) : std::nullopt;
                                  },
                                  [this](int id) { sockets.Close(id); }});
    thread = std::thread([this, core] {
      Pin(core);
      std::vector<LobbyDatagram> out;
      std::string bytes;
      uint32_t lastTick = NowMs();
      while (!stop) {
        sockets.Wait(20);
        int id = 0;
        Endpoint from;
        const uint32_t now = NowMs();
        while (sockets.Receive(id, from, bytes, 4096)) {
          out.clear();
          lobby->Receive(id == main ? 0 : id, from, bytes, now, out);
          for (const auto& d : out) sockets.Send(d.socket == 0 ? main : d.socket, d.to, d.bytes);
        }
        if (uint32_t(now - lastTick) >= 1000) lobby->Tick(now), lastTick = now;
      }
    });
  }
  ~Server() {
    stop = true;
    thread.join();
  }
};

// One simulated machine: a UDP socket on loopback.
struct Machine {
  int fd = -1;
  uint64_t cookie = 0;
  sockaddr_in relay{};  // joiner: its relay; the host uses one per joiner
};

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

void SendTo(int fd, const sockaddr_in& to, const std::string& bytes) {
  sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// The next lobby message on the socket (blocking up to a second).
std::optional<LobbyMessage> Answer(int fd) {
  char buffer[256];
  timeval tv{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
  if (n <= 0) return std::nullopt;
  std::string error;
  return DecodeLobby(std::string_view(buffer, size_t(n)), error);
}

Machine NewMachine(const sockaddr_in& lobby) {
  Machine m;
  m.fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in any = Loopback(0);
  bind(m.fd, reinterpret_cast<const sockaddr*>(&any), sizeof any);
  SendTo(m.fd, lobby, EncodeLobby(LobbyHello{}));
  if (auto a = Answer(m.fd))
    if (auto* c = std::get_if<LobbyCookie>(&*a)) m.cookie = c->cookie;
  return m;
}

struct Match {
  Machine host;
  std::vector<Machine> joiners;
  std::vector<sockaddr_in> hostRelays;
};

// Sets up a room with three joiners, each relayed. False when the lobby
// did not answer as it should.
bool SetUp(Match& match, const sockaddr_in& lobby) {
  match.host = NewMachine(lobby);
  SendTo(match.host.fd, lobby, EncodeLobby(OpenRoom{match.host.cookie}));
  const auto room = Answer(match.host.fd);
  if (!room || !std::holds_alternative<RoomGiven>(*room)) return false;
  for (int j = 0; j < 3; ++j) {
    Machine m = NewMachine(lobby);
    SendTo(m.fd, lobby, EncodeLobby(JoinRoom{m.cookie, std::get<RoomGiven>(*room).code}));
    const auto intro = Answer(m.fd);
    if (!intro || !std::holds_alternative<Introduce>(*intro)) return false;
    if (!Answer(match.host.fd)) return false;  // the host's introduction
    SendTo(m.fd, lobby, EncodeLobby(AskRelay{m.cookie, std::get<Introduce>(*intro).joiner}));
    const auto offer = Answer(m.fd), hostOffer = Answer(match.host.fd);
    if (!offer || !hostOffer || !std::holds_alternative<RelayOffer>(*offer) ||
        !std::holds_alternative<RelayOffer>(*hostOffer))
      return false;
    m.relay = Loopback(std::get<RelayOffer>(*offer).port);
    SendTo(m.fd, m.relay, EncodeLobby(RelayHello{std::get<RelayOffer>(*offer).token}));
    SendTo(match.host.fd, m.relay, EncodeLobby(RelayHello{std::get<RelayOffer>(*hostOffer).token}));
    match.hostRelays.push_back(m.relay);
    match.joiners.push_back(m);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int serverCore = argc > 2 ? std::atoi(argv[1]) : 0;
  const int loadCore = argc > 2 ? std::atoi(argv[2]) : 1;
  rlimit files{65536, 65536};
  setrlimit(RLIMIT_NOFILE, &files);
  // A step message of one machine with ENet's header: about what a
  // machine sends each step in the network benchmark (2.9 kB/s at 60 steps).
  const std::string packet(48, 'x');
  constexpr int kSeconds = 5;
  for (const int matches : {100, 250, 500, 750, 1000}) {
    Server server(serverCore);
    Pin(loadCore);
    const sockaddr_in lobby = Loopback(server.port);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const long rssBefore = RssKb();
    std::vector<Match> all(static_cast<size_t>(matches));
    int ready = 0;
    for (Match& m : all) ready += SetUp(m, lobby) ? 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long rssAfter = RssKb();
    const int epoll = epoll_create1(0);
    for (Match& m : all)
      for (int fd : {m.host.fd, m.joiners.size() > 0 ? m.joiners[0].fd : -1, m.joiners.size() > 1 ? m.joiners[1].fd : -1,
                     m.joiners.size() > 2 ? m.joiners[2].fd : -1}) {
        if (fd < 0) continue;
        int flags = 1;
        ioctl(fd, FIONBIO, &flags);
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = fd;
        epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &e);
      }
    uint64_t sent = 0, received = 0;
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    char buffer[2048];
    epoll_event events[256];
    int lateTicks = 0;
    for (int tick = 0; tick < kSeconds * 60; ++tick) {
      next += std::chrono::microseconds(16667);
      for (Match& m : all) {
        for (Machine& j : m.joiners) SendTo(j.fd, j.relay, packet), ++sent;
        for (const sockaddr_in& r : m.hostRelays) SendTo(m.host.fd, r, packet), ++sent;
      }
      // Drains what came until the next tick is due.
      while (std::chrono::steady_clock::now() < next) {
        const int wait = int(std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now()).count());
        const int n = epoll_wait(epoll, events, 256, std::max(0, wait));
        for (int i = 0; i < n; ++i)
          while (recv(events[i].data.fd, buffer, sizeof buffer, 0) > 0) ++received;
      }
      if (std::chrono::steady_clock::now() > next + std::chrono::milliseconds(8)) ++lateTicks;
    }
    // What is still on its way.
    const auto drainEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < drainEnd) {
      const int n = epoll_wait(epoll, events, 256, 20);
      for (int i = 0; i < n; ++i)
        while (recv(events[i].data.fd, buffer, sizeof buffer, 0) > 0) ++received;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto stats = server.lobby->Stats();
    std::printf(
        "matches=%d ready=%d relays=%zu sent=%llu delivered=%llu delivered_share=%.4f late_ticks=%d seconds=%.2f "
        "relayed_bytes_per_s=%.0f rss_kb_per_room=%.1f dropped_bytes=%llu\n",
        matches, ready, stats.relays, static_cast<unsigned long long>(sent), static_cast<unsigned long long>(received),
        sent ? double(received) / double(sent) : 0.0, lateTicks, seconds, double(stats.relayedBytes) / seconds,
        double(rssAfter - rssBefore) / matches, static_cast<unsigned long long>(stats.droppedBytes));
    std::fflush(stdout);
    close(epoll);
    for (Match& m : all) {
      close(m.host.fd);
      for (Machine& j : m.joiners) close(j.fd);
    }
  }
  return 0;
}
