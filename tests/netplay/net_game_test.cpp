// Whole network games (battles, and a story stage): each machine a game of
// its own in a child process (the game state is per process) with its own
// game folder, on the headless platform, over ENet on loopback. Computer
// players steer each machine's places from that machine's view and their
// control states travel as a person's would. Play runs faster than time
// (the step pacing reads a clock that runs ahead); the silence rules read
// real time. A match that went out of step is played again from each
// machine's record.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "ai/brain.h"
#include "ai/field_view.h"
#include "app/game_state.h"
#include "app/main_form.h"
#include "app/net_match.h"
#include "flow/network_screen.h"
#include "net_lossy_relay.h"
#include "platform/enet/enet_network.h"
#include "platform/enet/enet_transport.h"
#include "net/lobby_link.h"
#include "match_run.h"
#include "replay_run.h"
#include "test_support.h"

namespace zmx {
namespace {

std::string Archive() { return std::string(ZMX_TEST_BINARY_DIR) + "/game/resource.dat"; }

uint32_t RealMs() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Where a player holding `c` for one pass of play gets to, as far as the
// view tells: a step along the way it pushes, snapped onto the lane when
// less than a step off it, and no further than the middle of its cell when
// the cell ahead is closed.
void WalkOnePass(const ai::FieldView& view, ai::SeatView& me, const ai::Controls& c) {
  const double d = me.speed == 1.0 ? 0.0625 : me.speed > 1.0 ? 0.08333333 : 0.03125;
  const int dx = c.left ? -1 : c.right ? 1 : 0, dy = dx != 0 ? 0 : c.up ? -1 : c.down ? 1 : 0;
  if (dx == 0 && dy == 0) return;
  double& along = dx != 0 ? me.col : me.row;
  double& across = dx != 0 ? me.row : me.col;
  const int step = dx != 0 ? dx : dy;
  if (std::fabs(across - std::round(across)) < d) across = std::round(across);
  const double centre = std::round(along);
  const int aheadCol = dx != 0 ? int(centre) + dx : int(std::round(me.col));
  const int aheadRow = dy != 0 ? int(centre) + dy : int(std::round(me.row));
  const bool open = ai::OnField(aheadCol, aheadRow) && view.Walkable(ai::CellOf(aheadCol, aheadRow));
  along += step * d;
  if (!open && (along - centre) * step > 0) along = centre;
}

struct MachinePlan {
  bool host = false;
  uint16_t port = 0;        // the host listens here; the others connect here
  int machines = 2;         // the host starts once this many are in the lobby
  int players = 1;
  int computers = 0;        // the host adds these (skill normal) to the battle
  int gameKind = 2;         // 1: a story game from stage 1
  int difficulty = 2;
  ai::SkillLevel skill = ai::SkillLevel::Easy;  // of the brains at this machine's places
  int wins = 1;
  int arena = 13;           // a small arena: rounds are short
  uint32_t speed = 40;      // play runs this many times faster than time
  // The brains steer from where their own walk will be when the controls
  // they choose now take effect (the input delay later), as a person
  // playing over a network learns to; without it they overshoot turns.
  bool foresee = false;
  uint32_t stopAfterSteps = 0;  // 0: play the battle to its results
  int stopAtStage = 0;          // a story game stops once this stage is reached
  int vanishing = -1;           // this machine ends without a word ...
  uint32_t vanishAfterSteps = 0;  // ... after this many steps
  int disturbing = -1;            // this machine's play state is changed ...
  uint32_t disturbAfterStep = 0;  // ... after this step
  int showing3d = -1;             // this machine shows the game in 3D
  int minimised = -1;             // this machine's window draws nothing once the match starts
  int otherArchive = -1;          // this machine's resource.dat has a byte more at its end
  uint32_t giveUpAfterMs = 240000;  // real time before a machine stops waiting
  std::string reportFolder;
  int index = 0;
  // Met through a lobby server at this port of loopback (0: the host's
  // address is given): the host's room code goes into the report folder,
  // where the joiners read it.
  uint16_t lobbyPort = 0;
  bool refuseDirect = false;       // the host refuses the direct path
  std::string wrongCode;           // the joiners ask for this code instead
};

// One machine, in a child process: plays, then writes what it saw.
[[noreturn]] void RunMachine(const MachinePlan& plan) {
  std::ostringstream report;
  // The machine ends with _Exit, which runs no destructor: its game folder
  // is removed by hand.
  std::string gameFolder;
  auto removeGameFolder = [&] {
    std::error_code ec;
    if (!gameFolder.empty()) std::filesystem::remove_all(gameFolder, ec);
  };
  auto finish = [&](int code) {
    std::ofstream(plan.reportFolder + "/machine" + std::to_string(plan.index)) << report.str();
    // Stays on the network until every machine has reported, so that no
    // machine is told the host left while it still plays.
    const uint32_t end = RealMs() + 30000;
    while (int32_t(RealMs() - end) < 0) {
      int reports = 0;
      for (int i = 0; i < plan.machines; ++i)
        reports += std::filesystem::exists(plan.reportFolder + "/machine" + std::to_string(i)) ? 1 : 0;
      if (reports == plan.machines) break;
      if (NetMatch* net = ActiveNetMatch()) net->Session().Poll(RealMs());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    removeGameFolder();
    std::_Exit(code);
  };
  replay::GameFolderCopy folder(Archive(), replay::DefaultSessionSettings() + "fps_max=1\r\n" +
                                               (plan.index == plan.showing3d ? "mode3d=1\r\n" : ""));
  if (plan.index == plan.otherArchive) std::ofstream(folder.Path() + "/resource.dat", std::ios::app) << '\0';
  ResetGameState();
  HeadlessInstanceMarker::ClearAll();
  GameFolder = folder.Path();
  gameFolder = folder.Path();
  HeadlessPlatform hp;
  const uint32_t start = RealMs();
  auto fastNow = [&] { return 1000 + (RealMs() - start) * plan.speed; };
  hp.clock.now = fastNow();
  TMainForm form(hp.platform);
  form.FormCreate();
  if (!StartupDone) {
    report << "error the game did not start\n";
    finish(1);
  }
  EnetNetwork network;
  std::string error;
  std::unique_ptr<net::ITransport> transport;
  net::LobbyLink* lobbyLink = nullptr;
  const std::string codeFile = plan.reportFolder + "/room";
  if (plan.lobbyPort) {
    const net::Endpoint lobby{0x7F000001, plan.lobbyPort};
    if (plan.host) {
      auto link = net::LobbyLink::Host(network.OpenDatagrams(plan.port, net::kListenConnections, error), lobby);
      if (plan.refuseDirect) link->RefuseDirect();
      link->onRoomCode = [&](const net::RoomCode& code) {
        std::ofstream(codeFile + ".part") << net::RoomCodeText(code);
        std::filesystem::rename(codeFile + ".part", codeFile);
      };
      lobbyLink = link.get();
      transport = std::move(link);
    } else {
      const uint32_t wait = RealMs() + 20000;
      while (!std::filesystem::exists(codeFile) && int32_t(RealMs() - wait) < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::string text;
      std::ifstream(codeFile) >> text;
      if (!plan.wrongCode.empty()) text = plan.wrongCode;
      const auto code = net::ParseRoomCode(text);
      if (code) {
        auto link = net::LobbyLink::Join(network.OpenDatagrams(0, 1, error), lobby, *code);
        lobbyLink = link.get();
        transport = std::move(link);
      } else {
        error = "no room code came";
      }
    }
  } else {
    transport = plan.host ? network.Listen(plan.port, error)
                          : network.Connect("127.0.0.1:" + std::to_string(plan.port), error);
  }
  if (!transport) {
    report << "error " << error << "\n";
    finish(1);
  }
  net::ITransport& link = *transport;
  SetActiveNetMatch(std::make_unique<NetMatch>(
      std::move(transport), plan.host ? net::Session::Host(link, uint8_t(plan.players), ThisGameIdentity())
                                      : net::Session::Join(link, uint8_t(plan.players), ThisGameIdentity())));
  NetMatch& net = *ActiveNetMatch();
  net.sessionClock = RealMs;
  if (plan.index == plan.disturbing) net.Play().disturbAfterStep = plan.disturbAfterStep;
  // Computer players at this machine's places.
  ai::FieldView view;
  std::map<int, std::unique_ptr<ai::Brain>> brains;
  double stageSeen = -1;
  std::map<int, std::deque<ai::Controls>> inFlight;  // per place: the controls sent and not yet played
  net.localControls = [&](const std::vector<int>& places) {
    ai::ReadField(form.SpriteEngine, view);
    const bool newStage = StageStartTime != stageSeen;
    stageSeen = StageStartTime;
    const int delay = net.Session().Settings().inputDelay;
    std::vector<uint8_t> out;
    for (int p : places) {
      auto& brain = brains[p];
      if (!brain) brain = std::make_unique<ai::Brain>(p, plan.skill, 77 + uint64_t(p) * 1000 + plan.index);
      if (newStage) brain->Forget();
      std::deque<ai::Controls>& sent = inFlight[p];
      if (newStage) sent.clear();
      ai::Controls c;
      if (PlayOverlay == PlayOverlays::None && plan.foresee) {
        ai::FieldView ahead = view;
        for (const ai::Controls& earlier : sent) WalkOnePass(view, ahead.seats[size_t(p)], earlier);
        ahead.now += int32_t(delay * net::kStepSixteenthsMs / 16);
        c = brain->Pass(ahead);
      } else if (PlayOverlay == PlayOverlays::None) {
        c = brain->Pass(view);
      }
      sent.push_back(c);
      while (int(sent.size()) > delay) sent.pop_front();
      out.push_back(uint8_t((c.up ? 1 : 0) | (c.down ? 2 : 0) | (c.left ? 4 : 0) | (c.right ? 8 : 0) |
                            (c.bomb ? 16 : 0) | (c.detonate ? 32 : 0)));
    }
    return out;
  };
  std::optional<uint64_t> presentsAtStart;  // the frames presented before the match
  const uint32_t deadline = RealMs() + plan.giveUpAfterMs;
  bool started = false;
  std::string hostPaths;  // the path of each other machine when play began
  while (int32_t(RealMs() - deadline) < 0) {
    hp.clock.now = std::max(hp.clock.now, fastNow());
    const uint32_t stepsBefore = net.StepsPlayed();
    if (net.Playing() && !presentsAtStart) presentsAtStart = hp.display.presents;
    if (plan.index == plan.minimised && net.Playing()) hp.display.canDraw = false;
    if (!RunMessageLoopOnce(form)) break;
    net::Session& s = net.Session();
    if (s.GetPhase() == net::Phase::Lobby) {
      s.SetReady(true);
      if (plan.host && !started && s.CanStart() && int(s.Lobby().machines.size()) == plan.machines) {
        net::MatchSettings base;
        base.gameKind = uint8_t(plan.gameKind);
        base.wins = uint8_t(plan.wins);
        base.stage = uint8_t(plan.gameKind == 1 ? 1 : plan.arena);
        base.difficulty = uint8_t(plan.difficulty);
        started = s.Start(base, 20261216, std::vector<uint8_t>(size_t(plan.computers), 2));
      }
    }
    if (lobbyLink && plan.host && net.Playing() && hostPaths.empty())
      for (int m = 1; m < plan.machines; ++m)
        if (const net::PeerId peer = s.PeerOfMachine(m)) hostPaths += lobbyLink->PathOf(peer) + " ";
    if (net.Finished() || s.GetPhase() == net::Phase::Ended) break;
    if (plan.stopAfterSteps && net.StepsPlayed() >= plan.stopAfterSteps) break;
    if (plan.stopAtStage && net.Playing() && StageNumber >= plan.stopAtStage) break;
    if (plan.index == plan.vanishing && net.StepsPlayed() >= plan.vanishAfterSteps) {
      std::ofstream(plan.reportFolder + "/machine" + std::to_string(plan.index)) << "vanished\n";
      removeGameFolder();
      std::_Exit(0);  // no leave message, no disconnect: silence
    }
    if (net.StepsPlayed() == stepsBefore) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // The tick after the end notes it (and writes a record) in the game.
  net.Poll(hp.clock.now);
  report << "steps " << net.StepsPlayed() << "\n";
  if (lobbyLink) {
    report << "lobby " << lobbyLink->Problem() << "\n";
    if (plan.host) {
      report << "path " << hostPaths << "\n";
    } else {
      report << "path " << lobbyLink->OwnPath() << "\n";
    }
  }
  report << "presentation " << (hp.display.lastOptions.mode3d ? "3d" : "flat") << "\n";
  report << "presents " << hp.display.presents - presentsAtStart.value_or(hp.display.presents) << "\n";
  report << "leaving";
  for (const auto& in : net.Session().History())
    for (int p : in.placesLeaving) report << ' ' << p << '@' << in.step;
  report << "\n";
  report << "finished " << (net.Finished() ? 1 : 0) << "\n";
  report << "overlay " << PlayOverlay << "\n";
  report << "ended " << (net.Session().GetPhase() == net::Phase::Ended ? net.Session().EndMessage() : "") << "\n";
  report << "delay " << int(net.Session().Settings().inputDelay) << "\n";
  report << "stage " << StageNumber << "\n";
  report << "lives " << Lives << "\n";
  report << "timeleft " << TimeLeft << "\n";
  report << "places";
  for (int p : net.Session().LocalPlaces()) report << ' ' << p;
  report << "\nwins";
  for (int p = 1; p <= PlayerCount; ++p) report << ' ' << RoundsWon[size_t(p)];
  report << "\nchecksums";
  for (uint32_t c : net.Checksums()) report << ' ' << std::hex << c << std::dec;
  report << "\n";
  // The record of a match that went out of step goes beside the report.
  if (!net.DesyncRecord().empty()) {
    std::error_code ec;
    std::filesystem::copy_file(net.DesyncRecord(), plan.reportFolder + "/record" + std::to_string(plan.index), ec);
    report << "record " << (ec ? "not copied" : "copied") << "\n";
  }
  finish(0);
  std::abort();  // finish never returns
}

struct Report {
  std::map<std::string, std::string> lines;
  std::string record;  // the match record the machine wrote, if any
  std::string operator[](const std::string& key) const {
    const auto it = lines.find(key);
    return it == lines.end() ? "" : it->second;
  }
};

Report ReadReport(const std::string& path) {
  Report r;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t space = line.find(' ');
    r.lines[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return r;
}

uint16_t FreeUdpPort() {
  std::string error;
  auto probe = EnetTransport::Listen(0, 1, error);
  return probe ? probe->Port() : 0;
}

// Starts the machines (the host first), waits for all, reads their reports.
// `afterForks` runs once every machine is forked: threads of the test
// process must start there, never before a fork.
std::vector<Report> PlayMachines(MachinePlan plan, uint16_t joinPort = 0,
                                 const std::function<void()>& afterForks = {}) {
  test::TempFolder reports;
  plan.reportFolder = reports.Path();
  std::vector<pid_t> children;
  for (int i = 0; i < plan.machines; ++i) {
    MachinePlan mine = plan;
    mine.host = i == 0;
    mine.index = i;
    if (i > 0 && joinPort) mine.port = joinPort;
    const pid_t pid = fork();
    if (pid == 0) RunMachine(mine);
    children.push_back(pid);
  }
  if (afterForks) afterForks();
  std::vector<Report> out;
  for (size_t i = 0; i < children.size(); ++i) {
    int status = 0;
    waitpid(children[i], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "machine " << i + 1 << " status " << status;
    out.push_back(ReadReport(reports.File("machine" + std::to_string(i))));
    std::ifstream record(reports.File("record" + std::to_string(i)), std::ios::binary);
    out.back().record.assign(std::istreambuf_iterator<char>(record), std::istreambuf_iterator<char>());
  }
  return out;
}

void ExpectSameMatch(const std::vector<Report>& machines, bool toResults) {
  ASSERT_FALSE(machines.empty());
  const Report& host = machines[0];
  const std::string& sums = host["checksums"];
  std::printf("%zu machines: %s steps, wins %s, input delay %s, %zu checkpoints compared\n", machines.size(),
              host["steps"].c_str(), host["wins"].c_str(), host["delay"].c_str(),
              sums.empty() ? size_t(0) : size_t(std::count(sums.begin(), sums.end(), ' ') + 1));
  EXPECT_EQ(host["error"], "");
  EXPECT_NE(host["checksums"], "") << "no checkpoint was reached";
  for (size_t i = 0; i < machines.size(); ++i) {
    const Report& m = machines[i];
    SCOPED_TRACE("machine " + std::to_string(i + 1));
    EXPECT_EQ(m["error"], "");
    EXPECT_EQ(m["ended"], "") << "the match ended early";
    // The host plays place 1; the others take the places after it in the
    // order they joined (which of them joined first is up to the race).
    if (i == 0) {
      EXPECT_EQ(m["places"], "1");
    }
    for (size_t j = 0; j < i; ++j) EXPECT_NE(m["places"], machines[j]["places"]) << "one place each";
    // Stopped early, machines may overrun the stop by a step or two; the
    // checkpoints up to it are the same.
    EXPECT_EQ(m["checksums"], host["checksums"]);
    if (toResults) {
      EXPECT_EQ(m["steps"], host["steps"]);
      EXPECT_EQ(m["finished"], "1");
      EXPECT_TRUE(m["overlay"] == "2" || m["overlay"] == "3") << "the results are shown";
      EXPECT_EQ(m["wins"], host["wins"]);
    }
  }
}

class NetGame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(Archive())) GTEST_SKIP() << "the build has not made game/resource.dat";
  }
};

TEST_F(NetGame, TwoMachinesPlayABattleToItsResultsInStep) {
  MachinePlan plan;
  plan.port = FreeUdpPort();
  plan.machines = 2;
  const auto machines = PlayMachines(plan);
  ExpectSameMatch(machines, true);
  EXPECT_EQ(machines[0]["delay"], "2");
}

// Another resource.dat is turned away at the door with a word that says
// so, not found out later as machines going out of step.
TEST_F(NetGame, AJoinerWithAnotherArchiveIsRefusedAtOnce) {
  MachinePlan plan;
  plan.port = FreeUdpPort();
  plan.machines = 2;
  plan.otherArchive = 1;
  plan.giveUpAfterMs = 8000;
  const auto machines = PlayMachines(plan);
  ASSERT_EQ(machines.size(), 2u);
  EXPECT_EQ(machines[1]["ended"], "The host plays another resource.dat.");
  EXPECT_EQ(machines[0]["steps"], "0") << "no match was started";
}

// zmxlobby on loopback for one test.
class LobbyProcess {
 public:
  explicit LobbyProcess(uint16_t port) {
    pid_ = fork();
    if (pid_ == 0) {
      const std::string p = std::to_string(port);
      // Play runs forty times faster than time here: so may the relay.
      execl(ZMX_LOBBY_BINARY, "zmxlobby", "--port", p.c_str(), "--relay-rate", "4000000", static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ~LobbyProcess() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_ = 0;
};

// Two machines meet by room code through zmxlobby and play a battle to its
// results: directly, or with the direct path refused, through its relay.
void MeetByRoomCodeAndPlay(bool relay) {
  MachinePlan plan;
  plan.port = FreeUdpPort();
  plan.lobbyPort = FreeUdpPort();
  plan.refuseDirect = relay;
  plan.machines = 2;
  LobbyProcess lobby(plan.lobbyPort);
  const auto machines = PlayMachines(plan);
  ExpectSameMatch(machines, true);
  const char* path = relay ? "relay" : "direct";
  EXPECT_EQ(machines[0]["path"], std::string(path) + " ");
  EXPECT_EQ(machines[1]["path"], path);
  EXPECT_EQ(machines[0]["lobby"], "");
  EXPECT_EQ(machines[1]["lobby"], "");
}

TEST_F(NetGame, TwoMachinesMeetByRoomCodeAndPlayABattleDirectly) { MeetByRoomCodeAndPlay(false); }

TEST_F(NetGame, TwoMachinesMeetByRoomCodeAndPlayABattleThroughTheRelay) { MeetByRoomCodeAndPlay(true); }

// A wrong code: the joiner is told so, in words, and plays nothing.
TEST_F(NetGame, AWrongRoomCodeIsToldInWords) {
  MachinePlan plan;
  plan.port = FreeUdpPort();
  plan.lobbyPort = FreeUdpPort();
  plan.machines = 2;
  plan.wrongCode = "ZZZZZZ";
  plan.stopAfterSteps = 1;
  LobbyProcess lobby(plan.lobbyPort);
  test::TempFolder reports;
  plan.reportFolder = reports.Path();
  plan.index = 1;
  std::ofstream(reports.File("room")) << "ZZZZZZ";
  std::ofstream(reports.File("machine0")) << "not played\n";  // the joiner waits for no host report
  const pid_t pid = fork();
  if (pid == 0) RunMachine(plan);
  int status = 0;
  waitpid(pid, &status, 0);
  const Report joiner = ReadReport(reports.File("machine1"));
  EXPECT_EQ(joiner["lobby"], "No room has the code ZZZZZZ.");
  EXPECT_EQ(joiner["steps"], "0");
  EXPECT_NE(joiner["ended"], "");
}

TEST_F(NetGame, FourMachinesPlayABattleToItsResultsInStep) {
  MachinePlan plan;
  plan.port = FreeUdpPort();
  plan.machines = 4;
  ExpectSameMatch(PlayMachines(plan), true);
}

TEST_F(NetGame, AComputerPlayerTheHostAddsPlaysTheSameOnEveryMachine) {
  MachinePlan plan;
  plan.port = FreeUdpPort();
  plan.machines = 2;
  plan.computers = 1;
  const auto machines = PlayMachines(plan);
  ExpectSameMatch(machines, true);
  // Three places: the third is the computer's.
  const std::string wins = machines[0]["wins"];
  EXPECT_EQ(std::count(wins.begin(), wins.end(), ' '), 2) << wins;
  EXPECT_EQ(machines[1]["places"], "2");
}

TEST_F(NetGame, TenPercentLossAndADelayOf100MsStayInStep) {
  MachinePlan plan;
  plan.port = FreeUdpPort();
  plan.machines = 2;
  plan.speed = 1;  // played in time: the delay is felt as a player would
  plan.stopAfterSteps = 64 * 12;
  test::LossyRelay relay(plan.port, 0.10, 100, 7, false);
  const auto machines = PlayMachines(plan, relay.Port(), [&relay] { relay.Start(); });
  // Either the battle was decided (then every machine shows the same
  // results) or every machine stopped after the same number of steps.
  ExpectSameMatch(machines, machines[0]["finished"] == "1");
  const std::string sums = machines[0]["checksums"];
  EXPECT_GE(std::count(sums.begin(), sums.end(), ' '), 4) << "checkpoints compared";
  EXPECT_GT(relay.Dropped(), 20u);
}

TEST_F(NetGame, AMachineThatFallsSilentIsDroppedAndTheOthersFinishInStep) {
  MachinePlan plan;
  plan.port = FreeUdpPort();
  plan.machines = 3;
  plan.vanishing = 2;
  plan.vanishAfterSteps = 600;
  auto machines = PlayMachines(plan);
  ASSERT_EQ(machines.size(), 3u);
  EXPECT_EQ(machines[2]["vanished"], "") << "the third machine went away as planned";
  EXPECT_TRUE(machines[2].lines.count("vanished"));
  machines.pop_back();
  ExpectSameMatch(machines, true);
  // Both others saw the vanished machine's place leave at the same step.
  EXPECT_NE(machines[0]["leaving"], "");
  EXPECT_EQ(machines[0]["leaving"], machines[1]["leaving"]);
  // Its place is the one of 2 and 3 the second machine does not play.
  const std::string gonePlace = machines[1]["places"] == "2" ? "3" : "2";
  EXPECT_EQ(machines[0]["leaving"].substr(0, 2), gonePlace + "@");
}

// A 3D machine and a flat one through an arena of world 3, where the
// players stand lifted and the two presentations cut their pictures
// differently: they play it to its results in step.
TEST_F(NetGame, AFlatAndA3dMachineStayInStepThroughAnArenaOfWorld3) {
  MachinePlan plan;
  plan.port = FreeUdpPort();
  plan.machines = 2;
  plan.arena = 5;
  plan.showing3d = 0;  // the host, as in the match that split
  const auto machines = PlayMachines(plan);
  ASSERT_EQ(machines.size(), 2u);
  EXPECT_EQ(machines[0]["presentation"], "3d");
  EXPECT_EQ(machines[1]["presentation"], "flat");
  ExpectSameMatch(machines, true);
}

// A window that draws nothing (minimised) from the match's start: its
// rounds still start, and the other machine plays with it to the results.
TEST_F(NetGame, AMachineThatCannotDrawAtRoundStartsStillPlaysInStep) {
  MachinePlan plan;
  plan.port = FreeUdpPort();
  plan.machines = 2;
  plan.minimised = 1;  // every round of it starts undrawn there
  const auto machines = PlayMachines(plan);
  ASSERT_EQ(machines.size(), 2u);
  ExpectSameMatch(machines, true);
  // The minimised machine presented no frame of the match, the other many.
  EXPECT_EQ(machines[1]["presents"], "0");
  EXPECT_GT(std::stoul(machines[0]["presents"]), 100u);
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string Hex(uint32_t v) {
  std::ostringstream out;
  out << std::hex << v;
  return out.str();
}

TEST_F(NetGame, AMachineDisturbedAtAKnownStepGoesOutOfStepAndBothRecordsPlayBackAsTheOtherPlayed) {
  MachinePlan plan;
  plan.port = FreeUdpPort();
  plan.machines = 2;
  plan.disturbing = 1;
  plan.disturbAfterStep = 200;
  const uint32_t firstCheckpointAfter = 256;
  const auto machines = PlayMachines(plan);
  ASSERT_EQ(machines.size(), 2u);
  const std::vector<std::string> sent = Words(machines[0]["checksums"]);
  const std::vector<std::string> disturbedSent = Words(machines[1]["checksums"]);
  ASSERT_EQ(sent.size(), firstCheckpointAfter / 64) << "the undisturbed machine's checkpoints";
  ASSERT_EQ(disturbedSent.size(), sent.size());
  EXPECT_EQ(std::vector<std::string>(disturbedSent.begin(), disturbedSent.end() - 1),
            std::vector<std::string>(sent.begin(), sent.end() - 1));
  EXPECT_NE(disturbedSent.back(), sent.back());
  for (size_t m = 0; m < machines.size(); ++m) {
    SCOPED_TRACE("record of machine " + std::to_string(m + 1));
    EXPECT_NE(machines[m]["ended"].find("out of step"), std::string::npos) << machines[m]["ended"];
    ASSERT_EQ(machines[m]["record"], "copied");
    test::TempFolder folder;
    const std::string path = folder.File("match.zmxnet");
    std::ofstream(path, std::ios::binary) << machines[m].record;
    const replay::MatchPlaybackResult played = replay::PlayMatchRecord(path, Archive());
    ASSERT_EQ(played.error, "");
    EXPECT_EQ(played.record.divergedAt, firstCheckpointAfter);
    EXPECT_EQ(played.stepsPlayed, played.record.steps.size()) << "the whole record is played";
    // Every checkpoint, the one where the machines differed included, has
    // the checksum the undisturbed machine sent.
    std::vector<std::string> replayed;
    for (const RecordPlayback::StepChecksum& c : played.checkpoints) {
      EXPECT_EQ(c.step, 64 * (replayed.size() + 1));
      replayed.push_back(Hex(c.checksum));
    }
    EXPECT_EQ(replayed, sent);
    // The record keeps what its machine sent: the disturbed one's last
    // checksum is not the playback's.
    std::vector<std::string> written;
    for (uint32_t c : played.record.checksums) written.push_back(Hex(c));
    EXPECT_EQ(written, m == 0 ? sent : disturbedSent);
    const std::string text = replay::MatchPlaybackText(played);
    EXPECT_EQ(text.find("went its own way before step 256") != std::string::npos, m == 1) << text;
  }
}

// A story game over the network: each machine's one player is a computer
// brain steering as a person would, and together they clear the first
// stage (every enemy, then the exit) in step.
TEST_F(NetGame, TwoMachinesClearTheFirstStoryStageInStep) {
  MachinePlan plan;
  plan.port = FreeUdpPort();
  plan.machines = 2;
  plan.gameKind = 1;
  plan.difficulty = 1;  // three enemies; every life lost builds the stage anew
  plan.skill = ai::SkillLevel::Normal;
  plan.foresee = true;
  plan.stopAtStage = 2;
  const auto machines = PlayMachines(plan);
  ASSERT_EQ(machines.size(), 2u);
  std::printf("story: %s steps, lives %s, time left %s\n", machines[0]["steps"].c_str(), machines[0]["lives"].c_str(),
              machines[0]["timeleft"].c_str());
  for (size_t i = 0; i < machines.size(); ++i) {
    SCOPED_TRACE("machine " + std::to_string(i + 1));
    const Report& m = machines[i];
    EXPECT_EQ(m["error"], "");
    EXPECT_EQ(m["ended"], "") << "the match ended early";
    EXPECT_EQ(m["stage"], "2") << "lives " << m["lives"] << ", time left " << m["timeleft"];
    EXPECT_EQ(m["places"], i == 0 ? "1" : "2");
    EXPECT_NE(m["checksums"], "") << "no checkpoint was reached";
    EXPECT_EQ(m["checksums"], machines[0]["checksums"]);
    EXPECT_EQ(m["lives"], machines[0]["lives"]);
  }
}

}  // namespace
}  // namespace zmx
