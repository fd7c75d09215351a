// The network messages: every kind survives encoding, and the decoder
// refuses what is cut short, too long, out of range or of another version.
#include <gtest/gtest.h>

#include <set>

#include "net/address.h"
#include "net/match_record.h"
#include "net/messages.h"
#include "net/session.h"

namespace zmx::net {
namespace {

// A battle with two people on machines 0 and 1 and a computer of skill 3. Wins of 5 are the most
// the decoder takes, as six are refused below, and the seed fills all four bytes, its top bit
// included.
MatchSettings SampleSettings() {
  MatchSettings s;
  s.gameKind = 2;
  s.seats = {{0, 0}, {1, 0}, {kComputerSeat, 3}};
  s.wins = 5;
  s.stage = 16;
  s.difficulty = 3;
  s.seed = 0xDEADBEEF;
  s.inputDelay = 8;
  return s;
}

TEST(NetMessages, EveryKindComesBackAsItWent) {
  LobbyState lobby;
  lobby.machines = {{0, 2, 0, true}, {3, 1, 65535, false}};
  lobby.inputDelay = 5;
  lobby.closed = true;
  lobby.computers = 1;
  lobby.gameKind = kStoryMatch;
  lobby.wins = 5;
  lobby.computerSkill = 3;
  // Several rows sit on a limit: the highest step number, a full run of kMaxStepsPerMessage steps,
  // and a round trip of 65535 ms in the lobby.
  const std::vector<Message> messages = {
      Hello{kProtocolVersion, 4, {"1.0.0.1", 0x89ABCDEF, 123456}},
      Welcome{kProtocolVersion, 3},
      Refused{kProtocolVersion, RefuseReason::LobbyClosed, ""},
      Refused{kProtocolVersion, RefuseReason::DifferentProgram, "2.3.4.5"},
      lobby,                               Ready{true},
      SampleSettings(),
      StepControls{2, 0xFFFFFFFF, {{{0x3F, 0, 0x15}, PauseRequest::GoOn}}},
      StepControls{1, 70, std::vector<MachineStep>(kMaxStepsPerMessage, {{0x21}, PauseRequest::Pause})},
      Checksum{1, 128, 0x12345678},        Received{3, {0, 9, 0xFFFFFFFF, 77}},
      Leave{2, 900, LeaveReason::Silent},  Players{true},
      Players{false}};
  for (const Message& m : messages) {
    std::string error;
    const auto back = Decode(Encode(m), error);
    ASSERT_TRUE(back) << "type " << int(TypeOf(m)) << ": " << error;
    // Comparing the encoded bytes covers each kind with one line and needs no equality operator on
    // the message types.
    EXPECT_EQ(Encode(*back), Encode(m)) << "type " << int(TypeOf(m));
  }
}

// Machines of one protocol version read each other's type bytes: a number
// that moves (say, because a message was inserted before it in Message)
// would make an older machine misread everything after it.
TEST(NetMessages, TypeBytesArePinnedByName) {
  struct Case {
    const char* name;
    Message message;
    uint8_t type;
  };
  // Some rows are filled in because an empty one would not decode: a lobby needs a machine, a run
  // of controls needs a step, and a checksum needs a step number such as 64 that is a checkpoint.
  const Case cases[] = {
      {"Hello", Hello{}, 1},         {"Welcome", Welcome{}, 2},
      {"Refused", Refused{}, 3},     {"LobbyState", LobbyState{{{0, 1, 0, false}}}, 4},
      {"Ready", Ready{}, 5},         {"MatchSettings", SampleSettings(), 6},
      {"StepControls", StepControls{1, 0, {{{0}, PauseRequest::None}}}, 7},
      {"Checksum", Checksum{0, 64, 0}, 8},
      {"Received", Received{}, 9},   {"Leave", Leave{}, 10},
      {"Players", Players{}, 11},
  };
  // Holds variant indices, not type bytes. A set ignores repeats, so its size equals the number of
  // kinds only when each kind has a row.
  std::set<size_t> kinds;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kinds.insert(c.message.index());
    const std::string bytes = Encode(c.message);
    ASSERT_FALSE(bytes.empty());
    // The type is the first byte of a packet and is what the decoder chooses the message by.
    EXPECT_EQ(uint8_t(bytes[0]), c.type);
    std::string error;
    const auto back = Decode(bytes, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->index(), c.message.index());
  }
  // Every kind of message is in the table: a new one needs its number here.
  EXPECT_EQ(kinds.size(), std::variant_size_v<Message>);
}

// The transport takes no packet longer than kMaxMessageBytes: the longest
// message fits, and anything longer is refused before it is read.
TEST(NetMessages, TheLongestMessageFitsAndALongerPacketIsRefused) {
  // Four players and a full run make the longest form: eight bytes of head, then five for each
  // step, one for the pause request and one for each player's controls.
  const StepControls longest{3, 1000, std::vector<MachineStep>(kMaxStepsPerMessage, {{1, 2, 4, 8}, PauseRequest::GoOn})};
  EXPECT_LE(Encode(longest).size(), kMaxMessageBytes);
  std::string error;
  // A valid two-byte Ready with kMaxMessageBytes zeros behind it, so the packet is two bytes over
  // the limit.
  EXPECT_FALSE(Decode(Encode(Ready{true}) + std::string(kMaxMessageBytes, '\0'), error));
  EXPECT_NE(error.find("bytes"), std::string::npos) << error;
}

TEST(NetMessages, ACutOrLengthenedMessageIsRefused) {
  const std::string whole = Encode(SampleSettings());
  std::string error;
  // Each shorter length is tried, the empty one included, so no field of the settings can be
  // missing without notice.
  for (size_t n = 0; n < whole.size(); ++n) EXPECT_FALSE(Decode(whole.substr(0, n), error)) << "cut to " << n;
  EXPECT_FALSE(Decode(whole + '\0', error));
  EXPECT_EQ(error, "bytes after the end of the message");
}

// Packets are written byte by byte here because they hold values a sender should not produce. A
// refusal must also come with a text, so that the cause can be shown.
TEST(NetMessages, FieldsOutOfRangeAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Takes ints because values such as 255 and 0xFF would be a narrowing error in a list of signed
  // char. Pushing bytes singly also keeps the zeros, at which a C string would end.
  auto bytes = [](std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(char(v));
    return s;
  };
  // Numbers are sent low byte first. A lobby is type, machine count, then id, players, two bytes
  // of round trip and ready for each machine, then delay, closed, computers, kind, wins and skill;
  // three players and two computers thus make five places. Settings are type, kind, seat count,
  // machine and skill for each seat, wins, stage, difficulty, four bytes of seed and delay. A run
  // of two steps from 0xFFFFFFFF would pass the last step number, though a single step there is
  // accepted.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"unknown type", bytes({12})},
      {"type zero", bytes({0})},
      {"hello without magic", bytes({1, 'Z', 'M', 'X', 'X', kProtocolVersion, 0, 1})},
      {"hello with five players", bytes({1, 'Z', 'M', 'X', 'N', kProtocolVersion, 0, 5})},
      {"hello without its archive", bytes({1, 'Z', 'M', 'X', 'N', kProtocolVersion, 0, 1, 1, '1', 0, 0, 0, 0})},
      {"hello of a 33-byte program version", bytes({1, 'Z', 'M', 'X', 'N', kProtocolVersion, 0, 1, 33})},
      {"hello of a program version with a control byte",
       bytes({1, 'Z', 'M', 'X', 'N', kProtocolVersion, 0, 1, 2, '1', '\n', 0, 0, 0, 0, 0, 0, 0, 0})},
      {"refusal for reason 7", bytes({3, 'Z', 'M', 'X', 'N', kProtocolVersion, 0, 7})},
      {"another program's refusal without its version", bytes({3, 'Z', 'M', 'X', 'N', kProtocolVersion, 0, 5})},
      {"welcome naming the host", bytes({2, 'Z', 'M', 'X', 'N', kProtocolVersion, 0, 0})},
      {"refusal for no reason", bytes({3, 'Z', 'M', 'X', 'N', kProtocolVersion, 0, 0})},
      {"lobby of five machines", bytes({4, 5})},
      {"lobby of no machines", bytes({4, 0, 2, 0})},
      {"lobby machine 4", bytes({4, 1, 4, 1, 0, 0, 1, 2, 0})},
      {"lobby machine twice", bytes({4, 2, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 2, 0})},
      {"lobby input delay 9", bytes({4, 1, 0, 1, 0, 0, 1, 9, 0, 0})},
      {"lobby of four computer players", bytes({4, 1, 0, 1, 0, 0, 1, 2, 0, 4})},
      {"lobby of five places", bytes({4, 1, 0, 3, 0, 0, 1, 2, 0, 2, 2, 3, 2})},
      {"lobby of game kind 3", bytes({4, 1, 0, 1, 0, 0, 1, 2, 0, 0, 3, 3, 2})},
      {"lobby of six wins", bytes({4, 1, 0, 1, 0, 0, 1, 2, 0, 0, 2, 6, 2})},
      {"lobby computer skill 0", bytes({4, 1, 0, 1, 0, 0, 1, 2, 0, 0, 2, 3, 0})},
      {"lobby without what is played", bytes({4, 1, 0, 1, 0, 0, 1, 2, 0, 0})},
      {"ready 2", bytes({5, 2})},
      {"story kind 3", bytes({6, 3, 1, 0, 0, 3, 1, 2, 0, 0, 0, 0, 2})},
      {"battle of one place", bytes({6, 2, 1, 0, 0, 3, 1, 2, 0, 0, 0, 0, 2})},
      {"seat of machine 4", bytes({6, 2, 2, 0, 0, 4, 0, 3, 1, 2, 0, 0, 0, 0, 2})},
      {"person with a skill", bytes({6, 2, 2, 0, 0, 1, 2, 3, 1, 2, 0, 0, 0, 0, 2})},
      {"computer of skill 4", bytes({6, 2, 2, 0, 0, 255, 4, 3, 1, 2, 0, 0, 0, 0, 2})},
      {"six wins", bytes({6, 2, 2, 0, 0, 1, 0, 6, 1, 2, 0, 0, 0, 0, 2})},
      {"stage 65", bytes({6, 1, 1, 0, 0, 3, 65, 2, 0, 0, 0, 0, 2})},
      {"steps of machine 4", bytes({7, 4, 0, 0, 0, 0, 1, 1, 0, 0})},
      {"steps of no players", bytes({7, 1, 0, 0, 0, 0, 0, 1, 0})},
      {"steps with fewer states than players", bytes({7, 1, 0, 0, 0, 0, 2, 1, 0, 0})},
      {"control with bit 6", bytes({7, 1, 0, 0, 0, 0, 1, 1, 0, 0x40})},
      {"a run of no steps", bytes({7, 1, 0, 0, 0, 0, 1, 0})},
      {"a run of 33 steps", bytes({7, 1, 0, 0, 0, 0, 1, 33})},
      {"fewer steps than counted", bytes({7, 1, 0, 0, 0, 0, 1, 2, 0, 1})},
      {"pause request 3", bytes({7, 1, 0, 0, 0, 0, 1, 1, 3, 1})},
      {"a run past the last step number", bytes({7, 1, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 0, 1, 0, 1})},
      {"received from machine 4", bytes({9, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"received cut short", bytes({9, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"checksum at step 0", bytes({8, 1, 0, 0, 0, 0, 1, 2, 3, 4})},
      {"checksum at step 65", bytes({8, 1, 65, 0, 0, 0, 1, 2, 3, 4})},
      {"leave for reason 7", bytes({10, 1, 0, 0, 0, 0, 7})},
      {"player change 2", bytes({11, 2})},
      {"player change cut short", bytes({11})},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Decode(c.bytes, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// The version is read before the rest, and another version ends the reading there. The 9 in the
// place of the player count is therefore not refused, and the receiver can still answer with the
// version as the reason. The number 7 serves only while it differs from kProtocolVersion.
TEST(NetMessages, AnotherVersionsHelloAndRefusalStillReadAsSuch) {
  // Version 7 with fields this version does not know after it.
  const std::string hello = {1, 'Z', 'M', 'X', 'N', 7, 0, 9, 9, 9, 9};
  std::string error;
  const auto m = Decode(hello, error);
  ASSERT_TRUE(m) << error;
  ASSERT_TRUE(std::holds_alternative<Hello>(*m));
  EXPECT_EQ(std::get<Hello>(*m).version, 7);
  // This refusal stops after its version and carries no reason byte, so the decoder fills in
  // DifferentVersion itself.
  const auto r = Decode(std::string{3, 'Z', 'M', 'X', 'N', 7, 0}, error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(std::get<Refused>(*r).reason, RefuseReason::DifferentVersion);
}

// Two steps is the least, even at 0 ms, and eight the most: 200 ms and 100000 ms both give 8. That
// agrees with the lobby, where a delay of 9 is refused.
TEST(NetMessages, InputDelayFollowsTheRoundTrip) {
  const std::pair<uint32_t, int> cases[] = {{0, 2}, {1, 2}, {17, 3}, {50, 4}, {100, 7}, {200, 8}, {100000, 8}};
  for (auto [rtt, delay] : cases) EXPECT_EQ(ChooseInputDelay(rtt), delay) << rtt << " ms";
}

// Places are seat positions counted from 1, so machine 1 in the first and third seats has places 1
// and 3. The computer's seat belongs to no machine, and a machine without a seat gets an empty
// list.
TEST(NetMessages, PlacesOfAMachineInSeatOrder) {
  MatchSettings s = SampleSettings();
  s.seats = {{1, 0}, {0, 0}, {1, 0}, {kComputerSeat, 2}};
  EXPECT_EQ(PlacesOf(s, 1), (std::vector<int>{1, 3}));
  EXPECT_EQ(PlacesOf(s, 0), (std::vector<int>{2}));
  EXPECT_TRUE(PlacesOf(s, 2).empty());
}

TEST(NetMessages, AMatchRecordComesBackAndACutOneIsRefused) {
  MatchRecord record;
  record.settings = SampleSettings();
  record.divergedAt = 128;
  // Steps 0 to 129 pass two checkpoints, 64 and 128, which is why two checksums fit this record.
  for (uint32_t i = 0; i < 130; ++i) {
    StepInput s;
    s.step = i;
    s.paused = i % 50 == 7;
    // Multiplying by the place gives the four places different controls, so swapped columns would
    // show.
    for (int p = 1; p <= 4; ++p) s.controls[size_t(p)] = uint8_t((i * p) & kControlBits);
    if (i == 90) s.placesLeaving = {2};
    if (i == 91) s.placesLeaving = {1, 4};
    record.steps.push_back(s);
  }
  record.checksums = {0x12345678, 0x9ABCDEF0};
  const std::string bytes = EncodeMatchRecord(record);
  std::string error;
  const auto back = DecodeMatchRecord(bytes, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->divergedAt, 128u);
  EXPECT_EQ(back->checksums, record.checksums);
  EXPECT_EQ(Encode(back->settings), Encode(record.settings));
  ASSERT_EQ(back->steps.size(), record.steps.size());
  for (size_t i = 0; i < record.steps.size(); ++i) {
    EXPECT_EQ(back->steps[i].controls, record.steps[i].controls);
    EXPECT_EQ(back->steps[i].paused, record.steps[i].paused);
    EXPECT_EQ(back->steps[i].placesLeaving, record.steps[i].placesLeaving);
  }
  // The cuts fall before the magic, right after its eight bytes, four bytes into the settings (the
  // head takes 16), and one byte short of the end.
  for (size_t n : {size_t(0), size_t(8), size_t(20), bytes.size() - 1})
    EXPECT_FALSE(DecodeMatchRecord(bytes.substr(0, n), error)) << "cut to " << n;
  std::string badBits = bytes;
  // Counted back from the last byte: 2 * 4 for the two checksums and 4 for their count. 0x40 is
  // the first bit above the six that controls may use.
  badBits[bytes.size() - 1 - 4 - 2 * 4] = char(0x40);  // place 4 of the last step, before the checksums
  EXPECT_FALSE(DecodeMatchRecord(badBits, error));
  EXPECT_FALSE(DecodeMatchRecord(bytes + "x", error));
}

// A record of one step with the sample settings: version `version`, the
// flags byte `flags`, and (from version 2) `checksums` checksums.
std::string OneStepRecord(uint16_t version, uint32_t divergedAt, uint8_t flags, uint32_t checksums = 0) {
  // The settings go in as a whole encoded message, type byte included, with their length in front.
  const std::string settings = Encode(SampleSettings());
  std::string b = "ZMXNETRC";
  // Writes the low byte first, so put(128, 4) gives 128, 0, 0, 0.
  auto put = [&b](uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += char((v >> (8 * i)) & 0xFF);
  };
  put(version, 2);
  put(divergedAt, 4);
  put(settings.size(), 2);
  b += settings;
  // The step count, followed by the single step: its flags, place 1's controls of 0x0F, and zeros
  // for places 2 to 4.
  put(1, 4);
  put(flags, 1);
  put(0x0F, 1);
  put(0, 3);
  // A version 1 record ends with its steps; from version 2 on the checksum count is there even
  // when it is 0.
  if (version >= 2) {
    put(checksums, 4);
    for (uint32_t i = 0; i < checksums; ++i) put(0xC0FFEE, 4);
  }
  return b;
}

TEST(NetMessages, MatchRecordHeadsAndFlags) {
  struct Case {
    std::string bytes;
    const char* error;  // "" when it decodes
    bool paused;
    std::vector<int> leaving;
  };
  // Bit 0 of the flags is the pause and bit p means that place p leaves, so 0b10101 is a pause
  // with places 2 and 4 leaving, and bit 5 would be a fifth place. The step of divergence must be
  // a multiple of 64 above 0, but it may lie past the end, as 128 does here with one step. One
  // step reaches no checkpoint, so even one checksum is too many.
  const Case cases[] = {
      // Version 1 had a pause byte where the flags are now.
      {OneStepRecord(1, 64, 1), "", true, {}},
      {OneStepRecord(1, 64, 2), "unknown flags", false, {}},
      {OneStepRecord(2, 128, 0b10101), "", true, {2, 4}},
      {OneStepRecord(2, 64, 0b100000), "unknown flags", false, {}},
      {OneStepRecord(0, 64, 0), "version 0 is not known", false, {}},
      {OneStepRecord(3, 64, 0), "version 3 is not known", false, {}},
      {OneStepRecord(2, 64, 0, 1), "more checksums than checkpoints", false, {}},
      {OneStepRecord(2, 64, 0).substr(0, OneStepRecord(2, 64, 0).size() - 1), "before its checksums", false, {}},
      {OneStepRecord(2, 0, 0), "no checkpoint", false, {}},
      {OneStepRecord(2, 100, 0), "no checkpoint", false, {}},
      {"ZMXREPLY" + OneStepRecord(2, 64, 0).substr(8), "not a match record", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::string error;
    const auto record = DecodeMatchRecord(c.bytes, error);
    // An empty expected text marks a row that must decode; the others stop after their error is
    // checked, since there is no record to look into.
    if (*c.error) {
      EXPECT_FALSE(record);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(record) << error;
    ASSERT_EQ(record->steps.size(), 1u);
    EXPECT_EQ(record->steps[0].paused, c.paused);
    EXPECT_EQ(record->steps[0].placesLeaving, c.leaving);
    // Index 1 is place 1; the controls array is indexed by place number, from 1.
    EXPECT_EQ(record->steps[0].controls[1], 0x0F);
  }
}

TEST(NetAddress, TypedAddressesWithAndWithoutPort) {
  struct Case {
    const char* text;
    const char* host;
    uint16_t port;
    bool ipv6;
  };
  // Blanks around the text are dropped, and a missing port takes the default. A bare "::1" is read
  // as an IPv6 host without a port, so an IPv6 address needs brackets to carry one. A zone such as
  // %eth0 stays part of the host.
  const Case good[] = {
      {"127.0.0.1", "127.0.0.1", kDefaultPort, false}, {" example.org:3000 ", "example.org", 3000, false},
      {"[::1]:65535", "::1", 65535, true},             {"[fe80::1%eth0]", "fe80::1%eth0", kDefaultPort, true},
      {"::1", "::1", kDefaultPort, true},               {"my-box_2:1", "my-box_2", 1, false},
  };
  for (const Case& c : good) {
    std::string error;
    const auto a = ParseHostAddress(c.text, kDefaultPort, error);
    ASSERT_TRUE(a) << c.text << ": " << error;
    EXPECT_EQ(a->host, c.host);
    EXPECT_EQ(a->port, c.port) << c.text;
    EXPECT_EQ(a->ipv6, c.ipv6) << c.text;
  }
  // Ports must be whole numbers from 1 to 65535, so 0, 65536 and 12a fail. A bracket must be
  // closed and may not be followed by stray text, and a host of 300 letters is too long.
  const std::string bad[] = {"",         "   ",  ":3000", "host:", "host:0",  "host:65536",
                             "host:12a", "[::1", "[::1]x", "a b",   "host;rm", std::string(300, 'a')};
  for (const std::string& text : bad) {
    std::string error;
    EXPECT_FALSE(ParseHostAddress(text, kDefaultPort, error)) << text;
    // The text must be there for each bad address, since it is all the caller has to explain the
    // refusal.
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
}  // namespace zmx::net
