// The game's command line: the network options and their mistakes.
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace zmx {
namespace {

TEST(CommandLine, NetworkOptions) {
  struct Case {
    std::vector<std::string> args;
    StartAction::Kind kind;
    uint16_t port;
    std::string address;
  };
  const Case good[] = {
      {{}, StartAction::Kind::Menu, 0, ""},
      {{"--host"}, StartAction::Kind::Host, 24680, ""},
      {{"--host", "3000"}, StartAction::Kind::Host, 3000, ""},
      {{"--join", "127.0.0.1"}, StartAction::Kind::Join, 0, "127.0.0.1"},
      {{"--join", "box.lan:4000"}, StartAction::Kind::Join, 0, "box.lan:4000"},
  };
  for (const Case& c : good) {
    std::string error;
    const auto a = ParseCommandLine(c.args, error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->kind, c.kind);
    EXPECT_EQ(a->port, c.port);
    EXPECT_EQ(a->address, c.address);
  }
  const std::vector<std::string> bad[] = {
      {"--host", "0"}, {"--host", "70000"}, {"--host", "1", "2"}, {"--join"}, {"--join", "a:b"}, {"--play"}};
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(ParseCommandLine(args, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace zmx
