// Sessions over an in-memory transport: the handshake and the lobby, the
// lockstep itself, pauses, checksums, and machines that leave or fall
// silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "net/session.h"
#include "net_fake_transport.h"

namespace zmx::net {
namespace {

using test::FakeEndpoint;
using test::FakeHub;

struct Table {
  FakeHub hub;
  FakeEndpoint& hostLink = hub.Add();
  std::vector<FakeEndpoint*> links;
  std::vector<std::unique_ptr<Session>> sessions;  // [0] the host
  uint32_t now = 1000;

  explicit Table(std::vector<uint8_t> players) {
    sessions.push_back(std::make_unique<Session>(Session::Host(hostLink, players[0])));
    for (size_t i = 1; i < players.size(); ++i) {
      FakeEndpoint& link = hub.Add();
      links.push_back(&link);
      sessions.push_back(std::make_unique<Session>(Session::Join(link, players[i])));
      hub.Connect(link, hostLink);
      PollAll();
    }
  }
  Session& Host() { return *sessions[0]; }
  void PollAll(int rounds = 3) {
    for (int r = 0; r < rounds; ++r)
      for (auto& s : sessions) s->Poll(now);
  }
  void AllReady() {
    for (auto& s : sessions) s->SetReady(true);
    PollAll();
  }
  bool StartBattle(uint32_t seed = 42) {
    AllReady();
    MatchSettings base;
    base.gameKind = 2;
    const bool ok = Host().Start(base, seed);
    PollAll();
    return ok;
  }
  // One step on every machine still running: each submits its players'
  // states, then all poll until the step can run. Returns the inputs seen.
  std::vector<std::optional<StepInput>> Step(const std::vector<std::vector<uint8_t>>& controls) {
    for (size_t i = 0; i < sessions.size(); ++i)
      if (i < controls.size()) sessions[i]->SubmitLocal(controls[i]);
    PollAll();
    std::vector<std::optional<StepInput>> out;
    for (auto& s : sessions) out.push_back(s->TryStep());
    return out;
  }
};

TEST(NetSession, HandshakeSeatsMachinesInOrderAndSharesTheSettings) {
  Table t({1, 2, 1});
  EXPECT_EQ(t.sessions[1]->GetPhase(), Phase::Lobby);
  EXPECT_EQ(t.sessions[1]->LocalMachine(), 1);
  EXPECT_EQ(t.sessions[2]->LocalMachine(), 2);
  EXPECT_EQ(t.sessions[2]->Lobby().machines.size(), 3u);
  EXPECT_FALSE(t.Host().CanStart()) << "nobody ready yet";
  ASSERT_TRUE(t.StartBattle(1234));
  for (auto& s : t.sessions) {
    ASSERT_EQ(s->GetPhase(), Phase::Running);
    EXPECT_EQ(s->Settings().seed, 1234u);
    EXPECT_EQ(s->Settings().inputDelay, 2);
  }
  EXPECT_EQ(t.Host().LocalPlaces(), (std::vector<int>{1}));
  EXPECT_EQ(t.sessions[1]->LocalPlaces(), (std::vector<int>{2, 3}));
  EXPECT_EQ(t.sessions[2]->LocalPlaces(), (std::vector<int>{4}));
}

TEST(NetSession, TheHostsComputerPlayersTakeThePlacesLeft) {
  Table t({1, 1});
  t.Host().SetComputers(3);
  t.PollAll();
  EXPECT_EQ(t.sessions[1]->Lobby().computers, 2) << "two places are left";
  // A person who joins later comes first: one computer player is left.
  FakeEndpoint& late = t.hub.Add();
  t.sessions.push_back(std::make_unique<Session>(Session::Join(late, 1)));
  t.hub.Connect(late, t.hostLink);
  t.PollAll();
  ASSERT_EQ(t.sessions[2]->GetPhase(), Phase::Lobby);
  EXPECT_EQ(t.sessions[2]->Lobby().computers, 1);
  t.AllReady();
  MatchSettings base;
  base.gameKind = 2;
  ASSERT_TRUE(t.Host().Start(base, 5, std::vector<uint8_t>(t.Host().Lobby().computers, 2)));
  t.PollAll();
  const std::vector<Seat> seats = t.sessions[1]->Settings().seats;
  ASSERT_EQ(seats.size(), 4u);
  EXPECT_EQ(seats[3].machine, kComputerSeat);
  EXPECT_EQ(seats[3].skill, 2);
  // Nobody sends the computer player's states; steps run without them.
  const auto ins = t.Step({{1}, {2}, {3}});
  for (const auto& in : ins) EXPECT_TRUE(in);
}

TEST(NetSession, RefusalsNameTheirReason) {
  // A fifth place does not fit; a closed lobby takes no late joiner.
  struct Case {
    std::vector<uint8_t> playersPerMachine;
    bool closed;
    EndReason expected;
  };
  for (const Case& c : {Case{{2, 2}, false, EndReason::LobbyFull}, Case{{1}, true, EndReason::LobbyClosed}}) {
    Table t(c.playersPerMachine);
    t.Host().SetClosed(c.closed);
    FakeEndpoint& late = t.hub.Add();
    Session s = Session::Join(late, 1);
    t.hub.Connect(late, t.hostLink);
    for (int i = 0; i < 3; ++i) {
      t.PollAll(1);
      s.Poll(t.now);
    }
    EXPECT_EQ(s.GetEndReason(), c.expected);
  }
  {  // another protocol version: both sides say so
    Table t({1});
    FakeEndpoint& other = t.hub.Add();
    t.hub.Connect(other, t.hostLink);
    other.Send(t.hostLink.Id(), std::string{1, 'Z', 'M', 'X', 'N', 9, 0, 1});
    t.PollAll();
    std::string error;
    ASSERT_FALSE(other.sentLog.empty());
    net::TransportEvent e;
    std::optional<Message> answer;
    while ((e = other.Poll()).kind != net::TransportEvent::Kind::None)
      if (e.kind == net::TransportEvent::Kind::Received) answer = Decode(e.bytes, error);
    ASSERT_TRUE(answer);
    EXPECT_EQ(std::get<Refused>(*answer).reason, RefuseReason::DifferentVersion);
    const auto notices = t.Host().TakeNotices();
    ASSERT_FALSE(notices.empty());
    EXPECT_NE(notices.back().find("different version"), std::string::npos);
  }
  {  // and a joiner that is told so shows the message
    FakeHub hub;
    FakeEndpoint& a = hub.Add();
    FakeEndpoint& b = hub.Add();
    Session s = Session::Join(b, 1);
    hub.Connect(b, a);
    s.Poll(0);
    a.Send(b.Id(), std::string{3, 'Z', 'M', 'X', 'N', 9, 0});
    s.Poll(0);
    EXPECT_EQ(s.GetEndReason(), EndReason::DifferentVersion);
    EXPECT_EQ(s.EndMessage(), "The host runs a different version of the game.");
  }
}

TEST(NetSession, AStepRunsOnlyWhenEveryMachinesStatesArrived) {
  Table t({1, 1, 1});
  ASSERT_TRUE(t.StartBattle());
  // Machine i's n-th control state; its n-th submission is for step n + 2.
  auto state = [](size_t i, uint32_t n) { return uint8_t((n * (5 + 2 * i) + i) % 64); };
  std::vector<uint32_t> sent(3, 0);
  auto submit = [&](size_t i) { t.sessions[i]->SubmitLocal({state(i, sent[i]++)}); };
  for (uint32_t step = 0; step < 40; ++step) {
    // Machine 3 sends nothing while it plays steps 20 to 22: its state
    // for step 22 is missing then, and nobody runs step 22 without it.
    const bool late = step >= 20 && step <= 22;
    for (size_t i = 0; i < 3; ++i)
      if (!(late && i == 2)) submit(i);
    t.PollAll();
    std::vector<std::optional<StepInput>> ins;
    for (auto& s : t.sessions) ins.push_back(s->TryStep());
    if (step == 22) {
      for (const auto& in : ins) EXPECT_FALSE(in) << "step 22 ran without machine 3";
      submit(2);
      t.PollAll();
      ins.clear();
      for (auto& s : t.sessions) ins.push_back(s->TryStep());
    }
    for (const auto& in : ins) {
      ASSERT_TRUE(in) << "step " << step;
      EXPECT_EQ(in->step, step);
      EXPECT_EQ(in->controls, ins[0]->controls);
    }
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(ins[0]->controls[i + 1], step < 2 ? 0 : state(i, step - 2)) << "step " << step;
  }
}

TEST(NetSession, PauseFromAnyMachineTakesEffectAtTheSameStepEverywhere) {
  Table t({1, 1});
  ASSERT_TRUE(t.StartBattle());
  std::vector<uint32_t> pausedAt(2, UINT32_MAX), resumedAt(2, UINT32_MAX);
  for (uint32_t step = 0; step < 30; ++step) {
    if (step == 5) t.sessions[1]->RequestPause(true);
    if (step == 12) t.Host().RequestPause(false);
    const auto ins = t.Step({{0}, {0}});
    for (size_t i = 0; i < ins.size(); ++i) {
      ASSERT_TRUE(ins[i]);
      if (ins[i]->paused && pausedAt[i] == UINT32_MAX) pausedAt[i] = step;
      if (!ins[i]->paused && pausedAt[i] != UINT32_MAX && resumedAt[i] == UINT32_MAX) resumedAt[i] = step;
    }
  }
  EXPECT_EQ(pausedAt[0], pausedAt[1]);
  EXPECT_EQ(resumedAt[0], resumedAt[1]);
  EXPECT_EQ(pausedAt[0], 5u + 2u);  // the step it was sent with
  EXPECT_EQ(resumedAt[0], 12u + 2u);
}

// Checksums at step 64 and 128; at 128 each machine sends the value in
// the table. Where a majority of three or four machines agrees (and the
// host is in it), only those that differ leave; otherwise the match ends on
// every machine at that step.
TEST(NetSession, ChecksumsThatDifferEndTheMatchOrSendTheMinorityAway) {
  struct Case {
    const char* what;
    std::vector<uint32_t> at128;  // one per machine, the host's first
    std::vector<bool> goesOn;     // which machines still play after it
  };
  const Case cases[] = {
      {"two machines differ", {7, 999}, {false, false}},
      {"one of three lies", {7, 7, 999}, {true, true, false}},
      {"one of four lies", {7, 999, 7, 7}, {true, false, true, true}},
      {"the host differs from two", {999, 7, 7}, {false, false, false}},
      {"all three differ", {7, 8, 9}, {false, false, false}},
      {"two against two", {7, 7, 8, 8}, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t(std::vector<uint8_t>(c.at128.size(), 1));
    ASSERT_TRUE(t.StartBattle());
    std::vector<std::vector<uint8_t>> controls;
    for (size_t i = 0; i < c.at128.size(); ++i) controls.push_back({uint8_t(i + 1)});
    for (uint32_t step = 0; step < 128; ++step) {
      t.Step(controls);
      if ((step + 1) % kChecksumEvery == 0)
        for (size_t i = 0; i < t.sessions.size(); ++i) t.sessions[i]->SubmitChecksum(step + 1, step == 127 ? c.at128[i] : 7u);
    }
    t.PollAll();
    for (size_t i = 0; i < t.sessions.size(); ++i) {
      Session& s = *t.sessions[i];
      SCOPED_TRACE("machine " + std::to_string(i + 1));
      const std::vector<std::string> notices = s.TakeNotices();
      if (c.goesOn[i]) {
        EXPECT_EQ(s.GetPhase(), Phase::Running) << s.EndMessage();
        // Every machine that differed is announced.
        for (size_t k = 0; k < c.goesOn.size(); ++k) {
          if (c.goesOn[k]) continue;
          const std::string notice = "Machine " + std::to_string(k + 1) +
                                     " went out of step with the others: its players are out.";
          EXPECT_NE(std::find(notices.begin(), notices.end(), notice), notices.end()) << notice;
        }
        continue;
      }
      EXPECT_EQ(s.GetEndReason(), EndReason::Desync);
      EXPECT_EQ(s.DesyncStep(), 128u);
      EXPECT_EQ(s.EndMessage(), "The machines went out of step at step 128.");
      // The end message says it; a notice saying it again would show twice.
      for (const std::string& notice : notices) EXPECT_EQ(notice.find("out of step"), std::string::npos);
      EXPECT_EQ(s.History().size(), 128u);
    }
    // Those that go on play on together, without the players that left.
    std::vector<std::vector<uint8_t>> still;
    for (size_t i = 0; i < c.goesOn.size(); ++i) still.push_back(c.goesOn[i] ? controls[i] : std::vector<uint8_t>{});
    for (int n = 0; n < 8 && c.goesOn[0]; ++n) {
      const auto ins = t.Step(still);
      for (size_t i = 0; i < ins.size(); ++i) {
        if (c.goesOn[i]) {
          EXPECT_TRUE(ins[i]) << "machine " << i + 1 << " stalled";
        }
      }
    }
  }
}

// A machine that sends no checksum is taken for one that differs, once the
// host has played a while past the checkpoint.
TEST(NetSession, AMachineThatSendsNoChecksumIsOutOfStep) {
  Table t({1, 1, 1});
  ASSERT_TRUE(t.StartBattle());
  uint32_t step = 0;
  for (; step < kChecksumEvery + kChecksumGraceSteps - 1; ++step) {
    t.Step({{1}, {2}, {3}});
    if ((step + 1) % kChecksumEvery == 0)
      for (size_t i = 0; i < 2; ++i) t.sessions[i]->SubmitChecksum(step + 1, 7);
    ASSERT_EQ(t.sessions[2]->GetPhase(), Phase::Running) << "dropped at step " << step;
  }
  for (int n = 0; n < 4; ++n) t.Step({{1}, {2}, {3}});
  EXPECT_EQ(t.Host().GetPhase(), Phase::Running);
  EXPECT_EQ(t.sessions[1]->GetPhase(), Phase::Running);
  EXPECT_EQ(t.sessions[2]->GetEndReason(), EndReason::Desync);
  const auto notices = t.sessions[1]->TakeNotices();
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back(), "Machine 3 went out of step with the others: its players are out.");
}

// A machine that keeps answering (keep-alives) but sends no steps holds
// everyone up: after 10 seconds of waiting for it in vain it is dropped.
// A machine that the host itself does not wait for (the host is not
// playing steps, say between rounds) is not.
TEST(NetSession, KeepAlivesWithoutStepsAreDroppedAfterTenSeconds) {
  struct Case {
    const char* what;
    bool hostTries;  // the host keeps trying to play the next step
    bool dropped;
  };
  for (const Case& c : {Case{"the host waits for it", true, true}, Case{"nobody waits", false, false}}) {
    SCOPED_TRACE(c.what);
    Table t({1, 1, 1});
    ASSERT_TRUE(t.StartBattle());
    for (int step = 0; step < 10; ++step) t.Step({{1}, {2}, {3}});
    uint32_t stalledFor = 0;
    bool droppedEarly = false;
    for (; stalledFor < kProgressLimitMs + 2000; stalledFor += 250) {
      t.now += 250;
      if (c.hostTries) {
        t.Host().SubmitLocal({1});
        t.sessions[1]->SubmitLocal({2});
      }
      t.PollAll();  // machine 3 polls (and so sends keep-alives), no steps
      if (c.hostTries) {
        t.Host().TryStep();
        t.sessions[1]->TryStep();
      }
      if (stalledFor + 250 < kProgressLimitMs && t.sessions[2]->GetPhase() != Phase::Running) droppedEarly = true;
    }
    EXPECT_FALSE(droppedEarly) << "dropped before 10 seconds";
    if (!c.dropped) {
      EXPECT_EQ(t.sessions[2]->GetPhase(), Phase::Running) << t.sessions[2]->EndMessage();
      continue;
    }
    EXPECT_EQ(t.sessions[2]->GetEndReason(), EndReason::Dropped);
    EXPECT_EQ(t.sessions[2]->EndMessage(),
              "The host waited 10 seconds for this machine's steps in vain: it left the match.");
    const auto notices = t.sessions[1]->TakeNotices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), "Machine 3 sent no steps for 10 seconds and was dropped: its players are out.");
    // The other two play on.
    for (int n = 0; n < 5; ++n) {
      const auto ins = t.Step({{1}, {2}});
      EXPECT_TRUE(ins[0] && ins[1]);
    }
  }
}

// A host that sends keep-alives but no steps: a joining machine gives up
// after 10 seconds and says why.
TEST(NetSession, AJoinerGivesUpOnAHostThatSendsNoSteps) {
  Table t({1, 1});
  ASSERT_TRUE(t.StartBattle());
  for (int step = 0; step < 10; ++step) t.Step({{1}, {2}});
  for (uint32_t waited = 0; waited <= kProgressLimitMs + 500; waited += 250) {
    t.now += 250;
    t.sessions[1]->SubmitLocal({2});
    t.PollAll();
    t.sessions[1]->TryStep();
  }
  EXPECT_EQ(t.sessions[1]->GetEndReason(), EndReason::NoProgress);
  EXPECT_EQ(t.sessions[1]->EndMessage(), "No steps came from the host for 10 seconds: the game is over.");
}

TEST(NetSession, ASilentMachineIsDroppedAndTheOthersPlayOn) {
  Table t({1, 1, 1});
  ASSERT_TRUE(t.StartBattle());
  for (int step = 0; step < 10; ++step) t.Step({{1}, {2}, {3}});
  // Machine 3 stops sending anything at all; the others wait for it, for
  // 5 seconds, then play on without it.
  t.hub.Silence(*t.links[1], t.hostLink);
  t.sessions.pop_back();
  std::vector<int> leaving[2];
  uint32_t leftAt[2] = {0, 0};
  int stalled = 0;
  for (int i = 0; i < 30; ++i) {
    if (i < 10) t.now += 1000;
    const auto ins = t.Step({{1}, {2}});
    for (size_t m = 0; m < 2; ++m) {
      if (!ins[m]) {
        ++stalled;
        continue;
      }
      if (!ins[m]->placesLeaving.empty()) {
        leaving[m] = ins[m]->placesLeaving;
        leftAt[m] = ins[m]->step;
      }
      if (ins[m]->step >= leftAt[m] && leftAt[m] > 0) {
        EXPECT_EQ(ins[m]->controls[3], 0) << "a dropped machine's player holds nothing";
      }
    }
  }
  EXPECT_GT(stalled, 0) << "nobody waited for the silent machine";
  EXPECT_EQ(t.Host().NextStep(), t.sessions[1]->NextStep());
  EXPECT_GT(t.Host().NextStep(), 25u) << "play went on after the drop";
  EXPECT_EQ(leaving[0], (std::vector<int>{3}));
  EXPECT_EQ(leaving[1], (std::vector<int>{3}));
  EXPECT_EQ(leftAt[0], leftAt[1]);
  const auto notices = t.sessions[1]->TakeNotices();
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back(), "Machine 3 was silent for 5 seconds and was dropped: its players are out.");
}

TEST(NetSession, AMachineThatLeavesStopsAtOneStepForAll) {
  Table t({1, 1, 1});
  ASSERT_TRUE(t.StartBattle());
  for (int step = 0; step < 10; ++step) t.Step({{1}, {2}, {3}});
  t.sessions[1]->Leave();
  EXPECT_EQ(t.sessions[1]->EndMessage(), "You left the network game.");
  std::swap(t.sessions[1], t.sessions[2]);
  t.sessions.pop_back();
  uint32_t leftAt[2] = {UINT32_MAX, UINT32_MAX};
  for (int step = 0; step < 10; ++step) {
    const auto ins = t.Step({{1}, {3}});
    for (size_t i = 0; i < 2; ++i) {
      ASSERT_TRUE(ins[i]);
      if (!ins[i]->placesLeaving.empty()) leftAt[i] = ins[i]->step;
    }
  }
  EXPECT_NE(leftAt[0], UINT32_MAX);
  EXPECT_EQ(leftAt[0], leftAt[1]);
}

TEST(NetSession, TheHostLeavingOrFallingSilentEndsTheMatch) {
  {
    Table t({1, 1});
    ASSERT_TRUE(t.StartBattle());
    t.Step({{0}, {0}});
    t.Host().Leave();
    t.PollAll();
    EXPECT_EQ(t.sessions[1]->GetEndReason(), EndReason::HostLeft);
    EXPECT_EQ(t.sessions[1]->EndMessage(), "The host left: the game is over.");
  }
  {
    Table t({1, 1});
    ASSERT_TRUE(t.StartBattle());
    t.hub.Silence(*t.links[0], t.hostLink);
    t.now += kSilenceLimitMs + 1;
    t.sessions[1]->Poll(t.now);
    EXPECT_EQ(t.sessions[1]->GetEndReason(), EndReason::HostLeft);
    EXPECT_EQ(t.sessions[1]->EndMessage(), "The host has been silent for 5 seconds.");
  }
}

TEST(NetSession, AMachineSendingForAnotherOrOutOfStepIsDropped) {
  struct Case {
    const char* what;
    Message message;
  };
  auto run = [](uint8_t machine, uint32_t first, size_t count, std::vector<uint8_t> controls) {
    return StepControls{machine, first, std::vector<MachineStep>(count, MachineStep{controls})};
  };
  const std::vector<Case> cases = {
      {"steps in another machine's name", run(2, 2, 1, {1})},
      {"too many players", run(1, 2, 1, {1, 1})},
      {"a step far ahead", run(1, 2, 8, {1})},  // steps 2..9 while the host plays step 0
      {"steps far ahead after a gap", run(1, 20, 1, {1})},
      {"steps acknowledged that were never sent", Received{1, {3, 0, 2, 0}}},
      {"a checksum far ahead", Checksum{1, 6400, 1}},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    Table t({1, 1, 1});
    ASSERT_TRUE(t.StartBattle());
    t.links[0]->Send(t.hostLink.Id(), Encode(cases[k].message));
    t.PollAll();
    EXPECT_EQ(t.sessions[1]->GetEndReason(), EndReason::Dropped) << cases[k].what;
    EXPECT_EQ(t.sessions[2]->GetPhase(), Phase::Running) << cases[k].what;
    const auto notices = t.sessions[2]->TakeNotices();
    ASSERT_FALSE(notices.empty()) << cases[k].what;
    EXPECT_EQ(notices.back(), "Machine 2 sent what this game cannot read: its players are out.") << cases[k].what;
  }
}

TEST(NetSession, LostDoubledAndLateStepsStillMakeTheSameMatchEverywhere) {
  // Steps travel unreliably; each Steps message repeats what the receiver
  // has not acknowledged, so a loss is made up by a later one. Patterns of
  // fates, from every third packet lost to most of them.
  using Fate = FakeHub::Fate;
  struct Case {
    const char* what;
    std::function<Fate(uint64_t)> fate;
    bool loses;
  };
  const Case cases[] = {
      {"every third lost", [](uint64_t n) { return n % 3 == 2 ? Fate::Lose : Fate::Deliver; }, true},
      {"doubled and late", [](uint64_t n) { return n % 4 == 1 ? Fate::Twice : n % 4 == 3 ? Fate::Late : Fate::Deliver; },
       false},
      // At random, so that no one kind of packet is always the one lost.
      {"four in five lost",
       [random = std::mt19937(5)](uint64_t) mutable { return random() % 5 == 0 ? Fate::Deliver : Fate::Lose; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t({1, 2, 1});
    ASSERT_TRUE(t.StartBattle());
    t.hub.unreliableFate = c.fate;
    // Machine i's n-th control states, and a pause asked for by machine 3
    // at step 30 and lifted by the host at step 60.
    auto state = [](size_t i, uint32_t n, size_t player) { return uint8_t((n * (3 + i) + player * 7 + i) % 64); };
    std::vector<uint32_t> submitted(3, 0);
    std::vector<std::vector<StepInput>> played(3);
    for (int round = 0; round < 4000 && played[0].size() < 150; ++round) {
      t.now += 5;
      for (size_t i = 0; i < 3; ++i) {
        Session& s = *t.sessions[i];
        if (s.NextStep() == 30 && i == 2 && submitted[i] == 30) s.RequestPause(true);
        if (s.NextStep() == 60 && i == 0 && submitted[i] == 60) s.RequestPause(false);
        if (s.WantsLocal()) {
          std::vector<uint8_t> controls;
          for (size_t p = 0; p < s.LocalPlaces().size(); ++p) controls.push_back(state(i, submitted[i], p));
          s.SubmitLocal(controls);
          ++submitted[i];
        }
        if (auto in = s.TryStep()) played[i].push_back(*in);
      }
      t.PollAll(1);
    }
    ASSERT_GE(played[0].size(), 150u) << "play stalled";
    EXPECT_EQ(t.hub.unreliableLost > 0, c.loses);
    for (size_t i = 0; i < 3; ++i) ASSERT_EQ(t.sessions[i]->GetPhase(), Phase::Running) << t.sessions[i]->EndMessage();
    const size_t common = std::min({played[0].size(), played[1].size(), played[2].size()});
    for (size_t n = 0; n < common; ++n) {
      for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(played[i][n].controls, played[0][n].controls) << "step " << n;
        EXPECT_EQ(played[i][n].paused, played[0][n].paused) << "step " << n;
      }
      // The states of step n are the (n - 2)-th each machine sent.
      const auto& controls = played[0][n].controls;
      const uint32_t k = n < 2 ? 0 : uint32_t(n - 2);
      EXPECT_EQ(controls[1], n < 2 ? 0 : state(0, k, 0)) << "step " << n;
      EXPECT_EQ(controls[2], n < 2 ? 0 : state(1, k, 0)) << "step " << n;
      EXPECT_EQ(controls[3], n < 2 ? 0 : state(1, k, 1)) << "step " << n;
      EXPECT_EQ(controls[4], n < 2 ? 0 : state(2, k, 0)) << "step " << n;
      EXPECT_EQ(played[0][n].paused, n >= 32 && n < 62) << "step " << n;
    }
  }
}

TEST(NetSession, StepsOfAMachineThatLeftStillReachTheOthersUpToItsLastStep) {
  // Machine 2's steps reach the host, but none of the host's reach machine
  // 3; then machine 2 leaves. Machine 3 hears of the leave (reliably) at a
  // step it has no states of machine 2 for yet: the host keeps sending
  // them until machine 3 has them, and both play the same steps.
  Table t({1, 1, 1});
  ASSERT_TRUE(t.StartBattle());
  std::vector<StepInput> played[2];  // the host's and machine 3's
  auto round = [&](bool withSecond) {
    t.now += 20;
    t.sessions[0]->SubmitLocal({uint8_t(t.sessions[0]->NextStep() % 64)});
    if (withSecond) t.sessions[1]->SubmitLocal({uint8_t((t.sessions[1]->NextStep() * 3) % 63 + 1)});
    t.sessions[2]->SubmitLocal({7});
    t.PollAll(2);
    for (size_t i : {size_t(0), size_t(2)})
      while (auto in = t.sessions[i]->TryStep()) played[i == 0 ? 0 : 1].push_back(*in);
    if (withSecond) t.sessions[1]->TryStep();
  };
  for (int r = 0; r < 5; ++r) round(true);
  t.hub.unreliableCut = {{t.hostLink.Id(), t.links[1]->Id()}};
  for (int r = 0; r < 4; ++r) round(true);
  const size_t thirdBefore = played[1].size();
  t.sessions[1]->Leave();
  t.PollAll();
  t.hub.unreliableCut.clear();
  for (int r = 0; r < 20; ++r) {
    t.now += 20;
    for (size_t i : {size_t(0), size_t(2)}) t.sessions[i]->SubmitLocal({uint8_t(i)});
    t.PollAll(2);
    for (size_t i : {size_t(0), size_t(2)})
      while (auto in = t.sessions[i]->TryStep()) played[i == 0 ? 0 : 1].push_back(*in);
  }
  ASSERT_EQ(t.sessions[2]->GetPhase(), Phase::Running) << t.sessions[2]->EndMessage();
  EXPECT_GT(played[1].size(), thirdBefore + 5) << "machine 3 caught up";
  uint32_t leftAt[2] = {UINT32_MAX, UINT32_MAX};
  const size_t common = std::min(played[0].size(), played[1].size());
  for (size_t n = 0; n < common; ++n) {
    EXPECT_EQ(played[1][n].controls, played[0][n].controls) << "step " << n;
    for (int m = 0; m < 2; ++m)
      if (!played[m][n].placesLeaving.empty()) leftAt[m] = played[m][n].step;
  }
  EXPECT_NE(leftAt[0], UINT32_MAX);
  EXPECT_EQ(leftAt[0], leftAt[1]);
  EXPECT_GT(leftAt[0], thirdBefore) << "the leave came before machine 3 had machine 2's last steps";
  // Machine 2's states were played up to where it stopped.
  EXPECT_NE(played[1][leftAt[1] - 1].controls[2], 0);
}

TEST(NetSession, AGapInTheStepsWaitsForTheRunThatFillsIt) {
  Table t({1, 1});
  ASSERT_TRUE(t.StartBattle());
  auto run = [](uint32_t first, std::vector<uint8_t> states) {
    StepControls s{1, first, {}};
    for (uint8_t c : states) s.steps.push_back(MachineStep{{c}});
    return Encode(s);
  };
  // Steps 3 and 4 come before step 2; then 2..4 again, then a copy.
  t.Host().SubmitLocal({9});
  t.links[0]->SendUnreliable(t.hostLink.Id(), run(3, {13, 14}));
  t.Host().Poll(t.now);
  ASSERT_TRUE(t.Host().TryStep());  // steps 0 and 1 hold nothing
  ASSERT_TRUE(t.Host().TryStep());
  EXPECT_FALSE(t.Host().TryStep()) << "step 2 without machine 2's states";
  t.links[0]->SendUnreliable(t.hostLink.Id(), run(2, {12, 13, 14}));
  t.links[0]->SendUnreliable(t.hostLink.Id(), run(2, {12, 13, 14}));
  t.Host().Poll(t.now);
  EXPECT_EQ(t.Host().GetPhase(), Phase::Running);
  const auto in = t.Host().TryStep();
  ASSERT_TRUE(in);
  EXPECT_EQ(in->step, 2u);
  EXPECT_EQ(in->controls[1], 9);
  EXPECT_EQ(in->controls[2], 12);
}

// Players added and taken away in the lobby: the host decides against the
// free places, every machine's lobby shows the counts, and the seat table
// gives each machine that many places in machine order.
TEST(NetSession, PlayersAddedInTheLobbyTakeTheFreePlacesAndTheSeats) {
  struct Change {
    size_t machine;
    bool more;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> players;  // at the start, per machine
    std::vector<Change> changes;
    bool together;                 // all asked before the host reads any
    std::vector<uint8_t> expected;
    std::vector<std::vector<int>> places;
  };
  const Case cases[] = {
      {"a second player at the joining machine", {1, 1}, {{1, true}}, false, {1, 2}, {{1}, {2, 3}}},
      {"three asked for at once, two places free", {1, 1}, {{1, true}, {1, true}, {1, true}}, true, {1, 3},
       {{1}, {2, 3, 4}}},
      {"the host's own players too", {1, 1}, {{0, true}, {0, true}, {0, true}}, false, {3, 1}, {{1, 2, 3}, {4}}},
      {"never fewer than one", {2, 1}, {{1, false}, {0, false}, {0, false}}, false, {1, 1}, {{1}, {2}}},
      {"two machines asking for the last place: the first asked gets it", {1, 1, 1}, {{2, true}, {1, true}}, true,
       {1, 1, 2}, {{1}, {2}, {3, 4}}},
      {"a place given up is free for another", {2, 2}, {{0, false}, {1, true}}, false, {1, 3}, {{1}, {2, 3, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t(c.players);
    for (const Change& ch : c.changes) {
      Session& s = *t.sessions[ch.machine];
      if (ch.more) s.AddLocalPlayer();
      else s.RemoveLocalPlayer();
      if (!c.together) t.PollAll();
    }
    t.PollAll();
    for (size_t i = 0; i < t.sessions.size(); ++i) {
      EXPECT_EQ(t.sessions[i]->LocalPlayerCount(), c.expected[i]) << "machine " << i + 1;
      // Every machine's lobby lists the same counts.
      for (const auto& viewer : t.sessions) {
        const auto& rows = viewer->Lobby().machines;
        ASSERT_EQ(rows.size(), t.sessions.size());
        EXPECT_EQ(rows[i].players, c.expected[i]);
      }
    }
    ASSERT_TRUE(t.StartBattle());
    for (size_t i = 0; i < t.sessions.size(); ++i) {
      EXPECT_EQ(t.sessions[i]->GetPhase(), Phase::Running) << "machine " << i + 1;
      EXPECT_EQ(t.sessions[i]->LocalPlaces(), c.places[i]) << "machine " << i + 1;
    }
  }
}

TEST(NetSession, AddingAPlayerIsRefusedHereWhenTheLobbyKnownHereIsFull) {
  Table t({2, 2});
  EXPECT_EQ(t.sessions[1]->FreePlaces(), 0);
  EXPECT_FALSE(t.sessions[1]->AddLocalPlayer());
  EXPECT_FALSE(t.Host().AddLocalPlayer());
  Session& joiner = *t.sessions[1];
  ASSERT_TRUE(joiner.RemoveLocalPlayer());
  t.PollAll();
  EXPECT_EQ(joiner.FreePlaces(), 1);
  EXPECT_EQ(t.Host().FreePlaces(), 1);
  // Once the match runs the count is settled.
  ASSERT_TRUE(t.StartBattle());
  EXPECT_FALSE(joiner.AddLocalPlayer());
  EXPECT_FALSE(t.Host().AddLocalPlayer());
  EXPECT_EQ(joiner.LocalPlaces(), (std::vector<int>{3}));
}

TEST(NetSession, PeopleAddedLaterComeBeforeTheHostsComputerPlayers) {
  Table t({1, 1});
  t.Host().SetComputers(2);
  t.PollAll();
  EXPECT_EQ(t.sessions[1]->Lobby().computers, 2);
  t.sessions[1]->AddLocalPlayer();
  t.PollAll();
  EXPECT_EQ(t.sessions[1]->Lobby().computers, 1) << "the new person takes a computer's place";
  t.Host().AddLocalPlayer();
  t.PollAll();
  EXPECT_EQ(t.sessions[1]->Lobby().computers, 0);
  EXPECT_EQ(t.Host().FreePlaces(), 0);
  // Taken away again, the computer player comes back.
  t.Host().RemoveLocalPlayer();
  t.PollAll();
  EXPECT_EQ(t.sessions[1]->Lobby().computers, 1);
  t.AllReady();
  MatchSettings base;
  base.gameKind = 2;
  // Asked for more computers than there are places: the people keep theirs.
  ASSERT_TRUE(t.Host().Start(base, 5, {2, 2, 2}));
  t.PollAll();
  const std::vector<Seat> seats = t.sessions[1]->Settings().seats;
  ASSERT_EQ(seats.size(), 4u);
  EXPECT_EQ(seats[0].machine, 0);
  EXPECT_EQ(seats[1].machine, 1);
  EXPECT_EQ(seats[2].machine, 1);
  EXPECT_EQ(seats[3].machine, kComputerSeat);
}

TEST(NetSession, ARequestTheStartOvertakesLeavesTheCountAsTheSeatTableSays) {
  Table t({1, 1});
  t.AllReady();
  // Asked for, but the host starts before it reads the request.
  ASSERT_TRUE(t.sessions[1]->AddLocalPlayer());
  MatchSettings base;
  base.gameKind = 2;
  ASSERT_TRUE(t.Host().Start(base, 8));
  t.PollAll();
  for (auto& s : t.sessions) {
    EXPECT_EQ(s->GetPhase(), Phase::Running);
    EXPECT_EQ(s->Settings().seats.size(), 2u);
  }
  EXPECT_EQ(t.sessions[1]->LocalPlaces(), (std::vector<int>{2}));
  const auto ins = t.Step({{1}, {2}});
  for (const auto& in : ins) EXPECT_TRUE(in);
}


// Connections that never say hello hold no place for long: after 2
// seconds they are closed, and one address holds at most four at a time
// (the fifth is told at once that the lobby is full).
TEST(NetSession, ConnectionsThatNeverSayHelloAreClosedAndLimitedPerAddress) {
  Table t({1});
  std::vector<FakeEndpoint*> mute;
  for (int i = 0; i < kMaxConnectionsPerAddress + 1; ++i) {
    FakeEndpoint& e = t.hub.Add();
    t.hub.addressOf[e.Id()] = "10.0.0.9";
    t.hub.Connect(e, t.hostLink);
    mute.push_back(&e);
  }
  t.PollAll();
  auto refusedOrClosed = [&](FakeEndpoint& e) {
    bool closed = false;
    std::optional<RefuseReason> refusal;
    for (net::TransportEvent ev = e.Poll(); ev.kind != net::TransportEvent::Kind::None; ev = e.Poll()) {
      if (ev.kind == net::TransportEvent::Kind::Disconnected) closed = true;
      std::string error;
      if (ev.kind == net::TransportEvent::Kind::Received)
        if (auto m = Decode(ev.bytes, error); m && std::holds_alternative<Refused>(*m))
          refusal = std::get<Refused>(*m).reason;
    }
    return std::make_pair(closed, refusal);
  };
  for (int i = 0; i < kMaxConnectionsPerAddress; ++i) {
    auto [closed, refusal] = refusedOrClosed(*mute[size_t(i)]);
    EXPECT_FALSE(closed) << "connection " << i + 1 << " closed before its deadline";
  }
  auto [fifthClosed, fifthRefusal] = refusedOrClosed(*mute.back());
  EXPECT_TRUE(fifthClosed);
  EXPECT_EQ(fifthRefusal, RefuseReason::LobbyFull);
  // An honest machine from another address gets in meanwhile.
  FakeEndpoint& honest = t.hub.Add();
  t.hub.addressOf[honest.Id()] = "10.0.0.2";
  t.sessions.push_back(std::make_unique<Session>(Session::Join(honest, 1)));
  t.hub.Connect(honest, t.hostLink);
  t.PollAll();
  EXPECT_EQ(t.sessions[1]->GetPhase(), Phase::Lobby);
  t.now += kHelloDeadlineMs - 1;
  t.PollAll();
  EXPECT_FALSE(refusedOrClosed(*mute[0]).first) << "closed before 2 seconds";
  t.now += 1;
  t.PollAll();
  for (int i = 0; i < kMaxConnectionsPerAddress; ++i)
    EXPECT_TRUE(refusedOrClosed(*mute[size_t(i)]).first) << "connection " << i + 1 << " still open";
  EXPECT_EQ(t.sessions[1]->GetPhase(), Phase::Lobby) << "the honest machine stays";
  EXPECT_EQ(t.Host().Lobby().machines.size(), 2u);
}

// A host that leaves says so; a connection that ends without a word (the
// transport gave up on it) is called lost, in the lobby and in the match.
TEST(NetSession, AHostThatLeftAndALostConnectionReadAsSuch) {
  struct Case {
    const char* what;
    bool started;
    bool hostLeaves;  // else the link breaks
    const char* message;
  };
  const Case cases[] = {
      {"the host leaves the lobby", false, true, "The host left: the game is over."},
      {"the host leaves the match", true, true, "The host left: the game is over."},
      {"the lobby's connection breaks", false, false, "The connection to the host was lost: the game is over."},
      {"the match's connection breaks", true, false, "The connection to the host was lost: the game is over."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t({1, 1});
    if (c.started) {
      ASSERT_TRUE(t.StartBattle());
    }
    if (c.hostLeaves) t.Host().Leave();
    else t.hub.Cut(t.hostLink.Id(), t.links[0]->Id());
    t.PollAll();
    EXPECT_EQ(t.sessions[1]->GetPhase(), Phase::Ended);
    EXPECT_EQ(t.sessions[1]->EndMessage(), c.message);
  }
  // The host, for its part, says a joining machine's connection was lost.
  Table t({1, 1, 1});
  ASSERT_TRUE(t.StartBattle());
  t.hub.Cut(t.hostLink.Id(), t.links[1]->Id());
  t.PollAll();
  const auto notices = t.sessions[1]->TakeNotices();
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back(), "Machine 3 lost its connection: its players are out.");
}

// The host removes a machine from the lobby (one that never says ready
// holds up the start); that machine is told so.
TEST(NetSession, TheHostRemovesAMachineFromTheLobby) {
  Table t({1, 1, 1});
  t.Host().SetReady(true);
  t.sessions[1]->SetReady(true);
  t.PollAll();
  EXPECT_FALSE(t.Host().CanStart()) << "machine 3 is not ready";
  EXPECT_FALSE(t.sessions[1]->RemoveMachine(2)) << "only the host removes";
  EXPECT_FALSE(t.Host().RemoveMachine(0));
  ASSERT_TRUE(t.Host().RemoveMachine(2));
  t.PollAll();
  EXPECT_EQ(t.sessions[2]->GetEndReason(), EndReason::Dropped);
  EXPECT_EQ(t.sessions[2]->EndMessage(), "The host removed this machine from the lobby.");
  EXPECT_EQ(t.sessions[1]->GetPhase(), Phase::Lobby);
  EXPECT_EQ(t.sessions[1]->Lobby().machines.size(), 2u);
  EXPECT_TRUE(t.Host().CanStart());
  EXPECT_FALSE(t.Host().RemoveMachine(2)) << "gone already";
}

// When the only rival machine of a battle leaves, the match ends with the
// notice that it left; with a computer player, or in the story game, the
// host plays on.
TEST(NetSession, ABattleWithNoRivalLeftEnds) {
  struct Case {
    const char* what;
    uint8_t kind;
    uint8_t computers;
    bool ends;
  };
  const Case cases[] = {
      {"a battle of two machines", kBattleMatch, 0, true},
      {"a battle with a computer player", kBattleMatch, 1, false},
      {"the story game", kStoryMatch, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t({1, 1});
    t.AllReady();
    MatchSettings base;
    base.gameKind = c.kind;
    ASSERT_TRUE(t.Host().Start(base, 9, std::vector<uint8_t>(c.computers, 2)));
    t.PollAll();
    for (int n = 0; n < 5; ++n) t.Step({{1}, {2}});
    t.sessions[1]->Leave();
    t.PollAll();
    const auto notices = t.Host().TakeNotices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), "Machine 2 left: its players are out.");
    if (c.ends) {
      EXPECT_EQ(t.Host().GetEndReason(), EndReason::Alone);
      EXPECT_EQ(t.Host().EndMessage(), "Machine 2 has left: no rival is left, the game is over.");
    } else {
      EXPECT_EQ(t.Host().GetPhase(), Phase::Running);
    }
  }
}

// Every machine's lobby shows what the host will start.
TEST(NetSession, TheLobbyTellsEveryMachineWhatWillBePlayed) {
  Table t({1, 1});
  t.Host().SetPlan(kStoryMatch, 5, 3);
  t.PollAll();
  EXPECT_EQ(t.sessions[1]->Lobby().gameKind, kStoryMatch);
  EXPECT_EQ(t.sessions[1]->Lobby().wins, 5);
  EXPECT_EQ(t.sessions[1]->Lobby().computerSkill, 3);
  t.sessions[1]->SetPlan(kBattleMatch, 1, 1);  // not the joiner's to say
  t.PollAll();
  EXPECT_EQ(t.sessions[1]->Lobby().gameKind, kStoryMatch);
}


// A joining machine that toggles ready as fast as it can does not make the
// host send a lobby state to every machine for each toggle; the last state
// still reaches everyone.
TEST(NetSession, LobbyStatesAreRateLimited) {
  Table t({1, 1, 1});
  t.PollAll();
  auto lobbies = [&](FakeEndpoint& e) {
    size_t n = 0;
    for (net::TransportEvent ev = e.Poll(); ev.kind != net::TransportEvent::Kind::None; ev = e.Poll()) {
      std::string error;
      if (ev.kind != net::TransportEvent::Kind::Received) continue;
      if (auto m = Decode(ev.bytes, error); m && std::holds_alternative<LobbyState>(*m)) ++n;
    }
    return n;
  };
  lobbies(*t.links[1]);
  for (int i = 0; i < 2000; ++i) t.links[0]->Send(t.hostLink.Id(), Encode(Ready{i % 2 == 0}));
  t.Host().Poll(t.now);
  EXPECT_LE(lobbies(*t.links[1]), size_t(kLobbyBurst));
  // Machine 2 ends not ready (the last toggle); within a second everyone
  // knows.
  t.links[0]->Send(t.hostLink.Id(), Encode(Ready{true}));
  for (int i = 0; i < 10; ++i) {
    t.now += kLobbyRefillMs;
    t.Host().Poll(t.now);
  }
  t.sessions[2]->Poll(t.now);
  bool ready = false;
  for (const LobbyMachine& m : t.sessions[2]->Lobby().machines)
    if (m.machine == 1) ready = m.ready;
  EXPECT_TRUE(ready);
}

// A joining machine that sends its steps but acknowledges none of the
// others' would have them kept for ever: it is dropped after 10 seconds of
// steps.
// The steps kept for a match's record stop at their limit, and say so.
TEST(NetSession, TheKeptStepsStopAtTheirLimit) {
  Table t({1, 1});
  for (auto& s : t.sessions) s->SetHistoryLimit(40);
  ASSERT_TRUE(t.StartBattle());
  std::vector<StepInput> played;  // as the host played them
  for (uint8_t n = 0; n < 60; ++n) {
    const auto ins = t.Step({{uint8_t(n & kControlBits)}, {uint8_t((n * 7) & kControlBits)}});
    if (ins[0]) played.push_back(*ins[0]);
  }
  ASSERT_GT(played.size(), 45u);
  ASSERT_NE(played[30].controls[1], 0) << "the steps kept must hold the machines' controls";
  for (auto& s : t.sessions) {
    EXPECT_FALSE(s->HistoryComplete());
    const std::vector<StepInput> kept = s->History();
    ASSERT_EQ(kept.size(), 40u);
    for (uint32_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].step, i);
      EXPECT_EQ(kept[i].controls, played[i].controls) << "step " << i;
      EXPECT_EQ(kept[i].paused, played[i].paused) << "step " << i;
    }
  }
}

// Another build or another archive is refused at the door, with a word
// that says which, rather than going out of step during play.
TEST(NetSession, AJoinerOfAnotherBuildOrArchiveIsRefusedSayingWhich) {
  const GameIdentity host{"1.0.0.1", 0xCAFEF00D, 4'000'000};
  struct Case {
    const char* what;
    GameIdentity joiner;
    EndReason reason;
    const char* joinerReads;  // "" when the joiner is seated
    const char* hostReads;
  } cases[] = {
      {"the same game", host, EndReason::None, "", "Machine 2 joined."},
      {"another build", {"1.0.0.2", 0xCAFEF00D, 4'000'000}, EndReason::DifferentProgram,
       "The host runs version 1.0.0.1 of the game; this machine runs 1.0.0.2.",
       "A machine running version 1.0.0.2 of the game tried to join."},
      {"another archive", {"1.0.0.1", 0xCAFEF00E, 4'000'000}, EndReason::DifferentArchive,
       "The host plays another resource.dat.", "A machine with another resource.dat tried to join."},
      {"an archive of another size", {"1.0.0.1", 0xCAFEF00D, 4'000'001}, EndReason::DifferentArchive,
       "The host plays another resource.dat.", "A machine with another resource.dat tried to join."},
  };
  for (const Case& c : cases) {
    FakeHub hub;
    FakeEndpoint& a = hub.Add();
    FakeEndpoint& b = hub.Add();
    Session h = Session::Host(a, 1, host);
    Session j = Session::Join(b, 1, c.joiner);
    hub.Connect(b, a);
    for (int i = 0; i < 4; ++i) {
      h.Poll(1000);
      j.Poll(1000);
    }
    EXPECT_EQ(j.GetEndReason(), c.reason) << c.what;
    EXPECT_EQ(j.EndMessage(), c.joinerReads) << c.what;
    const auto notices = h.TakeNotices();
    ASSERT_FALSE(notices.empty()) << c.what;
    EXPECT_EQ(notices.back(), c.hostReads) << c.what;
  }
}

TEST(NetSession, AMachineThatAcknowledgesNothingIsDropped) {
  Table t({1, 1});
  ASSERT_TRUE(t.StartBattle());
  // Machine 2 turns hostile: its link sends steps (reliably) but never a
  // Received; what the host sends it is read and thrown away.
  uint32_t n = 0;
  bool dropped = false;
  for (; n < kMaxUnackedSteps + 40 && !dropped; ++n) {
    t.now += 16;
    t.Host().SubmitLocal({1});
    t.links[0]->Send(t.hostLink.Id(), Encode(StepControls{1, n + 2, {MachineStep{{2}}}}));
    t.Host().Poll(t.now);
    t.Host().TryStep();
    for (net::TransportEvent e = t.links[0]->Poll(); e.kind != net::TransportEvent::Kind::None; e = t.links[0]->Poll())
      if (e.kind == net::TransportEvent::Kind::Disconnected) dropped = true;
  }
  EXPECT_TRUE(dropped);
  EXPECT_GT(n, kMaxUnackedSteps - 10) << "dropped too early";
  EXPECT_EQ(t.Host().GetEndReason(), EndReason::Alone) << "no rival is left";
}

}  // namespace
}  // namespace zmx::net
