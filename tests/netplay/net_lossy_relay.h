#pragma once
// A UDP relay for tests on loopback: machines send to the relay's port
// instead of the host's; every datagram, both ways, is dropped with a given
// chance or passed on after a fixed delay. It stands in for a bad network
// where network namespaces with netem are not available.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <thread>

namespace zmx::test {

class LossyRelay {
 public:
  // A relay made with `startNow` false listens at once but passes nothing
  // on until Start(): a test that forks must do so before the relay's
  // thread runs, since a child forked while that thread holds a lock (the
  // allocator's, say) would wait for it forever.
  LossyRelay(uint16_t hostPort, double lossChance, int delayMs, uint32_t seed = 7, bool startNow = true)
      : hostPort_(hostPort), loss_(lossChance), delay_(delayMs), random_(seed) {
    front_ = Bind(0);
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(front_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    if (startNow) Start();
  }
  void Start() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  ~LossyRelay() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(front_);
    for (auto& [key, link] : links_) ::close(link.socket);
  }
  uint16_t Port() const { return port_; }
  uint64_t Dropped() const { return dropped_; }
  uint64_t Passed() const { return passed_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Datagram {
    Clock::time_point due;
    int socket;
    sockaddr_in to;
    std::string bytes;
  };
  struct Link {
    int socket;  // towards the host, one per machine
    sockaddr_in machine;
  };

  static int Bind(uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return s;
  }
  void Queue(int socket, const sockaddr_in& to, std::string bytes) {
    if (std::uniform_real_distribution<double>(0, 1)(random_) < loss_) {
      ++dropped_;
      return;
    }
    ++passed_;
    queue_.push_back({Clock::now() + std::chrono::milliseconds(delay_), socket, to, std::move(bytes)});
  }
  void Run() {
    char buffer[4096];
    sockaddr_in host{};
    host.sin_family = AF_INET;
    host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    host.sin_port = htons(hostPort_);
    while (!stop_) {
      std::vector<pollfd> fds{{front_, POLLIN, 0}};
      for (auto& [key, link] : links_) fds.push_back({link.socket, POLLIN, 0});
      ::poll(fds.data(), fds.size(), 1);
      if (fds[0].revents & POLLIN) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(front_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n > 0) {
          const uint64_t key = (uint64_t(from.sin_addr.s_addr) << 16) | from.sin_port;
          auto it = links_.find(key);
          if (it == links_.end()) it = links_.emplace(key, Link{Bind(0), from}).first;
          Queue(it->second.socket, host, std::string(buffer, size_t(n)));
        }
      }
      size_t i = 1;
      for (auto& [key, link] : links_) {
        if (i < fds.size() && (fds[i].revents & POLLIN)) {
          const ssize_t n = ::recv(link.socket, buffer, sizeof buffer, 0);
          if (n > 0) Queue(front_, link.machine, std::string(buffer, size_t(n)));
        }
        ++i;
      }
      const auto now = Clock::now();
      while (!queue_.empty() && queue_.front().due <= now) {
        const Datagram& d = queue_.front();
        ::sendto(d.socket, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&d.to), sizeof d.to);
        queue_.pop_front();
      }
    }
  }

  uint16_t hostPort_;
  double loss_;
  int delay_;
  std::mt19937 random_;
  int front_ = -1;
  uint16_t port_ = 0;
  std::map<uint64_t, Link> links_;
  std::deque<Datagram> queue_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> dropped_{0}, passed_{0};
  std::thread thread_;
};

}  // namespace zmx::test
