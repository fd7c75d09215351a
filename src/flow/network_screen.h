#pragma once
// The network screen (screen mode 8): typing a host's address, then the
// lobby (machines, their players, round trips, ready state, input delay);
// and the notices of network play drawn over play.
#include <cstdint>
#include <string>

#include "platform/surface.h"

namespace zmx {

inline constexpr int kNetworkScreenMode = 8;

// Opens the lobby as host on `port`, or asks for the host's address
// (address empty) or joins it. Problems are shown on the network screen.
void OpenNetworkHost(uint16_t port);
void OpenNetworkJoin(const std::string& address);
// Keys on the network screen; true when the key was used.
bool NetworkScreenKey(uint16_t key);
// Once per tick on the network screen.
void NetworkScreenTick();
void DrawNetworkScreen(Surface& target);
// Who left, why the match ended: over play, for a while or (an end) until Esc.
void DrawNetworkNotices(Surface& target);

}  // namespace zmx
