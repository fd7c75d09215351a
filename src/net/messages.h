#pragma once
// The messages machines exchange in network play, and their encoding.
//
// Every message is one packet: a type byte, then its fields, little-endian,
// with nothing after the last field. The type bytes and the layout of
// Hello and Refused (type, "ZMXN", version) never change between protocol
// versions, so a machine of another version is always told so.
//
//  1 Hello     "ZMXN" u16 version, u8 players (1..4), the program's
//              version (u8 length 0..32, printable ASCII), u32 CRC-32 and
//              u32 size of its resource.dat              joiner -> host
//  2 Welcome   "ZMXN" u16 version, u8 machine (1..3)         host -> joiner
//  3 Refused   "ZMXN" u16 version, u8 reason (1..6); for reason 5 the
//              host's program version as in Hello        host -> joiner
//  4 Lobby     u8 machines (1..4), each: u8 machine (0..3), u8 players
//              (1..4), u16 round trip ms, u8 ready (0/1); then u8 input
//              delay (2..8), u8 closed (0/1), u8 computer players the
//              host adds to the places left (0..3), u8 game kind (1 story,
//              2 battle), u8 wins (1..5), u8 the computer players' skill
//              (1..3)                                        host -> all
//  5 Ready     u8 ready (0/1)                                joiner -> host
//  6 Start     u8 game kind (1 story, 2 battle), u8 places (1..4), each:
//              u8 machine (0..3, 255 a computer player), u8 skill (0 for a
//              person, 1..3 for a computer); u8 wins (1..5), u8 stage
//              (1..64), u8 difficulty (1..3), u32 seed, u8 input delay
//              (2..8)                                        host -> all
//  7 Steps     u8 machine, u32 first step, u8 players (1..4), u8 steps
//              (1..32), then per step: u8 pause request (0 none, 1 pause,
//              2 go on) and a control byte per player (bits 0..5: up,
//              down, left, right, bomb, detonate)
//  8 Checksum  u8 machine, u32 step (a multiple of 64, not 0), u32 value
//  9 Received  u8 machine, then for machines 0..3: u32 the first step the
//              sender does not have from that machine
// 10 Leave     u8 machine, u32 step (the first step without it), u8 reason
//              (0..6, see LeaveReason)
// 11 Players   u8 change (1 one more player, 0 one fewer)    joiner -> host
//
// Steps and Received travel unreliably (they may be lost, or come twice or
// out of order); everything else reliably and in order. A machine sends
// its steps to the host, and the host sends every machine's steps to every
// other machine; each Steps message carries the run of steps the receiver
// has not acknowledged yet (with Received), so that a lost one is made up
// by the next. Checksum goes from each machine to the host, which passes it
// on; Leave from the host names the step where a machine's players stop.
// Players asks the host, in the lobby, for one more (or one fewer) of the
// joining machine's own players; the host grants it when a place is free
// (and never below one) and the lobby state it sends then shows it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zmx::net {

inline constexpr uint16_t kProtocolVersion = 5;
inline constexpr uint16_t kDefaultPort = 24680;
inline constexpr int kMaxMachines = 4;      // the host and three more
inline constexpr int kMaxPlaces = 4;
inline constexpr int kMinInputDelay = 2;
inline constexpr int kMaxInputDelay = 8;
inline constexpr uint32_t kChecksumEvery = 64;
inline constexpr int kMaxStepsPerMessage = 32;
inline constexpr uint8_t kControlBits = 0x3F;
inline constexpr uint8_t kComputerSeat = 255;
inline constexpr size_t kMaxProgramVersionBytes = 32;
// No message is longer (the longest is a full run of steps of four
// players); the transport refuses longer packets, and anything longer that
// is ever needed is sent in pieces.
inline constexpr size_t kMaxMessageBytes = 1024;
// Connections a host takes at once: the lobby's machines and as many again
// (new ones that have not said hello yet, or are to be told the lobby is
// full).
inline constexpr int kListenConnections = 2 * (kMaxMachines - 1) + 2;

// Control byte bits.
inline constexpr uint8_t kUp = 1, kDown = 2, kLeft = 4, kRight = 8, kBomb = 16, kDetonate = 32;

// DifferentVersion: another protocol; DifferentProgram: the same protocol
// but another build of the game; DifferentArchive: another resource.dat.
enum class RefuseReason : uint8_t {
  DifferentVersion = 1,
  LobbyFull = 2,
  LobbyClosed = 3,
  MatchRunning = 4,
  DifferentProgram = 5,
  DifferentArchive = 6,
};
inline constexpr uint8_t kLastRefuseReason = 6;

// What a machine must share with the others to play with them: the same
// build of the game and the same archive.
struct GameIdentity {
  std::string program;       // the program's version, e.g. "1.0.0.1"
  uint32_t archiveCrc = 0;   // CRC-32 of resource.dat
  uint32_t archiveBytes = 0;  // its size
  bool operator==(const GameIdentity&) const = default;
};
// Why a machine's players stop: it left; it sent nothing for 5 seconds; it
// sent what cannot be read; the others waited 10 seconds for its steps in
// vain; its connection broke without a word; its play state differed from
// the others'; the host removed it from the lobby.
enum class LeaveReason : uint8_t {
  Left = 0,
  Silent = 1,
  ProtocolError = 2,
  Stalled = 3,
  Lost = 4,
  OutOfStep = 5,
  Removed = 6,
};
inline constexpr uint8_t kLastLeaveReason = 6;

struct Hello {
  uint16_t version = kProtocolVersion;
  uint8_t players = 1;  // 0 when the version differs: the rest is not read
  GameIdentity identity;
};
struct Welcome {
  uint16_t version = kProtocolVersion;
  uint8_t machine = 1;
};
struct Refused {
  uint16_t version = kProtocolVersion;
  RefuseReason reason = RefuseReason::DifferentVersion;
  std::string hostProgram;  // with DifferentProgram only
};
struct LobbyMachine {
  uint8_t machine = 0;
  uint8_t players = 1;
  uint16_t roundTripMs = 0;
  bool ready = false;
};
struct LobbyState {
  std::vector<LobbyMachine> machines;
  uint8_t inputDelay = kMinInputDelay;
  bool closed = false;
  uint8_t computers = 0;
  // What the host will start, for every machine to see.
  uint8_t gameKind = 2;
  uint8_t wins = 3;
  uint8_t computerSkill = 2;
};
struct Ready {
  bool ready = false;
};
struct Seat {
  uint8_t machine = 0;  // kComputerSeat for a computer player
  uint8_t skill = 0;
};
// The kinds of game a match plays, numbered as the game numbers them.
inline constexpr uint8_t kStoryMatch = 1;
inline constexpr uint8_t kBattleMatch = 2;
struct MatchSettings {
  uint8_t gameKind = kBattleMatch;
  std::vector<Seat> seats;  // place 1 first
  uint8_t wins = 3;
  uint8_t stage = 1;
  uint8_t difficulty = 2;
  uint32_t seed = 0;
  uint8_t inputDelay = kMinInputDelay;
};
enum class PauseRequest : uint8_t { None = 0, Pause = 1, GoOn = 2 };
// One machine's part of one step.
struct MachineStep {
  std::vector<uint8_t> controls;  // one per player of the machine
  PauseRequest pause = PauseRequest::None;
  bool operator==(const MachineStep&) const = default;
};
// A run of one machine's steps, from `step` on. Every step holds the same
// number of players.
struct StepControls {
  uint8_t machine = 0;
  uint32_t step = 0;
  std::vector<MachineStep> steps;
};
struct Checksum {
  uint8_t machine = 0;
  uint32_t step = 0;
  uint32_t value = 0;
};
// How far the sender has every machine's steps: upTo[m] is the first step
// it still lacks from machine m (0 for a machine not in the match).
struct Received {
  uint8_t machine = 0;
  std::array<uint32_t, kMaxMachines> upTo{};
};
struct Leave {
  uint8_t machine = 0;
  uint32_t step = 0;
  LeaveReason reason = LeaveReason::Left;
};
struct Players {
  bool more = true;  // false: one fewer
};

using Message =
    std::variant<Hello, Welcome, Refused, LobbyState, Ready, MatchSettings, StepControls, Checksum, Received, Leave,
                 Players>;

// The type byte of every message, fixed for good and independent of the
// order of Message: a new message takes the next free number, and a number
// once used is never given to another message.
enum class MessageType : uint8_t {
  Hello = 1,
  Welcome = 2,
  Refused = 3,
  LobbyState = 4,
  Ready = 5,
  MatchSettings = 6,
  StepControls = 7,
  Checksum = 8,
  Received = 9,
  Leave = 10,
  Players = 11,
};
constexpr MessageType TypeOf(const Hello&) { return MessageType::Hello; }
constexpr MessageType TypeOf(const Welcome&) { return MessageType::Welcome; }
constexpr MessageType TypeOf(const Refused&) { return MessageType::Refused; }
constexpr MessageType TypeOf(const LobbyState&) { return MessageType::LobbyState; }
constexpr MessageType TypeOf(const Ready&) { return MessageType::Ready; }
constexpr MessageType TypeOf(const MatchSettings&) { return MessageType::MatchSettings; }
constexpr MessageType TypeOf(const StepControls&) { return MessageType::StepControls; }
constexpr MessageType TypeOf(const Checksum&) { return MessageType::Checksum; }
constexpr MessageType TypeOf(const Received&) { return MessageType::Received; }
constexpr MessageType TypeOf(const Leave&) { return MessageType::Leave; }
constexpr MessageType TypeOf(const Players&) { return MessageType::Players; }
MessageType TypeOf(const Message& message);

std::string Encode(const Message& message);
// Reads one packet; on failure returns nothing and says why in `error`.
std::optional<Message> Decode(std::string_view bytes, std::string& error);

// The places of a machine, in order (1..4), from the seat table.
std::vector<int> PlacesOf(const MatchSettings& settings, uint8_t machine);

}  // namespace zmx::net
