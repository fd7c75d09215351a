// The network screen played from the game, over the in-memory transport:
// people added at a machine with a key or a controller, the unassigned-key
// rule for them, and a lobby hosted, readied, started and left with a
// controller alone. The other machine is a session the test polls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/net_match.h"
#include "app/settings.h"
#include "flow/network_screen.h"
#include "net/session.h"
#include "net_fake_transport.h"
#include "platform/vk.h"
#include "test_support.h"

namespace zmx {
namespace {

using test::FakeEndpoint;
using test::FakeHub;

// The game owns its transport; the hub owns the endpoint behind it.
class EndpointHandle final : public net::ITransport {
 public:
  explicit EndpointHandle(FakeEndpoint& e) : e_(e) {}
  net::TransportEvent Poll() override { return e_.Poll(); }
  void Send(net::PeerId peer, const std::string& bytes) override { e_.Send(peer, bytes); }
  void SendUnreliable(net::PeerId peer, const std::string& bytes) override { e_.SendUnreliable(peer, bytes); }
  void Flush() override {}
  void Disconnect(net::PeerId peer) override { e_.Disconnect(peer); }
  uint32_t RoundTripMs(net::PeerId peer) const override { return e_.RoundTripMs(peer); }
  uint64_t BytesSent() const override { return e_.BytesSent(); }
  uint64_t BytesReceived() const override { return e_.BytesReceived(); }

 private:
  FakeEndpoint& e_;
};

// Hosting listens on the game's endpoint; joining connects it to the
// test's machine, which hosts then.
struct HubNetwork final : net::INetwork {
  std::unique_ptr<net::ITransport> Listen(uint16_t, std::string&) override {
    return std::make_unique<EndpointHandle>(game);
  }
  std::unique_ptr<net::ITransport> Connect(const std::string&, std::string&) override {
    hub.Connect(game, other);
    return std::make_unique<EndpointHandle>(game);
  }
  FakeHub hub;
  FakeEndpoint& game = hub.Add();
  FakeEndpoint& other = hub.Add();
};

constexpr uint32_t kA = 1u << 0, kB = 1u << 1, kX = 1u << 2, kY = 1u << 3, kBack = 1u << 4, kLeftShoulder = 1u << 9;

class NetworkLobbyTest : public test::StartedGameTest {
 protected:
  void SetUp() override {
    StartedGameTest::SetUp();
    if (HasFatalFailure()) return;
    Network = &network;
    Run(40);
  }
  void TearDown() override {
    SetActiveNetMatch(nullptr);
    Network = nullptr;
  }
  // Runs the game and polls the test's machine as it goes.
  void Run(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 20) {
      game->RunFor(20);
      if (other) other->Poll(TickClock);
    }
  }
  void Tap(int key) {
    game->hp.input.Tap(key);
    Run(60);
  }
  JoystickState& Pad() { return game->hp.input.joystick; }
  void Push(uint32_t buttons) {
    Pad().buttons = buttons;
    Run(60);
    Pad().buttons = 0;
    Run(60);
  }
  void Stick(int y) {
    Pad().y = y;
    Run(100);
    Pad().y = 0;
    Run(60);
  }
  // The test's machine joins the game's lobby.
  void JoinTheGame() {
    other = std::make_unique<net::Session>(net::Session::Join(network.other, 1, ThisGameIdentity()));
    network.hub.Connect(network.other, network.game);
    Run(100);
    ASSERT_EQ(other->GetPhase(), net::Phase::Lobby);
  }
  net::Session& GameSession() { return ActiveNetMatch()->Session(); }

  HubNetwork network;
  std::unique_ptr<net::Session> other;
};

TEST_F(NetworkLobbyTest, AControllerAloneHostsAddsAPlayerStartsAStoryAndLeaves) {
  Pad() = {true, 0, 0, 0, 0};
  Run(40);
  for (int i = 0; i < 5; ++i) Stick(1000);
  ASSERT_EQ(MenuPointerPos, 6.0);
  Push(kA);
  ASSERT_EQ(ScreenMode, ScreenModes::Network);
  Stick(1000);  // to joining and back up to hosting
  Stick(-1000);
  Push(kA);
  ASSERT_NE(ActiveNetMatch(), nullptr) << "A hosts";
  ASSERT_EQ(GameSession().GetRole(), net::Role::Host);
  Push(kX);
  Push(kX);
  Push(kY);
  EXPECT_EQ(GameSession().LocalPlayerCount(), 2) << "X adds a player, Y takes the last one away";
  JoinTheGame();
  other->SetReady(true);
  Push(kLeftShoulder);  // story instead of battle
  Push(kA);
  ASSERT_EQ(GameSession().GetPhase(), net::Phase::Running) << "A starts";
  EXPECT_EQ(GameSession().Settings().gameKind, 1);
  EXPECT_EQ(GameSession().LocalPlaces(), (std::vector<int>{1, 2}));
  Run(100);
  EXPECT_EQ(other->GetPhase(), net::Phase::Running);
  EXPECT_EQ(other->LocalPlaces(), (std::vector<int>{3}));
  // Back leaves play as Esc does, on this machine and for the other: the
  // first asks, the second leaves.
  Push(kBack);
  EXPECT_NE(ActiveNetMatch(), nullptr) << "one Back only asks";
  Push(kBack);
  EXPECT_EQ(ActiveNetMatch(), nullptr);
  Run(100);
  EXPECT_EQ(ScreenMode, ScreenModes::MainMenu);
  EXPECT_EQ(other->GetEndReason(), net::EndReason::HostLeft);
}

TEST_F(NetworkLobbyTest, AControllerReadiesAJoiningMachineAndBLeavesTheLobby) {
  net::Session host = net::Session::Host(network.other, 1, ThisGameIdentity());
  OpenNetworkJoin("host.example");  // as the command line would
  Pad() = {true, 0, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    Run(20);
    host.Poll(TickClock);
  }
  ASSERT_EQ(GameSession().GetPhase(), net::Phase::Lobby);
  auto readyAtHost = [&] {
    host.Poll(TickClock);
    return host.Lobby().machines.size() == 2 && host.Lobby().machines[1].ready;
  };
  Push(kA);
  EXPECT_TRUE(readyAtHost());
  EXPECT_TRUE(host.CanStart());
  Push(kA);
  EXPECT_FALSE(readyAtHost()) << "A again: not ready";
  Push(kX);
  host.Poll(TickClock);
  EXPECT_EQ(host.Lobby().machines[1].players, 2) << "the host granted the second player";
  Push(kB);
  host.Poll(TickClock);
  EXPECT_EQ(ActiveNetMatch(), nullptr);
  EXPECT_EQ(host.Lobby().machines.size(), 1u) << "the joining machine left the host's lobby";
}

TEST_F(NetworkLobbyTest, AJoiningMachineThatGainsAPlayerWithoutAllKeysIsNoLongerReady) {
  net::Session host = net::Session::Host(network.other, 1, ThisGameIdentity());
  OpenNetworkJoin("host.example");
  auto poll = [&](int ticks) {
    for (int i = 0; i < ticks; ++i) {
      Run(20);
      host.Poll(TickClock);
    }
  };
  poll(5);
  ASSERT_EQ(GameSession().GetPhase(), net::Phase::Lobby);
  Tap(vk::Return);
  poll(3);
  ASSERT_TRUE(host.Lobby().machines[1].ready);
  ControlKeys[3][6] = 0;
  // Both presses read before the host's answer to the first: the check of
  // the third player's keys is passed over.
  game->hp.input.Tap(vk::Add);
  game->hp.input.Tap(vk::Add);
  poll(5);
  EXPECT_EQ(GameSession().LocalPlayerCount(), 3);
  EXPECT_FALSE(host.Lobby().machines[1].ready);
  EXPECT_FALSE(host.CanStart());
}

// Each player at a machine plays with the keys of its number there, and as
// in local play every action needs a key: a player is not added, and the
// machine neither readies nor starts, while one has none.
TEST_F(NetworkLobbyTest, APlayerWithAnActionWithoutAKeyIsNotAddedNorStarted) {
  struct Case {
    const char* what;
    int keyless;  // player whose up key is taken away
    int presses;  // of +
    int players;  // people at the game's machine when fire is pressed
    bool starts;
  };
  const Case cases[] = {
      {"second player's keys incomplete: not added", 2, 2, 1, true},
      {"third player's keys incomplete: two are added", 3, 2, 2, true},
      {"first player's keys incomplete: no start", 1, 1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t saved = ControlKeys[size_t(c.keyless)][1];
    ControlKeys[size_t(c.keyless)][1] = 0;
    OpenNetworkHost(net::kDefaultPort);
    Run(40);
    ASSERT_NE(ActiveNetMatch(), nullptr);
    for (int i = 0; i < c.presses; ++i) Tap(vk::OemPlus);
    EXPECT_EQ(GameSession().LocalPlayerCount(), c.players);
    JoinTheGame();
    other->SetReady(true);
    Run(60);
    Tap(vk::Return);
    EXPECT_EQ(GameSession().GetPhase() == net::Phase::Running, c.starts);
    ControlKeys[size_t(c.keyless)][1] = saved;
    if (c.starts) Tap(vk::Escape);  // in a match the first Esc asks
    Tap(vk::Escape);
    EXPECT_EQ(ActiveNetMatch(), nullptr);
    // What is left on the wires goes nowhere.
    other.reset();
    while (network.game.Poll().kind != net::TransportEvent::Kind::None) {}
    while (network.other.Poll().kind != net::TransportEvent::Kind::None) {}
  }
}


// Space starts the match on the host and is player 1's bomb key: held on
// into play, it lays no bomb until it has been let go.
TEST_F(NetworkLobbyTest, TheKeyThatStartsTheMatchLaysNoBomb) {
  OpenNetworkHost(net::kDefaultPort);
  Run(40);
  JoinTheGame();
  other->SetReady(true);
  Run(60);
  game->hp.input.Press(vk::Space);
  Run(60);
  ASSERT_EQ(GameSession().GetPhase(), net::Phase::Running);
  // Play on, Space held, the other machine sending nothing held.
  std::vector<net::StepInput> played;
  for (int i = 0; i < 150; ++i) {
    Run(20);
    if (other->WantsLocal()) other->SubmitLocal({0});
    while (auto in = other->TryStep()) played.push_back(*in);
  }
  ASSERT_GT(played.size(), 20u) << "play did not start";
  for (const net::StepInput& in : played) EXPECT_EQ(in.controls[1] & net::kBomb, 0) << "step " << in.step;
  // Let go and pressed again, it lays bombs as ever.
  game->hp.input.Release(vk::Space);
  Run(100);
  game->hp.input.Press(vk::Space);
  bool bomb = false;
  for (int i = 0; i < 50 && !bomb; ++i) {
    Run(20);
    if (other->WantsLocal()) other->SubmitLocal({0});
    while (auto in = other->TryStep()) bomb = bomb || (in->controls[1] & net::kBomb) != 0;
  }
  game->hp.input.Release(vk::Space);
  EXPECT_TRUE(bomb);
}

// The host's machine list has keys to remove a machine; every machine's
// lobby shows what will be played; a failed join keeps the address.
TEST_F(NetworkLobbyTest, TheHostRemovesAMachineAndJoinersSeeWhatWillBePlayed) {
  OpenNetworkHost(net::kDefaultPort);
  Run(40);
  JoinTheGame();
  Tap('S');  // story
  Tap('K');  // computer players: hard
  Run(100);
  EXPECT_EQ(other->Lobby().gameKind, net::kStoryMatch);
  EXPECT_EQ(other->Lobby().computerSkill, 3);
  Tap('2');
  Run(100);
  EXPECT_EQ(other->GetEndReason(), net::EndReason::Dropped);
  EXPECT_EQ(other->EndMessage(), "The host removed this machine from the lobby.");
  EXPECT_EQ(GameSession().Lobby().machines.size(), 1u);
}

TEST_F(NetworkLobbyTest, EscAfterAFailedJoinGoesBackToTheAddress) {
  net::Session host = net::Session::Host(network.other, 1, ThisGameIdentity());
  OpenNetworkJoin("host.example:3000");
  for (int i = 0; i < 5; ++i) {
    Run(20);
    host.Poll(TickClock);
  }
  ASSERT_EQ(GameSession().GetPhase(), net::Phase::Lobby);
  host.Leave();
  Run(100);
  EXPECT_EQ(GameSession().EndMessage(), "The host left: the game is over.");
  Tap(vk::Escape);
  Run(60);
  EXPECT_EQ(ScreenMode, ScreenModes::Network) << "not back to the menu";
  EXPECT_EQ(ActiveNetMatch(), nullptr);
  // The address is there to join again with Enter.
  network.hub.Cut(network.game.Id(), network.other.Id());
  while (network.game.Poll().kind != net::TransportEvent::Kind::None) {}
  while (network.other.Poll().kind != net::TransportEvent::Kind::None) {}
  net::Session again = net::Session::Host(network.other, 1, ThisGameIdentity());
  Tap(vk::Return);
  for (int i = 0; i < 5; ++i) {
    Run(20);
    again.Poll(TickClock);
  }
  ASSERT_NE(ActiveNetMatch(), nullptr);
  EXPECT_EQ(GameSession().GetPhase(), net::Phase::Lobby);
}

// A room code is typed like a password: code letters only (made capital),
// six at most, pasted or typed; without a lobby server the page says so,
// and Esc goes back to the code.
TEST_F(NetworkLobbyTest, ARoomCodeIsTypedOrPastedAndWithoutALobbyThePageSaysSo) {
  lobby_address.clear();
  SetCommandLineLobby("");
  OpenNetworkRoom("");
  Run(40);
  ASSERT_EQ(ScreenMode, ScreenModes::Network);
  Tap('Q');
  Tap('1');  // no code letter
  Tap('I');  // nor this
  game->hp.input.clipboard = " w-e r\ntyu";
  game->hp.input.Press(vk::Control);
  Tap('V');
  game->hp.input.Release(vk::Control);
  EXPECT_EQ(NetworkScreenTyped(), "QWERTY");
  Tap(vk::Back);
  Tap('Z');
  EXPECT_EQ(NetworkScreenTyped(), "QWERTZ");
  Tap(vk::Return);
  EXPECT_EQ(ActiveNetMatch(), nullptr);
  EXPECT_EQ(NetworkScreenProblem(),
            "No lobby server is known: start with --lobby ADDRESS, or set lobby= in config.ini.");
  Tap(vk::Escape);
  Run(60);
  EXPECT_EQ(ScreenMode, ScreenModes::Network);
  EXPECT_EQ(NetworkScreenProblem(), "");
  EXPECT_EQ(NetworkScreenTyped(), "QWERTZ");
}

// The network page and the notices over play in the 3D presentation, drawn
// by the software quad device with the game's own pictures: the text is
// drawn after the quads, so that it shows over them.
class NetworkPage3dTest : public NetworkLobbyTest {
 protected:
  static std::string GameArchive() { return std::string(ZMX_TEST_BINARY_DIR) + "/game/resource.dat"; }
  std::string Config() const override { return "wait_vblank=0\nfullscreen=0\nmusic=0\nsound=0\nmode3d=1\n"; }
  std::string ArchiveBytes() const override {
    std::ifstream in(GameArchive(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void SetUp() override {
    if (!std::filesystem::exists(GameArchive())) GTEST_SKIP() << "the build has not made game/resource.dat";
    NetworkLobbyTest::SetUp();
  }
  // Pixels of the last shown frame in rows [top, top + height) that have
  // one of `colours` (text is drawn in plain colours).
  int Shown(int top, int height, std::initializer_list<uint32_t> colours) const {
    const Surface& shown = game->hp.display.shown;
    int n = 0;
    for (int y = top; y < top + height && y < shown.Height(); ++y)
      for (int x = 0; x < shown.Width(); ++x)
        for (uint32_t c : colours) n += (shown.Row(y)[x] & 0xFFFFFF) == c ? 1 : 0;
    return n;
  }
  // Pixels that are not black in those rows.
  int Lit(int top, int height) const {
    const Surface& shown = game->hp.display.shown;
    int n = 0;
    for (int y = top; y < top + height && y < shown.Height(); ++y)
      for (int x = 0; x < shown.Width(); ++x) n += (shown.Row(y)[x] & 0xFFFFFF) != 0 ? 1 : 0;
    return n;
  }
};

TEST_F(NetworkPage3dTest, ThePageAndTheNoticesOverPlayShowOverTheQuads) {
  ASSERT_TRUE(game->hp.display.lastOptions.mode3d);
  const uint32_t gold = Rgb(255, 210, 90), white = Rgb(255, 255, 255), green = Rgb(120, 230, 120);
  OpenNetworkChoice();
  Run(200);
  ASSERT_EQ(ScreenMode, ScreenModes::Network);
  EXPECT_GT(Lit(0, 90), 2000) << "the backdrop's quads are drawn";
  EXPECT_GT(Shown(104, 24, {gold}), 50) << "the title";
  EXPECT_GT(Shown(184, 20, {gold}), 50) << "the chosen option";
  // Joining: the address as it is typed.
  Tap(vk::Down);
  Tap(vk::Return);
  const int before = Shown(184, 22, {gold});
  for (int key : {int('1'), int('0'), 190, int('0'), 190, int('0'), 190, int('7')}) Tap(key);
  EXPECT_GT(Shown(184, 22, {gold}), before + 40) << "the typed address";
  Tap(vk::Escape);
  // Hosting: the lobby's rows.
  OpenNetworkChoice();
  Run(100);
  Tap(vk::Return);
  ASSERT_NE(ActiveNetMatch(), nullptr);
  JoinTheGame();
  Run(100);
  EXPECT_GT(Shown(174, 40, {white, green}), 200) << "two machines' rows";
  // A battle, and the other machine leaving it: the notice shows over play.
  other->SetReady(true);
  Run(100);
  Tap(vk::Return);
  ASSERT_EQ(GameSession().GetPhase(), net::Phase::Running);
  Run(500);
  ASSERT_EQ(ScreenMode, ScreenModes::Play);
  const int quiet = Shown(354, 60, {Rgb(255, 230, 120), Rgb(255, 110, 110)});
  other->Leave();
  Run(300);
  EXPECT_GT(Shown(354, 60, {Rgb(255, 230, 120), Rgb(255, 110, 110)}), quiet + 100) << "the notice that it left";
}

}  // namespace
}  // namespace zmx
