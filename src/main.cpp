// zmx: the game. `zmx --host [PORT]` opens a network lobby as host, `zmx
// --join ADDRESS[:PORT]` joins one, `zmx --watch-match FILE` plays a
// network match's record.
//
// ZMX_DISTURB_STEP=N (for developers): every network match of this game
// changes its play state after step N, so that the machines go out of
// step and each writes its match record.
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/main_form.h"
#include "app/net_match.h"
#include "platform/enet/enet_network.h"
#include "platform/sdl/sdl_platform.h"

int main(int argc, char** argv) {
  std::string error;
  const auto action = zmx::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!action) {
    std::fprintf(stderr, "zmx: %s\n%s\n", error.c_str(), zmx::kUsage);
    return 2;
  }
  if (const char* disturb = std::getenv("ZMX_DISTURB_STEP"); disturb && *disturb) {
    char* end = nullptr;
    const unsigned long step = std::strtoul(disturb, &end, 10);
    if (*end != '\0' || step > UINT32_MAX) {
      std::fprintf(stderr, "zmx: ZMX_DISTURB_STEP must be a step number\n");
      return 2;
    }
    zmx::DisturbNetPlayAfterStep = uint32_t(step);
  }
  zmx::EnetNetwork network;
  zmx::Network = &network;
  zmx::SdlPlatform platform;
  const int status = zmx::RunGame(platform.Get(), *action);
  zmx::Network = nullptr;
  return status;
}
