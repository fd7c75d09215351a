#pragma once
// The game's command line: `zmx`, `zmx --host [PORT]`, `zmx --join
// ADDRESS[:PORT]`, `zmx --watch-match FILE`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zmx {

struct StartAction {
  enum class Kind { Menu, Host, Join, WatchMatch } kind = Kind::Menu;
  uint16_t port = 0;    // Host
  std::string address;  // Join, as given
  std::string file;     // WatchMatch: the match record
};

// Reads the arguments after the program name; nothing, with `error`, when
// they make no sense.
std::optional<StartAction> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
inline constexpr const char* kUsage =
    "usage: zmx [--host [PORT] | --join ADDRESS[:PORT] | --watch-match FILE]\n"
    "  --watch-match FILE  plays the record a network match wrote when the machines went out of step";

}  // namespace zmx
