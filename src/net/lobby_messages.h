#pragma once
// The lobby's own datagrams: how a hosting machine gets a room code from a
// lobby server (zmxlobby), how a joining machine asks for a room by its
// code, and how both are introduced to each other or relayed.
//
// Every datagram is "ZMXL", u8 lobby protocol version, u8 type, then the
// fields, little-endian, with nothing after the last field. The game's
// machines send them from the same UDP socket as their game packets (so
// that a home router keeps one mapping for both); no game packet starts
// with "ZMXL".
//
//  1 Hello        zero bytes up to 64 in all              machine -> lobby
//  2 Cookie       u64 cookie                              lobby -> machine
//  3 OpenRoom     u64 cookie                              host -> lobby
//  4 Room         6 letters (the room code)               lobby -> host
//  5 JoinRoom     u64 cookie, 6 letters                   joiner -> lobby
//  6 Introduce    u32 joiner, u32 IPv4, u16 port          lobby -> host and joiner
//  7 Refused      u8 reason (1..6, see LobbyRefusal)      lobby -> machine
//  8 KeepAlive    u64 cookie                              machine -> lobby
//  9 MatchStarted u64 cookie                              host -> lobby
// 10 AskRelay     u64 cookie, u32 joiner                  joiner -> lobby
// 11 Relay        u32 joiner, u16 relay port, u64 token   lobby -> host and joiner
// 12 RelayHello   u64 token                               machine -> relay port
// 13 Close        u64 cookie                              host or joiner -> lobby
// 14 Punch        u32 joiner                              machine -> machine
//
// A machine first sends Hello, padded so that the Cookie it gets back is
// shorter: the lobby never sends an address that has not shown it is there
// more than it received from it. The cookie is a keyed digest of the
// sender's address; a request that carries the right one proves the
// address, and only then does the lobby keep a session for it or send it
// anything unasked. Introduce tells each side the other's address as the
// lobby sees it (the joiner number names the joiner on the host). Punch
// opens a home router's way in: each side sends a few to the other's
// address. When no direct connection opens, the joiner sends AskRelay; the
// lobby opens a relay port for the pair and tells both, and each sends
// RelayHello with its own token to that port, after which the port passes
// every other packet from one to the other.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zmx::net {

inline constexpr uint8_t kLobbyVersion = 1;
inline constexpr uint16_t kDefaultLobbyPort = 24681;
inline constexpr size_t kLobbyHelloBytes = 64;
// No lobby datagram is longer.
inline constexpr size_t kMaxLobbyBytes = kLobbyHelloBytes;
inline constexpr size_t kRoomCodeLetters = 6;
// The letters of a room code: A to Z without I, L and O, which are read
// for 1, 1 and 0.
inline constexpr std::string_view kRoomCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ";

using RoomCode = std::array<char, kRoomCodeLetters>;

enum class LobbyRefusal : uint8_t {
  NoSuchRoom = 1,      // no room has that code (or it has ended)
  TooManyGuesses = 2,  // too many wrong codes from this address: wait
  LobbyFull = 3,       // the lobby has no room, session or relay left
  RoomFull = 4,        // the room has all its machines
  TooManyRooms = 5,    // this address has as many rooms as it may
  RoomEnded = 6,       // the host's room has ended (its time is up)
};
inline constexpr uint8_t kLastLobbyRefusal = 6;

struct LobbyHello {};
struct LobbyCookie {
  uint64_t cookie = 0;
};
struct OpenRoom {
  uint64_t cookie = 0;
};
struct RoomGiven {
  RoomCode code{};
};
struct JoinRoom {
  uint64_t cookie = 0;
  RoomCode code{};
};
struct Introduce {
  uint32_t joiner = 0;
  uint32_t ip = 0;  // IPv4 in host order: 127.0.0.1 is 0x7F000001
  uint16_t port = 0;
};
struct LobbyRefused {
  LobbyRefusal reason = LobbyRefusal::NoSuchRoom;
};
struct KeepAlive {
  uint64_t cookie = 0;
};
struct MatchStarted {
  uint64_t cookie = 0;
};
struct AskRelay {
  uint64_t cookie = 0;
  uint32_t joiner = 0;
};
struct RelayOffer {
  uint32_t joiner = 0;
  uint16_t port = 0;
  uint64_t token = 0;
};
struct RelayHello {
  uint64_t token = 0;
};
struct CloseLobby {
  uint64_t cookie = 0;
};
struct Punch {
  uint32_t joiner = 0;
};

using LobbyMessage = std::variant<LobbyHello, LobbyCookie, OpenRoom, RoomGiven, JoinRoom, Introduce, LobbyRefused,
                                  KeepAlive, MatchStarted, AskRelay, RelayOffer, RelayHello, CloseLobby, Punch>;

// The type byte of every lobby datagram, fixed for good: a new one takes
// the next free number.
enum class LobbyType : uint8_t {
  Hello = 1,
  Cookie = 2,
  OpenRoom = 3,
  Room = 4,
  JoinRoom = 5,
  Introduce = 6,
  Refused = 7,
  KeepAlive = 8,
  MatchStarted = 9,
  AskRelay = 10,
  Relay = 11,
  RelayHello = 12,
  Close = 13,
  Punch = 14,
};
LobbyType TypeOf(const LobbyMessage& message);

std::string EncodeLobby(const LobbyMessage& message);
// Reads one datagram; on failure returns nothing and says why in `error`.
std::optional<LobbyMessage> DecodeLobby(std::string_view bytes, std::string& error);
// True when the datagram starts as a lobby datagram does (it may still be
// unreadable); game packets never do.
bool LooksLikeLobby(std::string_view bytes);

// A room code as typed or pasted: blanks around it are ignored, letters in
// either case; nothing when it is not six letters of the code alphabet.
std::optional<RoomCode> ParseRoomCode(std::string_view text);
std::string RoomCodeText(const RoomCode& code);
// The characters of pasted text that a room code being typed can take
// (code letters, made capital), at most `room` of them.
std::string RoomCodeCharacters(std::string_view pasted, size_t room);

}  // namespace zmx::net
