#pragma once
// The game's command line: `zmx`, `zmx --host [PORT]`, `zmx --join
// ADDRESS[:PORT]`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zmx {

struct StartAction {
  enum class Kind { Menu, Host, Join } kind = Kind::Menu;
  uint16_t port = 0;    // Host
  std::string address;  // Join, as given
};

// Reads the arguments after the program name; nothing, with `error`, when
// they make no sense.
std::optional<StartAction> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
inline constexpr const char* kUsage = "usage: zmx [--host [PORT] | --join ADDRESS[:PORT]]";

}  // namespace zmx
