// zmx: the game. `zmx --host [PORT]` opens a network lobby as host, `zmx
// --join ADDRESS[:PORT]` joins one.
#include <cstdio>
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
  zmx::EnetNetwork network;
  zmx::Network = &network;
  zmx::SdlPlatform platform;
  const int status = zmx::RunGame(platform.Get(), *action);
  zmx::Network = nullptr;
  return status;
}
