#include "app/command_line.h"

#include "net/address.h"
#include "net/messages.h"

namespace zmx {

std::optional<StartAction> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  StartAction a;
  if (args.empty()) return a;
  if (args[0] == "--host") {
    a.kind = StartAction::Kind::Host;
    a.port = net::kDefaultPort;
    if (args.size() > 2) return error = "--host takes at most a port", std::nullopt;
    if (args.size() == 2) {
      const auto port = net::ParsePort(args[1]);
      if (!port) return error = "--host takes a port from 1 to 65535", std::nullopt;
      a.port = *port;
    }
    return a;
  }
  if (args[0] == "--join") {
    if (args.size() != 2) return error = "--join takes an address", std::nullopt;
    if (!net::ParseHostAddress(args[1], net::kDefaultPort, error)) return std::nullopt;
    a.kind = StartAction::Kind::Join;
    a.address = args[1];
    return a;
  }
  if (args[0] == "--watch-match") {
    if (args.size() != 2 || args[1].empty()) return error = "--watch-match takes a match record file", std::nullopt;
    a.kind = StartAction::Kind::WatchMatch;
    a.file = args[1];
    return a;
  }
  error = "unknown option " + args[0];
  return std::nullopt;
}

}  // namespace zmx
