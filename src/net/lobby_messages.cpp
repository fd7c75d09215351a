/*
 * Turns lobby messages into datagrams and back, and tidies room codes that people type.
 * EncodeLobby writes the magic, version and type, then calls the Put that fits the variant's
 * content; DecodeLobby checks the same header, switches on the type and has Read call the matching
 * Get. The Put and Get of one kind must handle the same fields in the same order, since nothing on
 * the wire names a field or gives its length. A datagram is accepted only when its fields end
 * exactly where its bytes do.
 */
#include "net/lobby_messages.h"

#include "net/wire.h"

namespace zmx::net {

namespace {

constexpr std::string_view kMagic = "ZMXL";

// The low half goes first, which keeps the eight bytes little-endian as the words are:
// 0x0102030405060708 is written as 0x05060708, then 0x01020304.
void U64(ByteWriter& w, uint64_t v) {
  w.U32(uint32_t(v));
  w.U32(uint32_t(v >> 32));
}
bool U64(ByteReader& r, uint64_t& v) {
  uint32_t lo = 0, hi = 0;
  // `v` is left as it was unless both halves could be read.
  if (!r.U32(lo) || !r.U32(hi)) return false;
  v = uint64_t(lo) | (uint64_t(hi) << 32);
  return true;
}
void Code(ByteWriter& w, const RoomCode& code) { w.Raw(std::string_view(code.data(), code.size())); }
bool Code(ByteReader& r, RoomCode& code) {
  std::string_view raw;
  if (!r.Raw(kRoomCodeLetters, raw)) return false;
  // ParseRoomCode forgives case and blanks for the sake of people typing, so its result is
  // compared with the raw bytes: "abcdef" parses as ABCDEF, differs, and is refused.
  const auto parsed = ParseRoomCode(raw);
  // Only capital code letters travel: a code is made capital before it is sent.
  if (!parsed || RoomCodeText(*parsed) != raw) return false;
  code = *parsed;
  return true;
}

void Put(ByteWriter& w, const LobbyHello&) {
  // The header takes 6 bytes, 4 of magic and the `+ 2` for version and type, so 58 zeros make up
  // the 64. The cookie sent in answer takes 14.
  for (size_t i = kMagic.size() + 2; i < kLobbyHelloBytes; ++i) w.U8(0);
}
void Put(ByteWriter& w, const LobbyCookie& m) { U64(w, m.cookie); }
void Put(ByteWriter& w, const OpenRoom& m) { U64(w, m.cookie); }
void Put(ByteWriter& w, const RoomGiven& m) { Code(w, m.code); }
void Put(ByteWriter& w, const JoinRoom& m) {
  U64(w, m.cookie);
  Code(w, m.code);
}
void Put(ByteWriter& w, const Introduce& m) {
  w.U32(m.joiner);
  w.U32(m.ip);
  w.U16(m.port);
}
void Put(ByteWriter& w, const LobbyRefused& m) { w.U8(uint8_t(m.reason)); }
void Put(ByteWriter& w, const KeepAlive& m) { U64(w, m.cookie); }
void Put(ByteWriter& w, const MatchStarted& m) { U64(w, m.cookie); }
void Put(ByteWriter& w, const AskRelay& m) {
  U64(w, m.cookie);
  w.U32(m.joiner);
}
void Put(ByteWriter& w, const RelayOffer& m) {
  w.U32(m.joiner);
  w.U16(m.port);
  U64(w, m.token);
}
void Put(ByteWriter& w, const RelayHello& m) { U64(w, m.token); }
void Put(ByteWriter& w, const CloseLobby& m) { U64(w, m.cookie); }
void Put(ByteWriter& w, const Punch& m) { w.U32(m.joiner); }

bool Get(ByteReader& r, LobbyHello&, std::string& error) {
  std::string_view pad;
  // A short hello fails here; one over 64 bytes was already refused by DecodeLobby's size check.
  if (!r.Raw(kLobbyHelloBytes - kMagic.size() - 2, pad)) return error = "a lobby hello is 64 bytes", false;
  for (const char c : pad)
    if (c != 0) return error = "a lobby hello is padded with zeros", false;
  return true;
}
bool Get(ByteReader& r, LobbyCookie& m, std::string&) { return U64(r, m.cookie); }
bool Get(ByteReader& r, OpenRoom& m, std::string&) { return U64(r, m.cookie); }
bool Get(ByteReader& r, RoomGiven& m, std::string& error) {
  if (!Code(r, m.code)) return error = "not a room code", false;
  return true;
}
bool Get(ByteReader& r, JoinRoom& m, std::string& error) {
  if (!U64(r, m.cookie)) return false;
  if (!Code(r, m.code)) return error = "not a room code", false;
  return true;
}
bool Get(ByteReader& r, Introduce& m, std::string& error) {
  if (!r.U32(m.joiner) || !r.U32(m.ip) || !r.U16(m.port)) return false;
  // A zero address or port is nowhere to send to, so it is stopped here before LobbyLink could
  // punch towards it or connect to it.
  if (m.ip == 0 || m.port == 0) return error = "an introduction without an address", false;
  return true;
}
bool Get(ByteReader& r, LobbyRefused& m, std::string& error) {
  uint8_t reason = 0;
  if (!r.U8(reason)) return false;
  // Checked before the cast, so that code switching on the reason meets named values alone. A new
  // reason needs kLastLobbyRefusal raised, or it is refused here.
  if (reason < 1 || reason > kLastLobbyRefusal) return error = "an unknown refusal", false;
  m.reason = LobbyRefusal(reason);
  return true;
}
bool Get(ByteReader& r, KeepAlive& m, std::string&) { return U64(r, m.cookie); }
bool Get(ByteReader& r, MatchStarted& m, std::string&) { return U64(r, m.cookie); }
bool Get(ByteReader& r, AskRelay& m, std::string&) { return U64(r, m.cookie) && r.U32(m.joiner); }
bool Get(ByteReader& r, RelayOffer& m, std::string& error) {
  if (!r.U32(m.joiner) || !r.U16(m.port) || !U64(r, m.token)) return false;
  if (m.port == 0) return error = "a relay without a port", false;
  return true;
}
bool Get(ByteReader& r, RelayHello& m, std::string&) { return U64(r, m.token); }
bool Get(ByteReader& r, CloseLobby& m, std::string&) { return U64(r, m.cookie); }
bool Get(ByteReader& r, Punch& m, std::string&) { return r.U32(m.joiner); }

template <typename T>
std::optional<LobbyMessage> Read(ByteReader& r, std::string& error) {
  T m{};
  if (!Get(r, m, error)) {
    // Most Gets return false without a reason when the bytes run out; this gives them a common one
    // and keeps a more exact one.
    if (error.empty()) error = "a lobby datagram too short for its kind";
    return std::nullopt;
  }
  // Because extra bytes are refused, a field cannot be added to an existing kind without machines
  // that lack it rejecting the datagram.
  if (!r.AtEnd()) return error = "bytes after the end of a lobby datagram", std::nullopt;
  return m;
}

}  // namespace

// index() counts from 0 and the types from 1: LobbyHello at 0 gives 1, Punch at 13 gives 14. An
// alternative put in the middle would renumber those after it, so new ones go at the end.
LobbyType TypeOf(const LobbyMessage& message) {
  // The variant's order is the numbering's order, checked by the tests that
  // pin every number by name.
  return LobbyType(message.index() + 1);
}

std::string EncodeLobby(const LobbyMessage& message) {
  ByteWriter w;
  w.Raw(kMagic);
  w.U8(kLobbyVersion);
  w.U8(uint8_t(TypeOf(message)));
  // The overload is chosen at compile time, so an alternative without a Put does not build.
  std::visit([&](const auto& m) { Put(w, m); }, message);
  return w.Take();
}

// substr stops at the end of the text, so fewer than four bytes simply compare unequal.
bool LooksLikeLobby(std::string_view bytes) { return bytes.substr(0, kMagic.size()) == kMagic; }

std::optional<LobbyMessage> DecodeLobby(std::string_view bytes, std::string& error) {
  // Cleared first because Read takes an empty `error` to mean that Get gave no reason.
  error.clear();
  if (bytes.size() > kMaxLobbyBytes) return error = "a lobby datagram too long", std::nullopt;
  ByteReader r(bytes);
  std::string_view magic;
  uint8_t version = 0, type = 0;
  if (!r.Raw(kMagic.size(), magic) || magic != kMagic) return error = "not a lobby datagram", std::nullopt;
  if (!r.U8(version) || !r.U8(type)) return error = "a lobby datagram too short", std::nullopt;
  // Judged before the type, as another version may give the same type byte or fields a different
  // meaning.
  if (version != kLobbyVersion) return error = "another version of the lobby protocol", std::nullopt;
  // Any byte may be cast, since the enum's underlying type is fixed; one without a case falls out
  // to the last return. A new kind needs its case here as well as its Put and Get.
  switch (LobbyType(type)) {
    case LobbyType::Hello: return Read<LobbyHello>(r, error);
    case LobbyType::Cookie: return Read<LobbyCookie>(r, error);
    case LobbyType::OpenRoom: return Read<OpenRoom>(r, error);
    case LobbyType::Room: return Read<RoomGiven>(r, error);
    case LobbyType::JoinRoom: return Read<JoinRoom>(r, error);
    case LobbyType::Introduce: return Read<Introduce>(r, error);
    case LobbyType::Refused: return Read<LobbyRefused>(r, error);
    case LobbyType::KeepAlive: return Read<KeepAlive>(r, error);
    case LobbyType::MatchStarted: return Read<MatchStarted>(r, error);
    case LobbyType::AskRelay: return Read<AskRelay>(r, error);
    case LobbyType::Relay: return Read<RelayOffer>(r, error);
    case LobbyType::RelayHello: return Read<RelayHello>(r, error);
    case LobbyType::Close: return Read<CloseLobby>(r, error);
    case LobbyType::Punch: return Read<Punch>(r, error);
  }
  return error = "an unknown kind of lobby datagram", std::nullopt;
}

std::optional<RoomCode> ParseRoomCode(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // Line ends are trimmed at the back only, where a pasted line has them: " abcdef\n" gives
  // ABCDEF.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  // Measured after trimming, so a blank inside counts: "ABC DEF" has seven characters and gives
  // nothing.
  if (text.size() != kRoomCodeLetters) return std::nullopt;
  RoomCode code{};
  for (size_t i = 0; i < kRoomCodeLetters; ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (kRoomCodeAlphabet.find(c) == std::string_view::npos) return std::nullopt;
    code[i] = c;
  }
  return code;
}

// The array has no terminating zero, so the length is passed along.
std::string RoomCodeText(const RoomCode& code) { return std::string(code.data(), code.size()); }

// Unlike ParseRoomCode it skips what does not fit instead of refusing the whole: "ab-1l cd" with
// room for 6 gives ABCD, as L is not a code letter. No room gives an empty string.
std::string RoomCodeCharacters(std::string_view pasted, size_t room) {
  std::string out;
  for (char c : pasted) {
    if (out.size() >= room) break;
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (kRoomCodeAlphabet.find(c) != std::string_view::npos) out.push_back(c);
  }
  return out;
}

}  // namespace zmx::net
