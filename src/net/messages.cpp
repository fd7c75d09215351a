/*
 * Writes and reads the packets of network play. Encode puts the type byte first and lets the
 * matching Put overload append the fields; Decode takes the type byte off, finds the message type
 * that goes with it and has the matching Get overload fill a fresh message. A Put and its Get must
 * keep the same field order. Get checks ranges as it reads, so the session can use a decoded
 * sender's machine number as an array index. The first failure leaves its reason in the caller's
 * string and gives up the whole message.
 */
#include "net/messages.h"

#include "net/wire.h"

namespace zmx::net {

namespace {

constexpr std::string_view kMagic = "ZMXN";

// Cuts the text to 32 bytes, so the length fits its byte and stays within what Program accepts on
// the other side.
void PutProgram(ByteWriter& w, const std::string& program) {
  const std::string_view v = std::string_view(program).substr(0, kMaxProgramVersionBytes);
  w.U8(uint8_t(v.size()));
  w.Raw(v);
}
void Put(ByteWriter& w, const Hello& m) {
  w.Raw(kMagic);
  w.U16(m.version);
  w.U8(m.players);
  PutProgram(w, m.identity.program);
  w.U32(m.identity.archiveCrc);
  w.U32(m.identity.archiveBytes);
}
void Put(ByteWriter& w, const Welcome& m) {
  w.Raw(kMagic);
  w.U16(m.version);
  w.U8(m.machine);
}
void Put(ByteWriter& w, const Refused& m) {
  w.Raw(kMagic);
  w.U16(m.version);
  w.U8(uint8_t(m.reason));
  // The host's program version follows for this one reason; Get reads it under the same condition,
  // and for the other reasons nothing may follow.
  if (m.reason == RefuseReason::DifferentProgram) PutProgram(w, m.hostProgram);
}
void Put(ByteWriter& w, const LobbyState& m) {
  w.U8(uint8_t(m.machines.size()));
  for (const LobbyMachine& l : m.machines) {
    w.U8(l.machine);
    w.U8(l.players);
    w.U16(l.roundTripMs);
    w.U8(l.ready ? 1 : 0);
  }
  w.U8(m.inputDelay);
  w.U8(m.closed ? 1 : 0);
  w.U8(m.computers);
  w.U8(m.gameKind);
  w.U8(m.wins);
  w.U8(m.computerSkill);
}
void Put(ByteWriter& w, const Ready& m) { w.U8(m.ready ? 1 : 0); }
void Put(ByteWriter& w, const MatchSettings& m) {
  w.U8(m.gameKind);
  w.U8(uint8_t(m.seats.size()));
  for (const Seat& s : m.seats) {
    w.U8(s.machine);
    w.U8(s.skill);
  }
  w.U8(m.wins);
  w.U8(m.stage);
  w.U8(m.difficulty);
  w.U32(m.seed);
  w.U8(m.inputDelay);
}
void Put(ByteWriter& w, const StepControls& m) {
  w.U8(m.machine);
  w.U32(m.step);
  // The player count is written once for the whole run and taken from the first step. A later step
  // with fewer controls is filled up with 0 and one with more is cut, so that the receiver can
  // find where each step begins.
  const size_t players = m.steps.empty() ? 0 : m.steps.front().controls.size();
  w.U8(uint8_t(players));
  w.U8(uint8_t(m.steps.size()));
  for (const MachineStep& s : m.steps) {
    w.U8(uint8_t(s.pause));
    for (size_t i = 0; i < players; ++i) w.U8(i < s.controls.size() ? s.controls[i] : 0);
  }
}
void Put(ByteWriter& w, const Checksum& m) {
  w.U8(m.machine);
  w.U32(m.step);
  w.U32(m.value);
}
void Put(ByteWriter& w, const Received& m) {
  w.U8(m.machine);
  for (uint32_t v : m.upTo) w.U32(v);
}
void Put(ByteWriter& w, const Leave& m) {
  w.U8(m.machine);
  w.U32(m.step);
  w.U8(uint8_t(m.reason));
}
void Put(ByteWriter& w, const Players& m) { w.U8(m.more ? 1 : 0); }

// Reading: each returns false with `error` set.
struct Reader {
  ByteReader in;
  // A reference to the string given to Decode, so a reason set deep inside a Get reaches the
  // caller without being passed back.
  std::string& error;

  bool Fail(const std::string& why) {
    error = why;
    return false;
  }
  bool Byte(uint8_t& v, const char* what) { return in.U8(v) || Fail(std::string("cut short before ") + what); }
  // Both bounds are inclusive. The value is stored before it is checked, so after a failure the
  // field may hold the bad number; DecodeBody throws the message away then.
  bool Range(uint8_t& v, const char* what, int lo, int hi) {
    if (!Byte(v, what)) return false;
    if (v < lo || v > hi) return Fail(std::string(what) + " " + std::to_string(v) + " out of range");
    return true;
  }
  bool Flag(bool& v, const char* what) {
    uint8_t b = 0;
    if (!Range(b, what, 0, 1)) return false;
    v = b == 1;
    return true;
  }
  bool Word(uint32_t& v, const char* what) { return in.U32(v) || Fail(std::string("cut short before ") + what); }
  bool Version(uint16_t& v) {
    std::string_view magic;
    // Checked before the version is read: without the magic the next two bytes mean nothing.
    if (!in.Raw(kMagic.size(), magic) || magic != kMagic) return Fail("not a Zumbrix network message");
    return in.U16(v) || Fail("cut short before the version");
  }
  bool Machine(uint8_t& v) { return Range(v, "machine", 0, kMaxMachines - 1); }
  // A program version: up to 32 printable ASCII characters.
  bool Program(std::string& v) {
    uint8_t n = 0;
    std::string_view text;
    if (!Range(n, "program version length", 0, int(kMaxProgramVersionBytes))) return false;
    if (!in.Raw(n, text)) return Fail("cut short inside the program version");
    for (char c : text)
      if (c < 0x20 || c > 0x7E) return Fail("program version holds a byte that is not printable");
    v.assign(text);
    return true;
  }
};

bool Get(Reader& r, Hello& m) {
  if (!r.Version(m.version)) return false;
  // Success here is deliberate: the host needs the decoded version to answer with a refusal, where
  // a failed decode would just close the connection.
  if (m.version != kProtocolVersion) {
    m.players = 0;  // another version's hello: only its version is read
    return true;
  }
  return r.Range(m.players, "players", 1, kMaxPlaces) && r.Program(m.identity.program) &&
         r.Word(m.identity.archiveCrc, "the archive's CRC") && r.Word(m.identity.archiveBytes, "the archive's size");
}
bool Get(Reader& r, Welcome& m) {
  if (!r.Version(m.version)) return false;
  if (m.version != kProtocolVersion) return true;
  // Machine 0 is the host itself, so a welcome can hand out just 1..3.
  return r.Range(m.machine, "machine", 1, kMaxMachines - 1);
}
bool Get(Reader& r, Refused& m) {
  uint8_t reason = 0;
  if (!r.Version(m.version)) return false;
  if (m.version != kProtocolVersion) {
    // Whatever else it says, it is another version.
    m.reason = RefuseReason::DifferentVersion;
    return true;
  }
  if (!r.Range(reason, "refusal reason", 1, kLastRefuseReason)) return false;
  m.reason = RefuseReason(reason);
  return m.reason != RefuseReason::DifferentProgram || r.Program(m.hostProgram);
}
bool Get(Reader& r, LobbyState& m) {
  uint8_t count = 0;
  if (!r.Range(count, "machine count", 1, kMaxMachines)) return false;
  for (uint8_t i = 0; i < count; ++i) {
    LobbyMachine l;
    uint16_t rtt = 0;
    if (!r.Machine(l.machine) || !r.Range(l.players, "players", 1, kMaxPlaces)) return false;
    if (!r.in.U16(rtt)) return r.Fail("cut short before a round trip");
    l.roundTripMs = rtt;
    if (!r.Flag(l.ready, "ready")) return false;
    // Compared with the machines already taken in, at most three, so a plain search does. A
    // duplicate would count its players twice in the sum of places below.
    for (const LobbyMachine& other : m.machines)
      if (other.machine == l.machine) return r.Fail("machine " + std::to_string(l.machine) + " listed twice");
    m.machines.push_back(l);
  }
  if (!r.Range(m.inputDelay, "input delay", kMinInputDelay, kMaxInputDelay) || !r.Flag(m.closed, "closed") ||
      !r.Range(m.computers, "computer players", 0, kMaxPlaces - 1) || !r.Range(m.gameKind, "game kind", 1, 2) ||
      !r.Range(m.wins, "wins", 1, 5) || !r.Range(m.computerSkill, "computer skill", 1, 3))
    return false;
  // People and computers share the four places: machines with 2 and 1 players and 1 computer make
  // 4 and pass, with 2 computers they make 5 and fail.
  int places = m.computers;
  for (const LobbyMachine& l : m.machines) places += l.players;
  if (places > kMaxPlaces) return r.Fail("more than " + std::to_string(kMaxPlaces) + " places");
  return true;
}
bool Get(Reader& r, Ready& m) { return r.Flag(m.ready, "ready"); }
bool Get(Reader& r, MatchSettings& m) {
  uint8_t places = 0;
  if (!r.Range(m.gameKind, "game kind", 1, 2) || !r.Range(places, "places", 1, kMaxPlaces)) return false;
  for (uint8_t i = 0; i < places; ++i) {
    Seat s;
    if (!r.Byte(s.machine, "seat") || !r.Byte(s.skill, "skill")) return false;
    // A seat is either the computer mark 255 with a skill of 1..3, or a machine 0..3 with skill 0.
    // Any other pair is refused, so a person's seat cannot carry a skill.
    if (s.machine == kComputerSeat) {
      if (s.skill < 1 || s.skill > 3) return r.Fail("computer skill " + std::to_string(s.skill) + " out of range");
    } else if (s.machine >= kMaxMachines || s.skill != 0) {
      return r.Fail("seat " + std::to_string(i + 1) + " names no machine");
    }
    m.seats.push_back(s);
  }
  if (m.gameKind == kBattleMatch && places < 2) return r.Fail("a battle needs two places");
  return r.Range(m.wins, "wins", 1, 5) && r.Range(m.stage, "stage", 1, 64) &&
         r.Range(m.difficulty, "difficulty", 1, 3) && r.Word(m.seed, "seed") &&
         r.Range(m.inputDelay, "input delay", kMinInputDelay, kMaxInputDelay);
}
bool Get(Reader& r, StepControls& m) {
  uint8_t players = 0, count = 0;
  if (!r.Machine(m.machine) || !r.Word(m.step, "step") || !r.Range(players, "players", 1, kMaxPlaces) ||
      !r.Range(count, "step count", 1, kMaxStepsPerMessage))
    return false;
  // Summed in 64 bits because the 32-bit sum would wrap. Step 4294967295 with a count of 1 gives
  // exactly 2^32 and passes, since that step is the last number there is; a count of 2 is refused.
  if (uint64_t(m.step) + count > uint64_t(UINT32_MAX) + 1) return r.Fail("steps beyond the last step number");
  m.steps.resize(count);
  for (MachineStep& s : m.steps) {
    uint8_t pause = 0;
    if (!r.Range(pause, "pause request", 0, 2)) return false;
    s.pause = PauseRequest(pause);
    // The count in the head sizes each step, which gives the whole run the same number of players.
    s.controls.resize(players);
    for (uint8_t& c : s.controls) {
      if (!r.Byte(c, "a control state")) return false;
      if (c & ~kControlBits) return r.Fail("control state with unknown bits");
    }
  }
  return true;
}
bool Get(Reader& r, Checksum& m) {
  if (!r.Machine(m.machine) || !r.Word(m.step, "step") || !r.Word(m.value, "checksum")) return false;
  // Step 0 has to be refused by name, as 0 % 64 is 0 too. 64 and 128 pass, 100 does not.
  if (m.step == 0 || m.step % kChecksumEvery != 0) return r.Fail("checksum at step " + std::to_string(m.step));
  return true;
}
bool Get(Reader& r, Received& m) {
  if (!r.Machine(m.machine)) return false;
  // One number for each of the four machines, whether or not it plays, so the message has a fixed
  // length.
  for (uint32_t& v : m.upTo)
    if (!r.Word(v, "a step received")) return false;
  return true;
}
bool Get(Reader& r, Leave& m) {
  uint8_t reason = 0;
  if (!r.Machine(m.machine) || !r.Word(m.step, "step") || !r.Range(reason, "leave reason", 0, kLastLeaveReason)) return false;
  m.reason = LeaveReason(reason);
  return true;
}
bool Get(Reader& r, Players& m) { return r.Flag(m.more, "player change"); }

template <class M>
std::optional<Message> DecodeBody(Reader& r) {
  // Starts from the defaults of M, which stay in the fields that Get leaves unread, as in the
  // hello of another version.
  M m;
  if (!Get(r, m)) return std::nullopt;
  // Another version's hello or answer may go on in a layout of its own.
  if constexpr (requires { m.version; }) {
    if (m.version != kProtocolVersion) return Message(m);
  }
  if (!r.in.AtEnd()) {
    r.error = "bytes after the end of the message";
    return std::nullopt;
  }
  return Message(m);
}

// The message a type byte stands for, or nothing.
template <size_t I = 0>
std::optional<Message> DecodeOfType(uint8_t type, Reader& r) {
  // Tries the alternatives of Message one after the other at compile time. The byte is compared
  // with TypeOf of a default message and not with the index I, so reordering the variant does not
  // change what a byte means. The recursion ends past the last alternative, where the type is
  // unknown.
  if constexpr (I < std::variant_size_v<Message>) {
    using M = std::variant_alternative_t<I, Message>;
    if (uint8_t(TypeOf(M{})) == type) return DecodeBody<M>(r);
    return DecodeOfType<I + 1>(type, r);
  } else {
    r.error = "unknown message type " + std::to_string(type);
    return std::nullopt;
  }
}

}  // namespace

MessageType TypeOf(const Message& message) {
  // Inside the lambda m has its concrete type, so the call picks the constexpr overload for that
  // type and does not come back to this function.
  return std::visit([](const auto& m) { return TypeOf(m); }, message);
}

std::string Encode(const Message& message) {
  ByteWriter w;
  w.U8(uint8_t(TypeOf(message)));
  std::visit([&](const auto& m) { Put(w, m); }, message);
  return w.Take();
}

std::optional<Message> Decode(std::string_view bytes, std::string& error) {
  // Refused by size before any field is looked at; exactly 1024 bytes still pass.
  if (bytes.size() > kMaxMessageBytes) {
    error = "a message of " + std::to_string(bytes.size()) + " bytes";
    return std::nullopt;
  }
  ByteReader in(bytes);
  uint8_t type = 0;
  if (!in.U8(type)) {
    error = "empty message";
    return std::nullopt;
  }
  // The type byte is left off, so the Get overloads start at the first field.
  Reader r{ByteReader(bytes.substr(1)), error};
  return DecodeOfType(type, r);
}

// Places count from 1 while the seats are indexed from 0. With seats of machines 0, 0, 2 and 255,
// machine 2 gets {3} and machine 0 gets {1, 2}. A machine without a seat gets an empty list.
std::vector<int> PlacesOf(const MatchSettings& settings, uint8_t machine) {
  std::vector<int> places;
  for (size_t i = 0; i < settings.seats.size(); ++i)
    if (settings.seats[i].machine == machine) places.push_back(int(i + 1));
  return places;
}

}  // namespace zmx::net
