#pragma once
// The network screen (ScreenModes::Network): choosing to host or join (when
// reached from the menu), typing a host's address, then the lobby
// (machines, their players, round trips, ready state, input delay);
// and the notices of network play drawn over play.
#include <cstdint>
#include <string>

#include "net/messages.h"
#include "platform/surface.h"

namespace zmx {

// Opens the lobby as host on `port`, or asks for the host's address
// (address empty) or joins it. Problems are shown on the network screen.
// The address is taken by value: the typed one lives in the screen's state,
// which opening the screen resets.
void OpenNetworkHost(uint16_t port);
// This build's version and the CRC and size of the archive it plays, which
// every machine of a match must share.
net::GameIdentity ThisGameIdentity();
void OpenNetworkJoin(std::string address);
// Joins the room of a code through the lobby server (the command line's,
// else config.ini's), or asks for the code (code empty). Without a lobby
// server known the screen says so.
void OpenNetworkRoom(std::string code);
// What is typed (or was joined) on the network screen: an address or a
// room code; and why hosting or joining failed ("" when nothing did).
const std::string& NetworkScreenTyped();
const std::string& NetworkScreenProblem();
// The lobby server given on the command line (it goes before config.ini's).
void SetCommandLineLobby(std::string address);
// For tests and developers (ZMX_REFUSE_DIRECT=1): a host met by room code
// takes nothing from its joiners' own addresses, so that only the lobby's
// relay reaches it.
bool RefuseDirectPaths();
// Opens the screen at the choice between hosting on the default port and
// joining (the address is then typed).
void OpenNetworkChoice();
// Keys on the network screen; true when the key was used.
bool NetworkScreenKey(uint16_t key);
// Once per tick on the network screen.
void NetworkScreenTick();
// The key a controller input newly pressed on the network screen stands
// for (0 none): the stick or d-pad up and down, A and Start fire, X adds a
// player at this machine and Y takes one away, the left shoulder switches
// story and battle and the right one adds a computer player. Back and B
// are Esc here as everywhere outside play.
uint16_t NetworkScreenPadKey(int binding);
void DrawNetworkScreen(Surface& target);
// Its two layers: the backdrop (pictures: quads in 3D) and the page's
// text over it, which in 3D goes on after the quads are drawn.
void DrawNetworkBackdrop(Surface& target);
void DrawNetworkPage(Surface& target);
// Who left, why the match ended: over play, for a while or (an end) until Esc.
void DrawNetworkNotices(Surface& target);
// Over the play of a watched match record: the step played, and at the end
// where the machines differed.
void DrawRecordWatchNotices(Surface& target);

}  // namespace zmx
