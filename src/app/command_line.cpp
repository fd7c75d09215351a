/*
 * Turns the arguments into one StartAction in two passes. The first takes out --lobby and --room
 * with their values, wherever they stand; the second reads what is left as a single main option
 * with its value. A failure at any point sets error and returns nothing, so a half-filled action
 * never gets out.
 */
#include "app/command_line.h"

#include "net/address.h"
#include "net/lobby_messages.h"
#include "net/messages.h"

namespace zmx {

std::optional<StartAction> ParseCommandLine(const std::vector<std::string>& given, std::string& error) {
  StartAction a;
  // --lobby and --room may stand anywhere; the rest is read as before.
  std::vector<std::string> args;
  for (size_t i = 0; i < given.size(); ++i) {
    if (given[i] == "--lobby") {
      // A non-empty lobby marks an earlier --lobby, so a repeated option fails just as a missing
      // value does.
      if (i + 1 >= given.size() || !a.lobby.empty()) return error = "--lobby takes one address", std::nullopt;
      a.lobby = given[++i];
      // Parsed only to refuse a bad address early; the text is kept as given.
      if (!net::ParseHostAddress(a.lobby, net::kDefaultLobbyPort, error)) return std::nullopt;
    } else if (given[i] == "--room") {
      if (i + 1 >= given.size() || !a.room.empty()) return error = "--room takes one room code", std::nullopt;
      const auto code = net::ParseRoomCode(given[++i]);
      if (!code) return error = "a room code is six letters from A to Z without I, L and O", std::nullopt;
      a.room = net::RoomCodeText(*code);
    } else {
      args.push_back(given[i]);
    }
  }
  if (!a.room.empty()) {
    // --lobby has already been taken out of args, so it may still accompany --room.
    if (!args.empty()) return error = "--room cannot go with " + args[0], std::nullopt;
    a.kind = StartAction::Kind::Room;
    return a;
  }
  if (args.empty()) return a;
  if (args[0] == "--host") {
    a.kind = StartAction::Kind::Host;
    a.port = net::kDefaultPort;
    if (args.size() > 2) return error = "--host takes at most a port", std::nullopt;
    // Without a second argument the default port set above stands.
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
