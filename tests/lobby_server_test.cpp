// The lobby's datagrams and its rules (rooms, codes, introductions, relays
// and limits), without sockets.
#include <gtest/gtest.h>

#include <set>

#include "net/lobby_messages.h"
#include "net/lobby_server.h"

namespace zmx::net {
namespace {

// The numbers are part of the wire format, so reordering the message types must fail here. A new
// type needs a row of its own.
TEST(LobbyMessages, TypeNumbersArePinnedByName) {
  const std::pair<LobbyMessage, int> table[] = {
      {LobbyHello{}, 1},    {LobbyCookie{}, 2},  {OpenRoom{}, 3},    {RoomGiven{}, 4},     {JoinRoom{}, 5},
      {Introduce{}, 6},     {LobbyRefused{}, 7}, {KeepAlive{}, 8},   {MatchStarted{}, 9},  {AskRelay{}, 10},
      {RelayOffer{}, 11},   {RelayHello{}, 12},  {CloseLobby{}, 13}, {Punch{}, 14}};
  for (const auto& [m, number] : table) EXPECT_EQ(int(TypeOf(m)), number);
  EXPECT_EQ(int(LobbyType::Punch), 14);
}

TEST(LobbyMessages, EveryKindReadsBackAsWritten) {
  const RoomCode code = *ParseRoomCode("QWERTY");
  // The fields hold values that differ from each other and, in the cookie, from byte to byte, so
  // that a field read from the wrong place shows up.
  const LobbyMessage table[] = {LobbyHello{},
                                LobbyCookie{0x0102030405060708ULL},
                                OpenRoom{42},
                                RoomGiven{code},
                                JoinRoom{7, code},
                                Introduce{3, 0x7F000001, 24680},
                                LobbyRefused{LobbyRefusal::TooManyGuesses},
                                KeepAlive{9},
                                MatchStarted{10},
                                AskRelay{11, 2},
                                RelayOffer{2, 30000, 0xFFFFFFFFFFFFFFFFULL},
                                RelayHello{5},
                                CloseLobby{6},
                                Punch{1}};
  for (const LobbyMessage& m : table) {
    const std::string bytes = EncodeLobby(m);
    EXPECT_TRUE(LooksLikeLobby(bytes));
    EXPECT_LE(bytes.size(), kMaxLobbyBytes);
    std::string error;
    const auto back = DecodeLobby(bytes, error);
    ASSERT_TRUE(back) << error;
    // Comparing the encoded bytes covers every field that is written, without needing an equality
    // for each message type.
    EXPECT_EQ(EncodeLobby(*back), bytes);
    // Every shorter piece and one byte more are refused.
    for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(DecodeLobby(bytes.substr(0, n), error)) << n;
    EXPECT_FALSE(DecodeLobby(bytes + '\0', error));
  }
  // A hello has a fixed size. The cookie sent back must fit in it, as the test of unproven
  // addresses below checks.
  EXPECT_EQ(EncodeLobby(LobbyHello{}).size(), kLobbyHelloBytes);
}

TEST(LobbyMessages, BadFieldsAreRefusedWithAReason) {
  std::string error;
  std::string bytes = EncodeLobby(LobbyRefused{LobbyRefusal::NoSuchRoom});
  // The reason is the last byte of a refusal, and 9 stands for none of the known ones.
  bytes.back() = 9;
  EXPECT_FALSE(DecodeLobby(bytes, error));
  EXPECT_EQ(error, "an unknown refusal");
  bytes = EncodeLobby(JoinRoom{1, *ParseRoomCode("ABCDEF")});
  bytes.back() = 'I';  // not a code letter
  EXPECT_FALSE(DecodeLobby(bytes, error));
  bytes.back() = 'f';  // code letters travel as capitals
  EXPECT_FALSE(DecodeLobby(bytes, error));
  bytes = EncodeLobby(LobbyHello{});
  // This byte lies well past the type, in a message that carries no fields here. A hello is still
  // refused when it is not exactly as written.
  bytes[20] = 1;
  EXPECT_FALSE(DecodeLobby(bytes, error));
  bytes = EncodeLobby(KeepAlive{1});
  bytes[4] = 2;  // another version
  EXPECT_FALSE(DecodeLobby(bytes, error));
  EXPECT_EQ(error, "another version of the lobby protocol");
  bytes = EncodeLobby(KeepAlive{1});
  // Byte 5 is the type, after the four letters and the version. 15 is one past Punch, the highest
  // type in the table above.
  bytes[5] = 15;
  EXPECT_FALSE(DecodeLobby(bytes, error));
  EXPECT_FALSE(DecodeLobby(std::string(2000, 'Z'), error));
}

// Blanks around a code are dropped, but one inside it is not: "AB CDE" is refused. So are I, L, O
// and 0, in either case, and any length other than six.
TEST(LobbyMessages, RoomCodesAreTypedInEitherCase) {
  const struct {
    const char* text;
    const char* code;  // nullptr: refused
  } table[] = {{"ABCDEF", "ABCDEF"}, {"abcdef", "ABCDEF"}, {" xyzPqr\n", "XYZPQR"}, {"ABCDE", nullptr},
               {"ABCDEFG", nullptr}, {"ABCDEI", nullptr},   {"ABCLEF", nullptr},     {"ABC0EF", nullptr},
               {"ABCoEF", nullptr},  {"", nullptr},         {"AB CDE", nullptr}};
  for (const auto& c : table) {
    const auto code = ParseRoomCode(c.text);
    if (!c.code) {
      EXPECT_FALSE(code) << c.text;
    } else {
      ASSERT_TRUE(code) << c.text;
      EXPECT_EQ(RoomCodeText(*code), c.code);
    }
  }
  // Unlike ParseRoomCode, this skips what does not fit and keeps the rest, up to the given count.
  // Here the hyphen and the blank go, and the sixth letter, f, ends it before "1gh" matters.
  EXPECT_EQ(RoomCodeCharacters("ab-cd ef1gh", 6), "ABCDEF");
  EXPECT_EQ(RoomCodeCharacters("lio", 6), "");
}

// A lobby with relay sockets numbered from 1 and ports from 40000.
struct LobbyFixture : ::testing::Test {
  // Given to the server in Start, so a test that changes a limit calls Start again afterwards.
  LobbyLimits limits;
  // The relay sockets now open: the server's request adds a number and its release takes it out,
  // which lets a test see that a socket was given back.
  std::set<int> open;
  int nextSocket = 1;
  std::unique_ptr<LobbyServer> lobby;
  uint32_t now = 1000;
  std::vector<LobbyDatagram> out;

  // Replaces the server with a fresh one that has no rooms or sessions. Socket numbers go on from
  // where they were.
  void Start() {
    lobby = std::make_unique<LobbyServer>(limits, 7, LobbyServer::RelaySockets{
                                                         [this]() -> std::optional<std::pair<int, uint16_t>> {
                                                           const int id = nextSocket++;
                                                           open.insert(id);
                                                           return std::pair{id, uint16_t(40000 + id)};
                                                         },
                                                         [this](int id) { open.erase(id); }});
  }
  void SetUp() override { Start(); }
  std::vector<LobbyDatagram> Send(const Endpoint& from, const LobbyMessage& m, int socket = 0) {
    return SendBytes(from, EncodeLobby(m), socket);
  }
  // Clears the list first and returns a copy, so each result holds the answers to one datagram
  // only and stays valid after later calls.
  std::vector<LobbyDatagram> SendBytes(const Endpoint& from, const std::string& bytes, int socket = 0) {
    out.clear();
    lobby->Receive(socket, from, bytes, now, out);
    return out;
  }
  // Bytes that cannot be read fail the test but still give a default message, so a std::get for
  // another type then throws.
  static LobbyMessage Read(const LobbyDatagram& d) {
    std::string error;
    auto m = DecodeLobby(d.bytes, error);
    EXPECT_TRUE(m) << error;
    return m.value_or(LobbyMessage{});
  }
  // Asks as a client would, with a hello from that same endpoint. The cookie is good only from
  // there, and asking opens no session.
  uint64_t Cookie(const Endpoint& e) {
    const auto answer = Send(e, LobbyHello{});
    EXPECT_EQ(answer.size(), 1u);
    return std::get<LobbyCookie>(Read(answer.at(0))).cookie;
  }
  // Takes both steps, hello and then OpenRoom. It is only for cases where a room is expected,
  // since a refusal would make std::get throw.
  RoomCode Host(const Endpoint& e) {
    const auto answer = Send(e, OpenRoom{Cookie(e)});
    EXPECT_EQ(answer.size(), 1u);
    return std::get<RoomGiven>(Read(answer.at(0))).code;
  }
  // Gives nothing unless there is exactly one answer and it is a refusal, so a comparison with a
  // reason also fails on silence or on success.
  std::optional<LobbyRefusal> Refusal(const std::vector<LobbyDatagram>& answer) {
    if (answer.size() != 1) return std::nullopt;
    const LobbyMessage m = Read(answer[0]);
    if (const auto* r = std::get_if<LobbyRefused>(&m)) return r->reason;
    return std::nullopt;
  }
};

// Three different addresses, because the limits count by address. Tests that need several clients
// on one address vary the port instead.
const Endpoint kHost{0x0A000001, 5000}, kJoiner{0x0A000002, 6000}, kOther{0x0A000003, 7000};

TEST_F(LobbyFixture, HostAndJoinerAreIntroducedByCode) {
  const RoomCode code = Host(kHost);
  for (const char c : code) EXPECT_NE(kRoomCodeAlphabet.find(c), std::string_view::npos);
  const auto answer = Send(kJoiner, JoinRoom{Cookie(kJoiner), code});
  // The joiner's introduction comes first and the host's second. Other tests rely on this order
  // when they take the joiner's number from at(0).
  ASSERT_EQ(answer.size(), 2u);
  const auto toJoiner = std::get<Introduce>(Read(answer[0]));
  const auto toHost = std::get<Introduce>(Read(answer[1]));
  EXPECT_EQ(answer[0].to, kJoiner);
  EXPECT_EQ(answer[1].to, kHost);
  EXPECT_EQ((Endpoint{toJoiner.ip, toJoiner.port}), kHost);
  EXPECT_EQ((Endpoint{toHost.ip, toHost.port}), kJoiner);
  // Both sides are given the same number for this joiner, and the joiner names it later when it
  // asks for a relay.
  EXPECT_EQ(toJoiner.joiner, toHost.joiner);
  EXPECT_EQ(lobby->Stats().rooms, 1u);
}

TEST_F(LobbyFixture, NothingIsAnsweredWithMoreBytesThanCameFromAnUnprovenAddress) {
  // Every kind of datagram from an address that has no cookie yet.
  const LobbyMessage table[] = {LobbyHello{},          OpenRoom{1},      JoinRoom{1, *ParseRoomCode("ABCDEF")},
                                KeepAlive{1},          MatchStarted{1},  AskRelay{1, 1},
                                CloseLobby{1},         Punch{1},         RelayHello{1},
                                LobbyCookie{1},        Introduce{1, 1, 1}};
  for (const LobbyMessage& m : table) {
    const std::string bytes = EncodeLobby(m);
    // All answers are added up, whatever address they go to, so several small ones cannot hide a
    // larger total.
    size_t sent = 0;
    for (const auto& d : SendBytes(kOther, bytes)) sent += d.bytes.size();
    EXPECT_LE(sent, bytes.size()) << int(TypeOf(m));
  }
  EXPECT_EQ(lobby->Stats().sessions, 0u);
  // Forged cookies open no session.
  Send(kOther, OpenRoom{lobby->CookieFor(kHost)});
  // The cookie sent was made for kHost but came from kOther, so it proves nothing and no room is
  // opened.
  EXPECT_EQ(lobby->Stats().rooms, 0u);
}

TEST_F(LobbyFixture, AWrongCodeIsToldAndGuessingIsPaused) {
  Host(kHost);
  // One cookie serves for the whole test, so the refusals come from the guesses and not from a
  // stale cookie.
  const uint64_t cookie = Cookie(kJoiner);
  const RoomCode wrong = *ParseRoomCode("ZZZZZZ");
  // The burst of wrong codes is told there is no such room, then the
  // address must wait, even with the right code.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Refusal(Send(kJoiner, JoinRoom{cookie, wrong})), LobbyRefusal::NoSuchRoom);
  // The sixth wrong code in a row, with the clock standing still.
  EXPECT_EQ(Refusal(Send(kJoiner, JoinRoom{cookie, wrong})), LobbyRefusal::TooManyGuesses);
  now += 5000;
  EXPECT_EQ(Refusal(Send(kJoiner, JoinRoom{cookie, wrong})), LobbyRefusal::TooManyGuesses);
  // Another address is not held back.
  EXPECT_EQ(Refusal(Send(kOther, JoinRoom{Cookie(kOther), wrong})), LobbyRefusal::NoSuchRoom);
  // Counted from the latest refused try, so the wait is long enough whether or not such a try
  // starts the pause anew. A wrong code is sent again because NoSuchRoom shows that codes are
  // being looked up once more.
  now += limits.guessPauseMs;
  EXPECT_EQ(Refusal(Send(kJoiner, JoinRoom{cookie, wrong})), LobbyRefusal::NoSuchRoom);
}

TEST_F(LobbyFixture, RoomsAreLimitedPerAddressAndInAll) {
  limits.maxRooms = 3;
  limits.roomsPerAddress = 2;
  Start();
  Host(kHost);
  Host({kHost.ip, 5001});
  // Two of the three rooms are taken, so the lobby still has space; only the limit of two for this
  // address refuses. A different port does not count as a different address.
  EXPECT_EQ(Refusal(Send({kHost.ip, 5002}, OpenRoom{Cookie({kHost.ip, 5002})})), LobbyRefusal::TooManyRooms);
  Host(kJoiner);
  // This address has no room yet, but kJoiner took the third and last one, so the reason is the
  // lobby's limit and not the address's.
  EXPECT_EQ(Refusal(Send(kOther, OpenRoom{Cookie(kOther)})), LobbyRefusal::LobbyFull);
  EXPECT_EQ(lobby->Stats().rooms, 3u);
}

TEST_F(LobbyFixture, ARoomLivesWhileItsHostIsHeardAndNoLongerThanHalfAnHourUnplayed) {
  const uint64_t cookie = Cookie(kHost);
  const RoomCode code = std::get<RoomGiven>(Read(Send(kHost, OpenRoom{cookie}).at(0))).code;
  // Kept alive for 29 minutes: still there.
  for (int i = 0; i < 29 * 6; ++i) {
    now += 10000;
    Send(kHost, KeepAlive{cookie});
    lobby->Tick(now);
  }
  EXPECT_EQ(lobby->Stats().rooms, 1u);
  // Seven more steps of ten seconds bring the age to 30 minutes 10 seconds. The host keeps sending
  // all the while, so the room can only have ended for its age.
  for (int i = 0; i < 7; ++i) {
    now += 10000;
    Send(kHost, KeepAlive{cookie});
    lobby->Tick(now);
  }
  EXPECT_EQ(lobby->Stats().rooms, 0u);
  EXPECT_EQ(Refusal(Send(kJoiner, JoinRoom{Cookie(kJoiner), code})), LobbyRefusal::NoSuchRoom);

  // A room whose match has started is never ended for its age; a host not
  // heard from ends its room.
  const RoomCode played = std::get<RoomGiven>(Read(Send(kHost, OpenRoom{cookie}).at(0))).code;
  Send(kHost, MatchStarted{cookie});
  // 360 steps of ten seconds make an hour, twice what a room gets when no match has started.
  for (int i = 0; i < 60 * 6; ++i) {
    now += 10000;
    Send(kHost, KeepAlive{cookie});
    lobby->Tick(now);
  }
  EXPECT_EQ(lobby->Stats().rooms, 1u);
  // Exactly the idle limit after the last KeepAlive: a session ends on reaching the limit, not
  // only after passing it. The started match does not save the room.
  now += limits.sessionIdleMs;
  lobby->Tick(now);
  EXPECT_EQ(lobby->Stats().rooms, 0u);
  EXPECT_EQ(lobby->Stats().sessions, 0u);
  (void)played;
}

TEST_F(LobbyFixture, ARelayPassesPacketsBetweenThePairOnlyWithinItsBudget) {
  // Small enough for a few 1000-byte packets to use it up. It is counted per address, so the
  // changed ports below make no difference.
  limits.relayBytesPerSecondAddress = 10000;
  Start();
  const RoomCode code = Host(kHost);
  const uint64_t cookie = Cookie(kJoiner);
  const uint32_t id = std::get<Introduce>(Read(Send(kJoiner, JoinRoom{cookie, code}).at(0))).joiner;
  const auto offers = Send(kJoiner, AskRelay{cookie, id});
  ASSERT_EQ(offers.size(), 2u);
  const auto toJoiner = std::get<RelayOffer>(Read(offers[0]));
  const auto toHost = std::get<RelayOffer>(Read(offers[1]));
  EXPECT_EQ(toJoiner.port, toHost.port);
  // The token tells the relay which side is speaking, since the port it sees may be new to it.
  EXPECT_NE(toJoiner.token, toHost.token);
  const int socket = toJoiner.port - 40000;
  // Behind a router that maps each destination to its own port, the relay
  // sees other ports than the lobby did.
  const Endpoint hostAtRelay{kHost.ip, 5555}, joinerAtRelay{kJoiner.ip, 6666};
  // The relay learns the side's endpoint from this hello and sends nothing back.
  EXPECT_TRUE(Send(hostAtRelay, RelayHello{toHost.token}, socket).empty());
  // Nothing passes before both sides have said hello, and a stranger's
  // token or packet passes nowhere.
  EXPECT_TRUE(SendBytes(hostAtRelay, "game packet", socket).empty());
  EXPECT_TRUE(Send(kOther, RelayHello{12345}, socket).empty());
  EXPECT_TRUE(Send(joinerAtRelay, RelayHello{toJoiner.token}, socket).empty());
  auto passed = SendBytes(hostAtRelay, "to the joiner", socket);
  ASSERT_EQ(passed.size(), 1u);
  // The packet leaves by the relay's own socket, so the receiver sees it come from the port it
  // said hello to.
  EXPECT_EQ(passed[0].socket, socket);
  EXPECT_EQ(passed[0].to, joinerAtRelay);
  EXPECT_EQ(passed[0].bytes, "to the joiner");
  passed = SendBytes(joinerAtRelay, "to the host", socket);
  ASSERT_EQ(passed.size(), 1u);
  EXPECT_EQ(passed[0].to, hostAtRelay);
  EXPECT_TRUE(SendBytes(kOther, "stranger", socket).empty());
  // The joiner's address may send two seconds' worth at once, then what it
  // has earned since.
  const std::string packet(1000, 'x');
  int carried = 0;
  for (int i = 0; i < 40; ++i) carried += int(SendBytes(joinerAtRelay, packet, socket).size());
  EXPECT_EQ(carried, 19);  // 20,000 bytes less the 11 of "to the host"
  now += 1000;
  carried = 0;
  for (int i = 0; i < 40; ++i) carried += int(SendBytes(joinerAtRelay, packet, socket).size());
  // After the first round 19,989 - 19,000 = 989 bytes were left. One second adds 10,000, and
  // 10,989 pays for ten packets.
  EXPECT_EQ(carried, 10);
  // Packets over the budget are dropped without an answer but are counted: 21 in the first round,
  // 30 in the second.
  EXPECT_GT(lobby->Stats().droppedBytes, 0u);
  // The host leaving ends the room and gives the relay's socket back.
  EXPECT_EQ(open.count(socket), 1u);
  // Sent from the host's endpoint at the lobby, not from hostAtRelay, because the session and its
  // cookie belong to the former.
  Send(kHost, CloseLobby{Cookie(kHost)});
  EXPECT_EQ(open.count(socket), 0u);
  EXPECT_TRUE(SendBytes(joinerAtRelay, "late", socket).empty());
}

TEST_F(LobbyFixture, OnlyTheIntroducedJoinerGetsARelay) {
  const RoomCode code = Host(kHost);
  const uint64_t cookie = Cookie(kJoiner);
  const uint32_t id = std::get<Introduce>(Read(Send(kJoiner, JoinRoom{cookie, code}).at(0))).joiner;
  // The cookie is valid and the number is real, but it was given to another endpoint. The next
  // line tries the reverse, the right endpoint with a number it was never given.
  EXPECT_TRUE(Send(kOther, AskRelay{Cookie(kOther), id}).empty());
  EXPECT_TRUE(Send(kJoiner, AskRelay{cookie, id + 1}).empty());
  EXPECT_EQ(lobby->Stats().relays, 0u);
  // Asked twice, the same relay.
  const auto first = Send(kJoiner, AskRelay{cookie, id});
  const auto second = Send(kJoiner, AskRelay{cookie, id});
  // Equal bytes mean the same port and the same token, so an offer lost on the way can be asked
  // for again without using up another relay.
  EXPECT_EQ(first.at(0).bytes, second.at(0).bytes);
  EXPECT_EQ(lobby->Stats().relays, 1u);
}

TEST_F(LobbyFixture, SessionsAreLimitedPerAddressAndIdleOnesDropped) {
  limits.sessionsPerAddress = 2;
  Start();
  // A KeepAlive with a valid cookie is enough to open a session; no room is needed.
  Send({kOther.ip, 1}, KeepAlive{Cookie({kOther.ip, 1})});
  Send({kOther.ip, 2}, KeepAlive{Cookie({kOther.ip, 2})});
  // The third port is refused with LobbyFull although no room is open, because the sessions of its
  // address are used up.
  EXPECT_EQ(Refusal(Send({kOther.ip, 3}, OpenRoom{Cookie({kOther.ip, 3})})), LobbyRefusal::LobbyFull);
  EXPECT_EQ(lobby->Stats().sessions, 2u);
  now += limits.sessionIdleMs;
  lobby->Tick(now);
  EXPECT_EQ(lobby->Stats().sessions, 0u);
  // The port refused above can host now that the idle sessions are gone. The checks are inside
  // Host.
  Host({kOther.ip, 3});
}

}  // namespace
}  // namespace zmx::net
