#include "flow/network_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/net_match.h"
#include "app/record_playback.h"
#include "app/settings.h"
#include "assets/archive.h"
#include "flow/controls.h"
#include "net/address.h"
#include "net/datagram_transport.h"
#include "net/lobby_link.h"
#include "net/messages.h"
#include "platform/game_display.h"
#include "platform/input_state_set.h"
#include "platform/text.h"
#include "platform/vk.h"
#include "render/picture_draw.h"
#include "render/presentation.h"
#include "zmx_version.h"

namespace zmx {

namespace {

struct Notice {
  std::string text;
  uint32_t until = 0;  // tick clock; 0: until the screen is left
};

struct NetworkScreenState {
  bool choosing = false;       // host or join is still to be chosen
  int choice = 0;              // while choosing: 0 host, 1 join, 2 join by room code
  // Fire keys still held from the menu that opened the screen: their
  // auto-repeat must not carry out a choice.
  std::vector<uint16_t> heldFire;
  bool typing = false;         // the address (or the room code) is being typed
  bool byCode = false;         // a room code is typed, or was joined
  std::string address;         // or the room code
  std::string problem;         // why hosting or joining failed
  std::string what;            // "Hosting on port 24680" / "Joining ..."
  bool story = false;          // host: the game to start
  uint8_t computerSkill = uint8_t(PlaceKind::Normal);  // host: the lobby's computer players
  std::string hostAddresses;   // host: this computer's addresses, to tell the others
  // The lobby link of the match `linkOf` (it owns it), when met by room code.
  net::LobbyLink* link = nullptr;
  const NetMatch* linkOf = nullptr;
  uint32_t leaveAskedAt = 0;   // in a match: when Esc asked whether to leave (0: not asked)
  std::deque<Notice> notices;
};

NetworkScreenState& Screen() {
  static NetworkScreenState state;
  return state;
}

constexpr uint32_t kNoticeMs = 4000;
// A second Esc within this leaves a network match.
constexpr uint32_t kLeaveAskMs = 3000;
const char* const kSkillNames[] = {"", "easy", "normal", "hard"};
constexpr size_t kMaxAddressLength = 60;
// The lobby server given on the command line, before config.ini's.
std::string commandLineLobby;

std::string KnownLobby() { return !commandLineLobby.empty() ? commandLineLobby : lobby_address; }

// The active match's lobby link, while it is the one the screen opened.
net::LobbyLink* Link() {
  const NetworkScreenState& s = Screen();
  return s.link && ActiveNetMatch() && ActiveNetMatch() == s.linkOf ? s.link : nullptr;
}
constexpr uint16_t kFireKeys[] = {vk::Return, vk::Space, 'Z', 'X'};
// Game-controller buttons as binding numbers (platform/input_state_set.h).
constexpr int kBindingA = 1, kBindingX = 3, kBindingY = 4, kBindingStart = 7, kBindingLeftShoulder = 10,
              kBindingRightShoulder = 11;

bool KeyHeld(uint16_t key) { return MainForm && MainForm->P.input.KeyDown(key); }

bool AnyPad() {
  if (!MainForm) return false;
  for (int place = 0; place < kPadPlaces; ++place)
    if (MainForm->P.input.Pad(place).present) return true;
  return false;
}

void Tell(std::string text) { Screen().notices.push_back({std::move(text), TickClock + kNoticeMs}); }

// The unassigned-key rule of local play, for this machine's players: each
// plays with the keys of its number here, and every action needs a key.
bool LocalKeysComplete(const net::Session& session) {
  for (int p = 1; p <= session.LocalPlayerCount(); ++p)
    if (!KeySetComplete(p)) {
      Tell("Player " + std::to_string(p) + " has an action without a key: set it in the control set-up.");
      return false;
    }
  return true;
}

// + or the keypad's + adds a player at this machine, - takes one away.
void PlayerCountKey(net::Session& session, uint16_t key) {
  if (key == vk::OemMinus || key == vk::Subtract) {
    session.RemoveLocalPlayer();
    return;
  }
  if (key != vk::OemPlus && key != vk::Add) return;
  const int next = session.LocalPlayerCount() + 1;
  if (session.FreePlaces() == 0) Tell("No place is left for another player.");
  else if (!KeySetComplete(next))
    Tell("Player " + std::to_string(next) + " has an action without a key: set it in the control set-up.");
  else session.AddLocalPlayer();
}

void Show() {
  MenuPage = MenuPages::Main;
  PendingScreenMode = ScreenModes::Network;
}

// Takes the match's messages: the end of the session stays until Esc.
void CollectNotices(uint32_t now) {
  NetworkScreenState& s = Screen();
  NetMatch* net = ActiveNetMatch();
  if (!net) return;
  const bool ended = net->Session().GetPhase() == net::Phase::Ended;
  for (std::string& text : net->TakeMessages()) s.notices.push_back({std::move(text), ended ? 0 : now + kNoticeMs});
  while (!s.notices.empty() && s.notices.front().until != 0 && int32_t(s.notices.front().until - now) < 0)
    s.notices.pop_front();
  while (s.notices.size() > 4) s.notices.pop_front();
}

char TypedCharacter(uint16_t key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return key >= 'A' ? char(key - 'A' + 'a') : char(key);
  if (key >= vk::Numpad0 && key <= vk::Numpad9) return char('0' + key - vk::Numpad0);
  switch (key) {
    case 190: case 110: return '.';  // full stop, keypad decimal
    case 186: return ':';
    case 189: return '-';
    case 219: return '[';
    case 221: return ']';
    default: return 0;
  }
}

// Centred; a line too wide for the screen is drawn smaller.
void Line(Surface& t, int y, const std::string& text, uint32_t colour, int size = 12) {
  while (size > 8 && TextWidth(text, size) > kScreenWidth - 8) size -= 2;
  TextOut(t, std::max(0, (kScreenWidth - TextWidth(text, size)) / 2), y, text, colour, size);
}

// Centred lines of at most the screen's width, split between words; returns
// the y under the last.
int WrappedLines(Surface& t, int y, const std::string& text, uint32_t colour, int size) {
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && TextWidth(longer, size) > kScreenWidth - 24) {
      Line(t, y, line, colour, size);
      y += size + 8;
      line = word;
    } else {
      line = longer;
    }
    at = end + 1;
  }
  if (!line.empty()) {
    Line(t, y, line, colour, size);
    y += size + 8;
  }
  return y;
}

}  // namespace

net::GameIdentity ThisGameIdentity() {
  net::GameIdentity identity;
  identity.program = ZMX_FILE_VERSION;
  if (!ArchiveDigest(identity.archiveCrc, identity.archiveBytes)) identity.archiveCrc = identity.archiveBytes = 0;
  return identity;
}

void OpenNetworkHost(uint16_t port) {
  NetworkScreenState& s = Screen();
  s = NetworkScreenState{};
  Show();
  if (!Network) {
    s.problem = "This build has no network play.";
    return;
  }
  std::string error;
  std::unique_ptr<net::ITransport> transport;
  net::LobbyLink* lobbyLink = nullptr;
  std::string lobbyProblem;
  if (const std::string lobby = KnownLobby(); !lobby.empty()) {
    // Hosting directly on the port as ever, and through the lobby's room.
    const auto at = Network->Resolve(lobby, net::kDefaultLobbyPort, error);
    if (!at) lobbyProblem = "the lobby server: " + error;
    auto datagrams = at ? Network->OpenDatagrams(port, net::kListenConnections, error) : nullptr;
    if (at && !datagrams) {
      s.problem = "Cannot host: " + error + ".";
      return;
    }
    if (datagrams) {
      auto link = net::LobbyLink::Host(std::move(datagrams), *at);
      if (RefuseDirectPaths()) link->RefuseDirect();
      // The code goes to standard output as soon as it is given.
      link->onRoomCode = [](const net::RoomCode& code) {
        std::printf("room %s\n", net::RoomCodeText(code).c_str());
        std::fflush(stdout);
      };
      lobbyLink = link.get();
      transport = std::move(link);
    }
  }
  if (!transport) transport = Network->Listen(port, error);
  if (!transport) {
    s.problem = "Cannot host: " + error + ".";
    return;
  }
  net::ITransport& link = *transport;
  SetActiveNetMatch(std::make_unique<NetMatch>(std::move(transport), net::Session::Host(link, 1, ThisGameIdentity())));
  s.link = lobbyLink;
  s.linkOf = ActiveNetMatch();
  s.what = "Hosting on UDP port " + std::to_string(port);
  if (!lobbyProblem.empty()) s.hostAddresses = "no room code: " + lobbyProblem;
  for (const std::string& a : Network->LocalAddresses())
    s.hostAddresses += (s.hostAddresses.empty() ? "" : ", ") + a;
}

void OpenNetworkJoin(std::string address) {
  NetworkScreenState& s = Screen();
  s = NetworkScreenState{};
  Show();
  if (address.empty()) {
    s.typing = true;
    return;
  }
  s.address = address;
  if (!Network) {
    s.problem = "This build has no network play.";
    return;
  }
  std::string error;
  std::unique_ptr<net::ITransport> transport = Network->Connect(address, error);
  if (!transport) {
    s.problem = "Cannot join " + address + ": " + error + ".";
    return;
  }
  net::ITransport& link = *transport;
  SetActiveNetMatch(std::make_unique<NetMatch>(std::move(transport), net::Session::Join(link, 1, ThisGameIdentity())));
  s.what = "Joining " + address;
}

void OpenNetworkRoom(std::string code) {
  NetworkScreenState& s = Screen();
  s = NetworkScreenState{};
  s.byCode = true;
  Show();
  if (code.empty()) {
    s.typing = true;
    return;
  }
  s.address = code;
  const auto room = net::ParseRoomCode(code);
  if (!room) {
    s.problem = "A room code is six letters from A to Z without I, L and O.";
    return;
  }
  if (!Network) {
    s.problem = "This build has no network play.";
    return;
  }
  const std::string lobby = KnownLobby();
  if (lobby.empty()) {
    s.problem = "No lobby server is known: start with --lobby ADDRESS, or set lobby= in config.ini.";
    std::fprintf(stderr, "zmx: no lobby server is known for room %s: give --lobby ADDRESS or lobby= in config.ini\n",
                 code.c_str());
    return;
  }
  std::string error;
  const auto at = Network->Resolve(lobby, net::kDefaultLobbyPort, error);
  auto datagrams = at ? Network->OpenDatagrams(0, 1, error) : nullptr;
  if (!datagrams) {
    s.problem = "Cannot reach the lobby server " + lobby + ": " + error + ".";
    return;
  }
  auto transport = net::LobbyLink::Join(std::move(datagrams), *at, *room);
  net::LobbyLink* lobbyLink = transport.get();
  net::ITransport& link = *transport;
  SetActiveNetMatch(std::make_unique<NetMatch>(std::move(transport), net::Session::Join(link, 1, ThisGameIdentity())));
  s.link = lobbyLink;
  s.linkOf = ActiveNetMatch();
  s.what = "Joining room " + net::RoomCodeText(*room) + " through " + lobby;
}

const std::string& NetworkScreenTyped() { return Screen().address; }
const std::string& NetworkScreenProblem() { return Screen().problem; }

void SetCommandLineLobby(std::string address) { commandLineLobby = std::move(address); }

bool RefuseDirectPaths() {
  const char* v = std::getenv("ZMX_REFUSE_DIRECT");
  return v && *v && std::string(v) != "0";
}

void OpenNetworkChoice() {
  NetworkScreenState& s = Screen();
  s = NetworkScreenState{};
  s.choosing = true;
  for (const uint16_t key : kFireKeys)
    if (KeyHeld(key)) s.heldFire.push_back(key);
  Show();
}

namespace {

// Up and down (or K and J, as in the menus) move between the two
// choices; fire carries the chosen one out.
void ChoiceKey(NetworkScreenState& s, uint16_t key) {
  if (key == vk::Up || key == 'K') s.choice = std::max(0, s.choice - 1);
  if (key == vk::Down || key == 'J') s.choice = std::min(2, s.choice + 1);
  if (std::find(std::begin(kFireKeys), std::end(kFireKeys), key) == std::end(kFireKeys)) return;
  if (std::find(s.heldFire.begin(), s.heldFire.end(), key) != s.heldFire.end()) return;
  if (s.choice == 0) OpenNetworkHost(net::kDefaultPort);
  else if (s.choice == 1) OpenNetworkJoin("");
  else OpenNetworkRoom("");
}

}  // namespace

bool NetworkScreenKey(uint16_t key) {
  NetworkScreenState& s = Screen();
  if (key == vk::Escape) {
    NetMatch* net = ActiveNetMatch();
    // In a match still being played the first Esc asks; the second leaves.
    if (net && ScreenMode == ScreenModes::Play && net->Playing() && !net->Finished() &&
        net->Session().GetPhase() == net::Phase::Running) {
      if (s.leaveAskedAt == 0 || TickClock - s.leaveAskedAt > kLeaveAskMs) {
        s.leaveAskedAt = TickClock == 0 ? 1 : TickClock;
        s.notices.push_back({"Esc again leaves the network game - play goes on", TickClock + kLeaveAskMs});
        return true;
      }
    }
    // A join that failed goes back to the address, kept, to try again.
    const bool joinFailed = !s.address.empty() && !s.typing &&
                            (!s.problem.empty() || (net && net->Session().GetRole() == net::Role::Joiner &&
                                                    net->Session().GetPhase() == net::Phase::Ended &&
                                                    net->Session().GetEndReason() != net::EndReason::Left &&
                                                    !net->Playing()));
    const std::string address = s.address;
    const bool byCode = s.byCode;
    if (net) EndNetworkGame();
    s = NetworkScreenState{};
    if (joinFailed) {
      s.typing = true;
      s.byCode = byCode;
      s.address = address;
      Show();
      return true;
    }
    MenuPage = MenuPages::Main;
    PendingScreenMode = ScreenModes::MainMenu;
    return true;
  }
  if (s.choosing) {
    ChoiceKey(s, key);
    return true;
  }
  if (s.typing) {
    // Ctrl+V or Shift+Insert pastes.
    const bool paste = (key == 'V' && KeyHeld(vk::Control)) || (key == vk::Insert && KeyHeld(vk::Shift));
    const size_t most = s.byCode ? net::kRoomCodeLetters : kMaxAddressLength;
    if (paste) {
      if (MainForm) {
        const std::string pasted = MainForm->P.input.ClipboardText();
        s.address += s.byCode ? net::RoomCodeCharacters(pasted, most - s.address.size())
                              : net::AddressCharacters(pasted, most - s.address.size());
      }
    } else if (key == vk::Back && !s.address.empty()) s.address.pop_back();
    else if (key == vk::Return && !s.address.empty()) {
      if (s.byCode) OpenNetworkRoom(s.address);
      else OpenNetworkJoin(s.address);
    } else if (char c = TypedCharacter(key); c && s.address.size() < most) {
      if (!s.byCode) s.address += c;
      else if (const std::string letter = net::RoomCodeCharacters(std::string(1, c), 1); !letter.empty())
        s.address += letter;
    }
    return true;
  }
  NetMatch* net = ActiveNetMatch();
  if (!net || net->Session().GetPhase() != net::Phase::Lobby) return false;
  net::Session& session = net->Session();
  const bool fire = key == vk::Return || key == vk::Space;
  PlayerCountKey(session, key);
  if (session.GetRole() == net::Role::Host) {
    if (key == 'C') session.SetClosed(!session.Lobby().closed);
    if (key == 'S') s.story = !s.story;
    // K: the computer players' skill, easy, normal, hard in turn.
    if (key == 'K') s.computerSkill = uint8_t(s.computerSkill % 3 + 1);
    // 2, 3 or 4 removes that machine from the lobby.
    if (key >= '2' && key <= '0' + net::kMaxMachines) session.RemoveMachine(key - '1');
    // A: one more computer player, up to the places left, then none again.
    if (key == 'A') {
      int people = 0;
      for (const net::LobbyMachine& m : session.Lobby().machines) people += m.players;
      const int more = session.Lobby().computers + 1;
      session.SetComputers(uint8_t(more + people > net::kMaxPlaces ? 0 : more));
    }
    if (fire && session.CanStart() && LocalKeysComplete(session)) {
      net::MatchSettings base;
      base.gameKind = s.story ? net::kStoryMatch : net::kBattleMatch;
      base.wins = uint8_t(num_of_wins >= 1 && num_of_wins <= 5 ? num_of_wins : 3);
      base.stage = 1;
      base.difficulty = uint8_t(difficulty >= 1 && difficulty <= 3 ? difficulty : 2);
      // Computer players take part in battles only.
      const std::vector<uint8_t> computers(s.story ? 0 : session.Lobby().computers, s.computerSkill);
      // The seed is the host's own to choose; the others get it with the start.
      session.Start(base, MainForm ? MainForm->P.clock.TickCount() * 2654435761u : 1u, computers);
    }
  } else if (fire) {
    bool ready = false;
    for (const net::LobbyMachine& m : session.Lobby().machines)
      if (m.machine == session.LocalMachine()) ready = m.ready;
    if (ready || LocalKeysComplete(session)) session.SetReady(!ready);
  }
  return true;
}

void NetworkScreenTick() {
  CollectNotices(TickClock);
  NetworkScreenState& s = Screen();
  std::erase_if(s.heldFire, [](uint16_t key) { return !KeyHeld(key); });
  NetMatch* net = ActiveNetMatch();
  // Every machine's lobby shows what the host will start.
  if (net && net->Session().GetRole() == net::Role::Host && net->Session().GetPhase() == net::Phase::Lobby)
    net->Session().SetPlan(s.story ? net::kStoryMatch : net::kBattleMatch,
                           uint8_t(num_of_wins >= 1 && num_of_wins <= 5 ? num_of_wins : 3), s.computerSkill);
  // Two quick + on a joining machine can bring in a player whose keys are
  // not all set before the lobby shows the first: such a machine is not ready.
  if (net && net->Session().GetPhase() == net::Phase::Lobby && net->Session().GetRole() == net::Role::Joiner &&
      net->Session().LocalReady() && !LocalKeysComplete(net->Session()))
    net->Session().SetReady(false);
  // A joiner the lobby could not help is told why, not that no game answered.
  if (net::LobbyLink* link = Link(); link && !link->Problem().empty() && s.problem.empty() &&
                                     net->Session().GetRole() == net::Role::Joiner &&
                                     net->Session().GetPhase() == net::Phase::Ended && !net->Playing())
    s.problem = link->Problem();
  if (ScreenMode == ScreenModes::Network && net && !net->Playing() && net->Session().GetPhase() == net::Phase::Ended &&
      s.problem.empty())
    s.problem = net->Session().EndMessage();
}

void DrawNetworkScreen(Surface& t) {
  DrawNetworkBackdrop(t);
  DrawNetworkPage(t);
}

void DrawNetworkBackdrop(Surface& t) {
  // The menu's backdrop without its items, dimmed twice under the text.
  DrawPictureOpaque(t, "zast_mainmenu", 0, 0, 0);
  DimScreen(t);
  DimScreen(t);
}

void DrawNetworkPage(Surface& t) {
  NetworkScreenState& s = Screen();
  const uint32_t white = Rgb(255, 255, 255), grey = Rgb(190, 190, 190), gold = Rgb(255, 210, 90);
  const uint32_t red = Rgb(255, 110, 110), green = Rgb(120, 230, 120);
  // The title sits under the backdrop's logo, not on it.
  int y = 104;
  Line(t, y, "NETWORK GAME", gold, 20);
  y += 40;
  if (s.choosing) {
    const std::string host = "Host a game on UDP port " + std::to_string(net::kDefaultPort);
    const std::string join = "Join a game: type the address of the host";
    const auto option = [&](int which, int at, const std::string& text) {
      const bool chosen = s.choice == which;
      // The chosen one in gold and marked like the menus' pointer.
      Line(t, at, (chosen ? "- " : "") + text + (chosen ? " -" : ""), chosen ? gold : grey, 16);
    };
    option(0, y + 30, KnownLobby().empty() ? host : host + " with a room code");
    option(1, y + 70, join);
    option(2, y + 110, "Join a game by its room code");
    if (KnownLobby().empty()) Line(t, y + 150, "(needs a lobby server: --lobby ADDRESS)", grey);
    const bool pad = AnyPad();
    Line(t, 420, pad ? "Up and down (or a stick) choose - fire or pad A carries out" : "Up and down choose - fire carries out",
         grey);
    Line(t, 440, pad ? "Esc or pad Back leaves" : "Esc leaves", grey);
    return;
  }
  if (s.typing) {
    Line(t, y, s.byCode ? "Type the room code (six letters)" : "Type the host's address (and :port if not 24680)",
         white);
    y += 40;
    const bool blink = (TickClock / 400) % 2 == 0;
    Line(t, y, s.address + (blink ? "_" : " "), gold, 16);
    y += 50;
    Line(t, y, "Enter joins - Backspace takes back - Ctrl+V pastes - Esc leaves", grey);
    return;
  }
  // A host met by room code: the code leads its line, in gold, once given.
  net::LobbyLink* hostLink =
      Link() && ActiveNetMatch()->Session().GetRole() == net::Role::Host ? Link() : nullptr;
  if (hostLink && hostLink->RoomCodeGiven())
    Line(t, y, "Room code " + net::RoomCodeText(*hostLink->RoomCodeGiven()) + " - " + s.what, gold);
  else if (!s.what.empty())
    Line(t, y, s.what, white);
  y += 20;
  if (hostLink && !hostLink->RoomCodeGiven())
    Line(t, y, hostLink->Problem().empty() ? "Asking the lobby server for a room code..." : "No room code: " + hostLink->Problem(),
         hostLink->Problem().empty() ? grey : red);
  else if (!s.hostAddresses.empty())
    Line(t, y, "This computer: " + s.hostAddresses, grey);
  y += 20;
  const std::string problem =
      !s.problem.empty() ? s.problem
      : (ActiveNetMatch() && !ActiveNetMatch()->Playing() &&
         ActiveNetMatch()->Session().GetPhase() == net::Phase::Ended)
          ? ActiveNetMatch()->Session().EndMessage()
          : "";
  if (!problem.empty()) {
    y = WrappedLines(t, y + 10, problem, red, 16);
    const bool retry = !s.address.empty();
    const std::string again = s.byCode ? "the code" : "the address";
    Line(t, 440, retry ? (AnyPad() ? "Esc or pad Back: type " + again + " again" : "Esc: type " + again + " again")
                       : (AnyPad() ? "Esc or pad Back leaves" : "Esc leaves"),
         grey);
    return;
  }
  NetMatch* net = ActiveNetMatch();
  if (!net) return;
  const net::Session& session = net->Session();
  if (session.GetPhase() == net::Phase::Connecting) {
    Line(t, y, "Waiting for the host to answer...", grey);
  } else if (session.GetPhase() == net::Phase::Lobby) {
    const net::LobbyState& lobby = session.Lobby();
    for (const net::LobbyMachine& m : lobby.machines) {
      // Kept narrow enough for the full size with four people at a machine.
      std::string row = "Machine " + std::to_string(m.machine + 1) + (m.machine == 0 ? " (host)" : "") + "  " +
                        std::to_string(m.players) + (m.players == 1 ? " player" : " players") + "  ";
      if (m.machine != 0) row += std::to_string(m.roundTripMs) + " ms  ";
      // Met by room code, the host sees the path each machine's packets take.
      if (net::LobbyLink* link = Link(); link && m.machine != 0 && session.GetRole() == net::Role::Host)
        if (const net::PeerId peer = session.PeerOfMachine(m.machine)) row += link->PathOf(peer) + "  ";
      row += m.ready ? "ready" : "not ready";
      if (m.machine == session.LocalMachine()) row += "  <- you";
      Line(t, y, row, m.ready ? green : white);
      y += 26;
    }
    // Met by room code, a joiner sees the path its packets take to the host.
    if (net::LobbyLink* link = Link(); link && session.GetRole() == net::Role::Joiner && !link->OwnPath().empty()) {
      Line(t, y, "Path to the host: " + link->OwnPath(), grey);
      y += 26;
    }
    if (lobby.computers > 0) {
      Line(t, y, std::to_string(lobby.computers) + (lobby.computers == 1 ? " computer player, " : " computer players, ") +
                     kSkillNames[lobby.computerSkill] + (lobby.gameKind == net::kStoryMatch ? " (in battles only)" : ""),
           white);
      y += 26;
    }
    y += 14;
    Line(t, y, "Input delay: " + std::to_string(lobby.inputDelay) + " steps" +
                   (lobby.closed ? "   -   closed to late joiners" : ""), grey);
    y += 40;
    // The help names a controller's buttons only while one is plugged in.
    const bool pad = AnyPad();
    const std::string players = pad ? "+ (pad X) adds a player here - minus (pad Y) takes one away"
                                    : "+ adds a player here - minus takes one away";
    Line(t, y, lobby.gameKind == net::kStoryMatch ? "Game: story, from stage 1"
                                                  : "Game: battle, " + std::to_string(lobby.wins) + " wins",
         white);
    y += 30;
    if (session.GetRole() == net::Role::Host) {
      Line(t, y, session.CanStart() ? (pad ? "Fire or pad A starts the game" : "Fire starts the game")
                                    : "Waiting for machines to join and be ready",
           gold);
      Line(t, 380, players, grey);
      Line(t, 400, pad ? "A or pad RB adds a computer player, K sets its skill" : "A adds a computer player, K sets its skill",
           grey);
      Line(t, 420, pad ? "S or pad LB story or battle - C closes the lobby" : "S story or battle - C closes or opens the lobby",
           grey);
      Line(t, 440, pad ? "2, 3, 4 removes a machine - Esc or Back ends the lobby"
                       : "2, 3, 4 removes that machine - Esc ends the lobby",
           grey);
    } else {
      Line(t, y, pad ? "Fire or pad A: ready / not ready - the host starts" : "Fire: ready / not ready - the host starts",
           gold);
      Line(t, 420, players, grey);
      Line(t, 440, pad ? "Esc or pad Back leaves" : "Esc leaves", grey);
    }
  }
  DrawNetworkNotices(t);
}

uint16_t NetworkScreenPadKey(int binding) {
  const NetworkScreenState& s = Screen();
  // An address is typed on the keyboard; A still joins it.
  if (s.typing) return binding == kBindingA ? vk::Return : 0;
  switch (binding) {
    case kPadUp: return vk::Up;
    case kPadDown: return vk::Down;
    case kBindingA:
    case kBindingStart: return vk::Return;
    case kBindingX: return vk::Add;
    case kBindingY: return vk::Subtract;
    case kBindingLeftShoulder: return 'S';
    case kBindingRightShoulder: return 'A';
    default: return 0;
  }
}

void DrawNetworkNotices(Surface& t) {
  NetworkScreenState& s = Screen();
  if (s.notices.empty()) return;
  // Each notice on as many lines as it needs, at a readable size; on the
  // network screen the band ends above the help lines.
  std::vector<std::pair<std::string, uint32_t>> lines;
  for (const Notice& n : s.notices) {
    const uint32_t colour = n.until == 0 ? Rgb(255, 110, 110) : Rgb(255, 230, 120);
    std::string line;
    size_t at = 0;
    while (at < n.text.size()) {
      size_t end = n.text.find(' ', at);
      if (end == std::string::npos) end = n.text.size();
      const std::string word = n.text.substr(at, end - at);
      const std::string longer = line.empty() ? word : line + " " + word;
      if (!line.empty() && TextWidth(longer, 12) > kScreenWidth - 24) {
        lines.push_back({line, colour});
        line = word;
      } else {
        line = longer;
      }
      at = end + 1;
    }
    if (!line.empty()) lines.push_back({line, colour});
  }
  const int height = int(lines.size()) * 20;
  int y = ScreenMode == ScreenModes::Network ? std::max(150, 372 - height) : 360;
  // A dark band under the lines, readable over any playfield.
  t.FillRect({0, y - 6, kScreenWidth, height + (ScreenMode == ScreenModes::Network ? 4 : 34)}, Rgb(10, 10, 30));
  for (const auto& [text, colour] : lines) {
    Line(t, y, text, colour);
    y += 20;
  }
  if (ScreenMode == ScreenModes::Play && ActiveNetMatch() &&
      ActiveNetMatch()->Session().GetPhase() == net::Phase::Ended && !s.notices.empty() && s.notices.back().until == 0)
    Line(t, y + 4, "Esc leaves", Rgb(200, 200, 200));
}

void DrawRecordWatchNotices(Surface& t) {
  const RecordPlayback* watched = ActiveRecordPlayback();
  if (!watched || ScreenMode != ScreenModes::Play) return;
  const net::MatchRecord& record = watched->Record();
  if (!watched->Ended()) {
    const std::string text = "Record: step " + std::to_string(watched->StepsPlayed()) + " of " +
                             std::to_string(record.steps.size()) + " - the machines differed at step " +
                             std::to_string(record.divergedAt);
    t.FillRect({0, kScreenHeight - 14, TextWidth(text, 8) + 8, 14}, Rgb(10, 10, 30));
    TextOut(t, 4, kScreenHeight - 11, text, Rgb(200, 200, 200), 8);
    return;
  }
  const int y = 360;
  t.FillRect({0, y - 6, kScreenWidth, 54}, Rgb(10, 10, 30));
  Line(t, y, watched->EndNotice(), Rgb(255, 110, 110));
  Line(t, y + 24, "Esc returns to the menu", Rgb(200, 200, 200));
}

}  // namespace zmx
