// Sessions over real ENet on loopback: machines in one process, each with
// its own transport and UDP port; scripted control states; once straight,
// once through a relay that loses 10 % of the datagrams and delays the
// rest by 100 ms.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "net/session.h"
#include "net_lossy_relay.h"
#include "platform/enet/enet_transport.h"

namespace zmx {
namespace {

uint32_t NowMs() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct EnetTable {
  std::unique_ptr<EnetTransport> hostLink;
  std::vector<std::unique_ptr<EnetTransport>> links;
  std::vector<std::unique_ptr<net::Session>> sessions;

  // Machines join through the relay's port when one is given.
  EnetTable(int machines, uint16_t relayPort = 0, std::unique_ptr<test::LossyRelay>* relay = nullptr,
            double loss = 0, int delayMs = 0) {
    std::string error;
    hostLink = EnetTransport::Listen(0, 3, error);
    EXPECT_TRUE(hostLink) << error;
    if (!hostLink) return;
    sessions.push_back(std::make_unique<net::Session>(net::Session::Host(*hostLink, 1)));
    uint16_t port = hostLink->Port();
    if (relay) {
      *relay = std::make_unique<test::LossyRelay>(port, loss, delayMs);
      port = (*relay)->Port();
    }
    (void)relayPort;
    for (int m = 1; m < machines; ++m) {
      links.push_back(EnetTransport::Connect({"127.0.0.1", port, false}, error));
      EXPECT_TRUE(links.back()) << error;
      sessions.push_back(std::make_unique<net::Session>(net::Session::Join(*links.back(), 1)));
    }
  }
  void PollAll() {
    for (auto& s : sessions) s->Poll(NowMs());
  }
  bool WaitFor(const std::function<bool()>& done, int ms) {
    const uint32_t end = NowMs() + uint32_t(ms);
    while (!done()) {
      if (int32_t(NowMs() - end) > 0) return false;
      PollAll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

// Plays `steps` steps on every machine, paced at the game's step rate; the
// checksum of each machine is a running hash of the inputs it played.
// Returns the steps each machine played, and fails on any difference.
void PlayInStep(EnetTable& t, uint32_t steps, int timeoutMs) {
  const size_t n = t.sessions.size();
  std::vector<uint32_t> hash(n, 2166136261u);
  std::vector<std::vector<uint8_t>> seen(n);
  const uint32_t start = NowMs(), end = start + uint32_t(timeoutMs);
  bool allDone = false;
  while (!allDone) {
    ASSERT_LT(int32_t(NowMs() - end), 0) << "the match did not finish in time";
    allDone = true;
    for (size_t i = 0; i < n; ++i) {
      net::Session& s = *t.sessions[i];
      if (s.GetPhase() != net::Phase::Running) {
        std::string hostNotices;
        for (const std::string& notice : t.sessions[0]->TakeNotices()) hostNotices += "\n  " + notice;
        FAIL() << "machine " << i + 1 << " at step " << s.NextStep() << ": " << s.EndMessage()
               << "\nthe host's notices:" << hostNotices;
      }
      if (s.NextStep() >= steps) continue;
      allDone = false;
      // Paced: a step is due every 267/16 ms.
      if (uint64_t(NowMs() - start) * 16 < uint64_t(s.NextStep()) * net::kStepSixteenthsMs) continue;
      const uint32_t next = s.NextStep();
      s.SubmitLocal({uint8_t((next * 5 + i * 11) & net::kControlBits)});
      const auto in = s.TryStep();
      if (!in) continue;
      for (int p = 1; p <= 4; ++p) hash[i] = (hash[i] ^ in->controls[size_t(p)]) * 16777619u;
      if ((in->step + 1) % net::kChecksumEvery == 0) s.SubmitChecksum(in->step + 1, hash[i]);
    }
    t.PollAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The last checkpoints reach everyone.
  t.WaitFor([] { return false; }, 300);
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(hash[i], hash[0]) << "machine " << i + 1;
    EXPECT_EQ(t.sessions[i]->GetPhase(), net::Phase::Running) << t.sessions[i]->EndMessage();
  }
}

void StartAll(EnetTable& t) {
  ASSERT_TRUE(t.WaitFor(
      [&] {
        for (auto& s : t.sessions)
          if (s->GetPhase() != net::Phase::Lobby) return false;
        return t.sessions[0]->Lobby().machines.size() == t.sessions.size();
      },
      5000));
  for (auto& s : t.sessions) s->SetReady(true);
  ASSERT_TRUE(t.WaitFor([&] { return t.sessions[0]->CanStart(); }, 5000));
  net::MatchSettings base;
  ASSERT_TRUE(t.sessions[0]->Start(base, 99));
  ASSERT_TRUE(t.WaitFor(
      [&] {
        for (auto& s : t.sessions)
          if (s->GetPhase() != net::Phase::Running) return false;
        return true;
      },
      5000));
}

TEST(NetEnet, TwoAndFourMachinesStayInStepOnLoopback) {
  for (int machines : {2, 4}) {
    SCOPED_TRACE(std::to_string(machines) + " machines");
    EnetTable t(machines);
    StartAll(t);
    EXPECT_EQ(t.sessions[0]->Settings().inputDelay, 2) << "chosen from a loopback round trip";
    PlayInStep(t, 320, 30000);
  }
}

TEST(NetEnet, TenPercentLossAndADelayOf100MsStayInStep) {
  std::unique_ptr<test::LossyRelay> relay;
  EnetTable t(3, 0, &relay, 0.10, 100);
  StartAll(t);
  EXPECT_GE(t.sessions[0]->Settings().inputDelay, 7) << "chosen from a round trip of about 200 ms";
  PlayInStep(t, 384, 60000);
  EXPECT_GT(relay->Dropped(), 20u);
}

// ENet would give up on a link that loses this much within a minute; the
// session's own rules keep the match going as long as steps get through.
TEST(NetEnet, ThirtyPercentLossForMoreThanAMinuteStaysInStep) {
  std::unique_ptr<test::LossyRelay> relay;
  EnetTable t(2, 0, &relay, 0.30, 0);
  StartAll(t);
  PlayInStep(t, 70 * 60, 150000);  // 70 s of steps
  EXPECT_GT(relay->Dropped(), 1000u);
}

TEST(NetEnet, NoHostAtTheAddressEndsWithAClearMessage) {
  std::string error;
  // A port nobody listens on: ENet gives up after its connection timeout.
  auto spare = EnetTransport::Listen(0, 1, error);
  ASSERT_TRUE(spare);
  const uint16_t port = spare->Port();
  spare.reset();
  auto link = EnetTransport::Connect({"127.0.0.1", port, false}, error);
  ASSERT_TRUE(link) << error;
  net::Session s = net::Session::Join(*link, 1);
  const uint32_t end = NowMs() + 20000;
  while (s.GetPhase() == net::Phase::Connecting && int32_t(NowMs() - end) < 0) {
    s.Poll(NowMs());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(s.GetEndReason(), net::EndReason::NoAnswer);
  EXPECT_EQ(s.EndMessage(), "No game answered at that address.");
}


// Connections that never say hello are closed after 2 seconds and lock
// nobody out; a machine beyond the lobby's places is told the lobby is
// full (ENet has slots for it), not that no game answered.
TEST(NetEnet, MuteConnectionsLockNobodyOutAndAMachineTooManyIsToldTheLobbyIsFull) {
  std::string error;
  auto hostLink = EnetTransport::Listen(0, net::kListenConnections, error);
  ASSERT_TRUE(hostLink) << error;
  net::Session host = net::Session::Host(*hostLink, 1);
  const uint16_t port = hostLink->Port();
  std::vector<std::unique_ptr<EnetTransport>> mute;
  std::vector<int> muteClosed(3, 0);
  for (int i = 0; i < 3; ++i) mute.push_back(EnetTransport::Connect({"127.0.0.1", port, false}, error));
  auto pollMute = [&] {
    for (size_t i = 0; i < mute.size(); ++i)
      for (net::TransportEvent e = mute[i]->Poll(); e.kind != net::TransportEvent::Kind::None; e = mute[i]->Poll())
        if (e.kind == net::TransportEvent::Kind::Disconnected) muteClosed[i] = 1;
  };
  const uint32_t start = NowMs();
  while (NowMs() - start < 2 * net::kHelloDeadlineMs && muteClosed != std::vector<int>{1, 1, 1}) {
    host.Poll(NowMs());
    pollMute();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(muteClosed, (std::vector<int>{1, 1, 1})) << "connections that never said hello are still open";
  EXPECT_GE(NowMs() - start, net::kHelloDeadlineMs - 100);
  // Three machines join; a fourth finds the lobby full.
  std::vector<std::unique_ptr<EnetTransport>> links;
  std::vector<std::unique_ptr<net::Session>> joiners;
  for (int i = 0; i < 4; ++i) {
    links.push_back(EnetTransport::Connect({"127.0.0.1", port, false}, error));
    ASSERT_TRUE(links.back()) << error;
    joiners.push_back(std::make_unique<net::Session>(net::Session::Join(*links.back(), 1)));
    const uint32_t until = NowMs() + 5000;
    while (joiners.back()->GetPhase() == net::Phase::Connecting && int32_t(NowMs() - until) < 0) {
      host.Poll(NowMs());
      for (auto& j : joiners) j->Poll(NowMs());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(joiners[size_t(i)]->GetPhase(), net::Phase::Lobby) << "machine " << i + 2;
  EXPECT_EQ(joiners[3]->GetEndReason(), net::EndReason::LobbyFull);
  EXPECT_EQ(joiners[3]->EndMessage(), "The host's lobby is full.");
}

}  // namespace
}  // namespace zmx
