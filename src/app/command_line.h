#pragma once
// The game's command line: `zmx`, `zmx --host [PORT]`, `zmx --join
// ADDRESS[:PORT]`, `zmx --room CODE`, `zmx --watch-match FILE`, and
// `--lobby ADDRESS[:PORT]` beside any of them (options in any order).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zmx {

struct StartAction {
  enum class Kind { Menu, Host, Join, Room, WatchMatch } kind = Kind::Menu;
  uint16_t port = 0;    // Host
  std::string address;  // Join, as given
  std::string file;     // WatchMatch: the match record
  std::string room;     // Room: the code, made capital
  std::string lobby;    // --lobby, as given ("" when not given)
};

// Reads the arguments after the program name; nothing, with `error`, when
// they make no sense.
std::optional<StartAction> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
inline constexpr const char* kUsage =
    "usage: zmx [--host [PORT] | --join ADDRESS[:PORT] | --room CODE | --watch-match FILE] [--lobby ADDRESS[:PORT]]\n"
    "  --room CODE         joins the room of that code through the lobby server\n"
    "  --lobby ADDRESS     the lobby server for room codes (config.ini lobby=)\n"
    "  --watch-match FILE  plays the record a network match wrote when the machines went out of step";

}  // namespace zmx
