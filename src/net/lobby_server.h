#pragma once
// The lobby server's rules, apart from its sockets (tools/zmxlobby gives it
// the datagrams and sends what it answers): sessions of proven addresses,
// rooms and their codes, introductions, relays and every limit.
//
// Everything is kept in memory; nothing is read or written on a client's
// behalf. Times are milliseconds of a clock the caller keeps.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "net/endpoint.h"
#include "net/lobby_messages.h"

namespace zmx::net {

struct LobbyLimits {
  size_t maxRooms = 2000;
  int roomsPerAddress = 4;
  size_t maxSessions = 20000;
  int sessionsPerAddress = 16;
  int joinersPerRoom = 6;  // machines introduced to one room at a time
  size_t maxRelays = 3000;
  // Wrong codes: this many a second per address, up to a burst; beyond it
  // every join from the address is refused for the pause.
  double wrongCodesPerSecond = 2;
  double wrongCodeBurst = 5;
  uint32_t guessPauseMs = 10000;
  // A session not heard from for this long is dropped (machines send a
  // keep-alive every few seconds), and with a host's session its room.
  uint32_t sessionIdleMs = 30000;
  // A room where no match has started ends after this long.
  uint32_t roomLifeMs = 30 * 60 * 1000;
  // A relay that has carried nothing for this long is closed.
  uint32_t relayIdleMs = 60000;
  // Relayed bytes a second, per room and per sending address, with a burst
  // of two seconds' worth; what goes beyond is dropped.
  uint32_t relayBytesPerSecondRoom = 96 * 1024;
  uint32_t relayBytesPerSecondAddress = 48 * 1024;
};

struct LobbyDatagram {
  int socket = 0;  // 0: the lobby's own port; otherwise a relay's
  Endpoint to;
  std::string bytes;
};

struct LobbyStats {
  size_t rooms = 0;
  size_t sessions = 0;
  size_t relays = 0;
  uint64_t relayedBytes = 0;
  uint64_t droppedBytes = 0;   // relayed bytes over a limit
  uint64_t unreadable = 0;     // datagrams that could not be read or were not for us
};

class LobbyServer {
 public:
  // Opens a relay socket: its id (not 0) and port, or nothing when none can
  // be had. Close gives one back.
  struct RelaySockets {
    std::function<std::optional<std::pair<int, uint16_t>>()> open;
    std::function<void(int)> close;
  };
  LobbyServer(LobbyLimits limits, uint64_t seed, RelaySockets sockets);

  // One datagram that came to `socket` from `from`; what is to be sent goes
  // to `out`.
  void Receive(int socket, const Endpoint& from, std::string_view bytes, uint32_t nowMs,
               std::vector<LobbyDatagram>& out);
  // Drops idle sessions, rooms whose time is up and idle relays.
  void Tick(uint32_t nowMs);

  LobbyStats Stats() const;
  // The cookie this lobby gives `from` (for tests and load generators).
  uint64_t CookieFor(const Endpoint& from) const;

 private:
  struct Session {
    uint32_t lastHeard = 0;
    std::optional<RoomCode> hostOf;
    std::optional<RoomCode> joined;
    uint32_t joinerId = 0;
  };
  struct Room {
    Endpoint host;
    uint32_t opened = 0;
    bool matchStarted = false;
    std::map<uint32_t, Endpoint> joiners;  // by joiner number
    uint32_t nextJoiner = 1;
    double relayBudget = 0;
    uint32_t relayBudgetAt = 0;
  };
  struct Relay {
    int socket = 0;
    uint16_t port = 0;
    RoomCode room{};
    uint32_t joiner = 0;
    uint64_t hostToken = 0, joinerToken = 0;
    std::optional<Endpoint> host, joinerAt;
    uint32_t lastUsed = 0;
  };
  struct Guesses {
    double tokens = 0;
    uint32_t at = 0;
    uint32_t pausedUntil = 0;
  };
  struct Budget {
    double bytes = 0;
    uint32_t at = 0;
  };

  void FromMachine(const Endpoint& from, const LobbyMessage& m, size_t size, uint32_t nowMs,
                   std::vector<LobbyDatagram>& out);
  void AtRelay(int socket, const Endpoint& from, std::string_view bytes, uint32_t nowMs,
               std::vector<LobbyDatagram>& out);
  Session* Proven(const Endpoint& from, uint64_t cookie, uint32_t nowMs);
  void Send(const Endpoint& to, const LobbyMessage& m, std::vector<LobbyDatagram>& out) const;
  void OpenRoomFor(const Endpoint& from, Session& s, uint32_t nowMs, std::vector<LobbyDatagram>& out);
  void JoinRoomFor(const Endpoint& from, Session& s, const RoomCode& code, uint32_t nowMs,
                   std::vector<LobbyDatagram>& out);
  void RelayFor(const Endpoint& from, Session& s, uint32_t joiner, uint32_t nowMs, std::vector<LobbyDatagram>& out);
  bool WrongCode(uint32_t ip, uint32_t nowMs);
  bool Paused(uint32_t ip, uint32_t nowMs) const;
  void EndRoom(const RoomCode& code);
  void LeaveRoom(const Endpoint& who, Session& s);
  void DropSession(std::map<Endpoint, Session>::iterator it);
  static bool Spend(double& bytes, uint32_t& at, uint32_t nowMs, uint32_t perSecond, size_t size);
  uint64_t Token();
  RoomCode NewCode();

  LobbyLimits limits_;
  RelaySockets sockets_;
  std::mt19937_64 random_;
  uint64_t key0_ = 0, key1_ = 0;
  std::map<Endpoint, Session> sessions_;
  std::map<uint32_t, int> sessionsPerIp_;
  std::map<RoomCode, Room> rooms_;
  std::map<uint32_t, int> roomsPerIp_;
  std::map<int, Relay> relays_;  // by socket
  std::map<uint32_t, Guesses> guesses_;
  std::map<uint32_t, Budget> addressBudgets_;
  uint64_t relayedBytes_ = 0, droppedBytes_ = 0, unreadable_ = 0;
};

}  // namespace zmx::net
