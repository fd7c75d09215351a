#pragma once
// A network game from the lobby to the end of the match: the host and up
// to three joining machines, in deterministic lockstep.
//
// The host is the hub: joining machines talk to the host alone, and the
// host passes each one's steps and checksums on to the others. The host also decides who takes part: who
// joins the lobby, which places each machine plays, the seed and the input
// delay, and the step at which a machine that left or fell silent stops.
//
// Lockstep: each machine sends its players' control states for step t + d
// while it runs step t (d is the input delay; steps 0 .. d-1 are played
// with nothing held), and a step runs only when every machine still in the
// match has sent its states for it. After every 64th step each machine
// sends a checksum of its play state, and must: with three or four
// machines the machines whose checksum differs from the majority's leave
// the match (a machine that sends none is taken for one that differs);
// with two, or when no majority agrees, or when the host differs, the
// match ends.
//
// Besides the silence rule (a machine that sends nothing at all for 5
// seconds is dropped) a progress rule drops a machine whose steps the
// others wait for in vain for 10 seconds while it still sends keep-alives.
//
// The session reads no clock of its own: the caller hands it the time (in
// milliseconds, any origin) for the silence rules, and nothing timed
// reaches the steps it hands out.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/messages.h"
#include "net/transport.h"

namespace zmx::net {

inline constexpr uint32_t kSilenceLimitMs = 5000;
// A machine whose steps are awaited this long (the match not paused) is
// dropped; a joining machine gives up on the host's steps after as long,
// and on anyone's after this and the silence limit.
inline constexpr uint32_t kProgressLimitMs = 10000;
// A connection that has not said hello within this is closed.
inline constexpr uint32_t kHelloDeadlineMs = 2000;
// Connections from one address (as the transport tells it) at a time,
// machines in the lobby and connections not yet heard from together.
inline constexpr int kMaxConnectionsPerAddress = 4;
// A checkpoint's checksum may come this many steps (about 21 s) after the
// host played it; a machine that has sent none by then is out of step.
// Checksums travel reliably, and on a lossy link a reliable packet lost
// a few times over waits seconds for each new try while the steps, sent
// unreliably, still get through: two checkpoints' grace took such a
// machine for one out of step.
inline constexpr uint32_t kChecksumGraceSteps = 20 * kChecksumEvery;
// Lobby states sent because something changed: a few at once, then one
// every kLobbyRefillMs at most (what changes in between goes with the next).
inline constexpr int kLobbyBurst = 8;
inline constexpr uint32_t kLobbyRefillMs = 100;
// Steps kept for a receiver that acknowledges none of them: past this many
// (10 seconds of play) it is dropped (the host) or given up (the host, by a
// joining machine).
inline constexpr uint32_t kMaxUnackedSteps = 600;
// Steps of a match kept for its record: about four and a half hours at 60
// steps a second, 5 MB.
inline constexpr uint32_t kMaxHistorySteps = 1u << 20;
inline constexpr uint32_t kKeepAliveMs = 500;
// Steps not acknowledged are sent again this often while no new ones go.
inline constexpr uint32_t kResendMs = 16;
// Game time of one step: 267/16 ms.
inline constexpr uint32_t kStepSixteenthsMs = 267;

// The input delay for the largest round trip among the machines: the steps
// a packet needs to get there, one more for the step being played, at
// least 2 and at most 8.
int ChooseInputDelay(uint32_t roundTripMs);

enum class Role { Host, Joiner };
enum class Phase { Connecting, Lobby, Running, Ended };
enum class EndReason {
  None,
  NoAnswer,          // the host could not be reached
  Left,              // this machine left
  HostLeft,          // the host left or fell silent
  Dropped,           // the host dropped this machine
  DifferentVersion,  // the other side runs another protocol version
  DifferentProgram,  // the host runs another build of the game
  DifferentArchive,  // the host plays another resource.dat
  LobbyFull,
  LobbyClosed,
  MatchRunning,
  Desync,            // the play states differ
  ProtocolError,     // the host sent something unreadable or out of place
  ConnectionLost,    // the connection to the host broke without a word
  NoProgress,        // steps stopped coming, keep-alives or not
  Alone,             // every other machine has left a battle
};

// One step as every machine plays it.
struct StepInput {
  uint32_t step = 0;
  std::array<uint8_t, kMaxPlaces + 1> controls{};  // [place 1..4]
  bool paused = false;                             // after this step's pause requests
  std::vector<int> placesLeaving;                  // places whose machine stops here
};

class Session {
 public:
  // The host's session; its own machine is machine 0 with `localPlayers`.
  // `identity` is this machine's build and archive: a joiner whose own
  // differs is refused with a word that says which.
  static Session Host(ITransport& transport, uint8_t localPlayers, const GameIdentity& identity = {});
  // A joining machine's session; the transport connects to the host.
  static Session Join(ITransport& transport, uint8_t localPlayers, const GameIdentity& identity = {});

  // Reads what arrived, passes it on (host), applies the silence rules and
  // sends keep-alives. `nowMs` is any steady clock in milliseconds.
  void Poll(uint32_t nowMs);

  Role GetRole() const { return role_; }
  Phase GetPhase() const { return phase_; }
  EndReason GetEndReason() const { return endReason_; }
  // What ended the session, as a player reads it.
  std::string EndMessage() const;
  uint8_t LocalMachine() const { return local_; }
  // The host's connection to a machine in the lobby or match (0: none).
  PeerId PeerOfMachine(int machine) const {
    return machine > 0 && machine < kMaxMachines && machines_[size_t(machine)].present ? machines_[size_t(machine)].peer
                                                                                       : 0;
  }

  // Lobby.
  const LobbyState& Lobby() const { return lobby_; }
  void SetReady(bool ready);
  void SetClosed(bool closed);  // host: refuse machines that join late
  // Host: computer players for the places no person takes (as many of
  // them as there are such places; people who join later come first).
  void SetComputers(uint8_t computers);
  // Host: what will be played (game kind, wins, the computer players'
  // skill), shown in every machine's lobby.
  void SetPlan(uint8_t gameKind, uint8_t wins, uint8_t computerSkill);
  // One more of this machine's own players (up to the free places), or one
  // fewer (never below one). The host's count changes at once; a joining
  // machine asks the host, whose next lobby state shows the answer. False
  // when the lobby as known here leaves no room (or no player to take away).
  bool AddLocalPlayer();
  bool RemoveLocalPlayer();
  // This machine's players as the lobby has them.
  uint8_t LocalPlayerCount() const { return machines_[local_].players; }
  bool LocalReady() const { return machines_[local_].ready; }
  // Places that no machine's players take (computer players may fill them).
  int FreePlaces() const;
  // Host: removes a joining machine (1..3) from the lobby; false when
  // there is none such.
  bool RemoveMachine(int machine);
  // Host: every machine is ready and there are at least two places.
  bool CanStart() const;
  // Host: seats the machines' players in machine order after `computers`
  // (skills 1..3) and starts. `base` gives game kind, wins, stage and
  // difficulty; seed and input delay are filled in here.
  bool Start(MatchSettings base, uint32_t seed, const std::vector<uint8_t>& computers = {});
  const MatchSettings& Settings() const { return settings_; }
  std::vector<int> LocalPlaces() const { return PlacesOf(settings_, local_); }

  // Match.
  uint32_t NextStep() const { return next_; }
  // True while this machine's states for NextStep() + delay are not sent.
  bool WantsLocal() const;
  // This machine's players' control states (one per local place) for the
  // step NextStep() + delay; once per step, later calls for it are ignored.
  void SubmitLocal(const std::vector<uint8_t>& controls);
  // Asks every machine to pause or go on from the next step submitted.
  void RequestPause(bool paused);
  // The next step when every machine's states for it are here.
  std::optional<StepInput> TryStep();
  // The checksum of the play state before step `step` (a multiple of 64).
  void SubmitChecksum(uint32_t step, uint32_t value);
  std::optional<uint32_t> DesyncStep() const { return desyncStep_; }
  // Steps played so far, for the record of a match that went out of step:
  // the first HistoryLimit() steps of the match, five bytes each.
  std::vector<StepInput> History() const;
  // False once the match has run past the limit: the steps after it are
  // not kept, and no record of it can be played again to its end.
  bool HistoryComplete() const { return !historyCut_; }
  uint32_t HistoryLimit() const { return historyLimit_; }
  void SetHistoryLimit(uint32_t steps) { historyLimit_ = steps; }

  // Leaves the lobby or the match (the host ends it for everyone).
  void Leave();
  // Messages for the players since the last call ("Machine 2 left ...").
  std::vector<std::string> TakeNotices();

  // Round trip to the host (joiner) or the largest one (host).
  uint32_t RoundTripMs() const;

 private:
  struct Machine {
    bool present = false;
    PeerId peer = 0;
    uint8_t players = 0;
    bool ready = false;
    uint32_t lastHeardMs = 0;
    // Match: steps received (contiguous from firstStep), and where it stops.
    bool inMatch = false;
    uint32_t firstStep = 0;
    std::deque<MachineStep> steps;
    uint32_t leftAt = UINT32_MAX;
    uint32_t ReceivedUpTo() const { return firstStep + uint32_t(steps.size()); }
    // Its steps still to be sent (the host keeps every machine's, a joining
    // machine its own), from outboxFirst until every receiver has them.
    std::deque<MachineStep> outbox;
    uint32_t outboxFirst = 0;
    uint32_t OutboxEnd() const { return outboxFirst + uint32_t(outbox.size()); }
    // As a receiver, per machine whose steps it is sent: the first step it
    // lacks as far as known here, and the end and time of the last sending.
    std::array<uint32_t, kMaxMachines> acked{};
    std::array<uint32_t, kMaxMachines> sentUpTo{};
    std::array<uint32_t, kMaxMachines> sentAtMs{};
    bool ackDue = false;  // steps came from it: it is told what is here
  };

  Session(ITransport& transport, Role role, uint8_t localPlayers);
  void PacketArrived(PeerId peer, const std::string& bytes, uint32_t nowMs);
  void HostReceived(int machine, PeerId peer, const Message& m, const std::string& bytes, uint32_t nowMs);
  void JoinerReceived(const Message& m);
  void HelloFromPeer(PeerId peer, const Hello& hello, uint32_t nowMs);
  void PeerConnected(PeerId peer, uint32_t nowMs);
  void Refuse(PeerId peer, RefuseReason reason);
  void CheckProgress(uint32_t nowMs);
  void CheckMissingChecksums();
  void EndIfAlone(int lastLeft);
  // Host: one more or one fewer player of `machine`, if the places allow.
  bool ChangePlayers(int machine, bool more);
  bool AcceptSteps(const StepControls& s);
  bool AcceptReceived(int receiver, const Received& r);
  bool AcceptChecksum(const Checksum& c);
  void SendSteps();
  void TrimOutboxes();
  void CompareChecksums(uint32_t step);
  void BeginMatch(const MatchSettings& settings);
  void Drop(int machine, LeaveReason reason);
  void MachineLeaves(int machine, uint32_t step, LeaveReason reason);
  void End(EndReason reason);
  void Broadcast(const std::string& bytes, int except = -1);
  void SendToHost(const Message& m);
  void SendLobby();  // now, or when the rate allows
  void SendLobbyNow();
  void CheckUnacknowledged();
  void RefreshLobby();
  int MachineOfPeer(PeerId peer) const;

  ITransport* transport_;
  Role role_;
  Phase phase_ = Phase::Connecting;
  EndReason endReason_ = EndReason::None;
  uint8_t local_ = 0;
  uint8_t localPlayers_;
  GameIdentity identity_;
  std::string hostProgram_;  // as the host's refusal gave it
  std::array<Machine, kMaxMachines> machines_;
  LobbyState lobby_;
  bool closed_ = false;
  uint8_t computers_ = 0;
  uint8_t planKind_ = kBattleMatch, planWins_ = 3, planSkill_ = 2;
  uint32_t lastKeepAliveMs_ = 0;
  bool keepAliveStarted_ = false;
  PeerId hostPeer_ = 0;
  bool hostConnected_ = false;
  uint32_t hostHeardMs_ = 0;

  MatchSettings settings_;
  uint32_t next_ = 0;
  bool paused_ = false;
  PauseRequest pendingPause_ = PauseRequest::None;  // goes with the next step submitted
  uint32_t nowMs_ = 0;                              // the time of the last poll
  std::map<uint32_t, std::array<std::optional<uint32_t>, kMaxMachines>> checksums_;
  std::optional<uint32_t> desyncStep_;
  // A played step as kept: bit 0 paused, bit p the players of place p stop
  // here; then the control bytes of places 1..4.
  struct KeptStep {
    uint8_t flags = 0;
    std::array<uint8_t, kMaxPlaces> controls{};
  };
  std::vector<KeptStep> history_;
  bool historyCut_ = false;
  uint32_t historyLimit_ = kMaxHistorySteps;
  std::vector<std::string> notices_;
  std::string detail_;
  // Host: connections that have not said hello yet, and since when.
  std::map<PeerId, uint32_t> pending_;
  // Since when this machine has waited for each machine's steps, while it
  // tries to play (TryStep) and the match is not paused.
  std::array<std::optional<uint32_t>, kMaxMachines> waitingSince_{};
  uint32_t lastTryMs_ = 0;
  int lobbyTokens_ = kLobbyBurst;
  uint32_t lobbyRefilledMs_ = 0;
  bool lobbyDue_ = false;
};

}  // namespace zmx::net
