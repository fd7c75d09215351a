// The game's command line: the network options, watching a match record,
// and their mistakes.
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
    std::string file;
  };
  // A bare --host takes port 24680. --join leaves port at 0 and keeps any port inside the address
  // text, so a caller must split "box.lan:4000" itself.
  const Case good[] = {
      {{}, StartAction::Kind::Menu, 0, "", ""},
      {{"--host"}, StartAction::Kind::Host, 24680, "", ""},
      {{"--host", "3000"}, StartAction::Kind::Host, 3000, "", ""},
      {{"--join", "127.0.0.1"}, StartAction::Kind::Join, 0, "127.0.0.1", ""},
      {{"--join", "box.lan:4000"}, StartAction::Kind::Join, 0, "box.lan:4000", ""},
      {{"--watch-match", "netmatch-out-of-step-64.zmxnet"}, StartAction::Kind::WatchMatch, 0, "",
       "netmatch-out-of-step-64.zmxnet"},
  };
  for (const Case& c : good) {
    std::string error;
    const auto a = ParseCommandLine(c.args, error);
    // Must be an ASSERT: the lines below dereference the result, which is empty when parsing
    // failed.
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->kind, c.kind);
    EXPECT_EQ(a->port, c.port);
    EXPECT_EQ(a->address, c.address);
    EXPECT_EQ(a->file, c.file);
  }
  // Port 0 and 70000 fall outside 1 to 65535, and "a:b" has a port that is no number. Missing,
  // empty or surplus values and unknown options fail too, and each failure must leave a message in
  // error.
  const std::vector<std::string> bad[] = {
      {"--host", "0"}, {"--host", "70000"}, {"--host", "1", "2"}, {"--join"}, {"--join", "a:b"}, {"--play"},
      {"--watch-match"}, {"--watch-match", ""}, {"--watch-match", "a", "b"}};
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(ParseCommandLine(args, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(CommandLine, LobbyAndRoomStandAnywhere) {
  struct Case {
    std::vector<std::string> args;
    StartAction::Kind kind;
    uint16_t port;
    std::string room;
    std::string lobby;
  };
  // The order of options does not matter, and --lobby alone still opens the menu. Room codes are
  // stored trimmed and in capitals: "abcdef" becomes "ABCDEF" and " QWERTY" loses its space.
  const Case good[] = {
      {{"--host", "--lobby", "lobby.lan"}, StartAction::Kind::Host, 24680, "", "lobby.lan"},
      {{"--lobby", "10.0.0.5:3000", "--host", "3001"}, StartAction::Kind::Host, 3001, "", "10.0.0.5:3000"},
      {{"--room", "abcdef", "--lobby", "x.lan"}, StartAction::Kind::Room, 0, "ABCDEF", "x.lan"},
      {{"--lobby", "x.lan", "--room", " QWERTY"}, StartAction::Kind::Room, 0, "QWERTY", "x.lan"},
      {{"--room", "ZZZZZZ"}, StartAction::Kind::Room, 0, "ZZZZZZ", ""},  // the game then says no lobby is known
      {{"--lobby", "x.lan"}, StartAction::Kind::Menu, 0, "", "x.lan"},
  };
  for (const Case& c : good) {
    std::string error;
    const auto a = ParseCommandLine(c.args, error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->kind, c.kind);
    EXPECT_EQ(a->port, c.port);
    EXPECT_EQ(a->room, c.room);
    EXPECT_EQ(a->lobby, c.lobby);
  }
  // A room code needs six characters, so "ABCDE" is too short; "ABCDEI" has the length but is
  // still refused. --room excludes --host, and repeating an option fails even with the same value.
  const std::vector<std::string> bad[] = {{"--room"},
                                          {"--room", "ABCDE"},
                                          {"--room", "ABCDEI"},
                                          {"--room", "ABCDEF", "--host"},
                                          {"--room", "ABCDEF", "--room", "ABCDEF"},
                                          {"--lobby"},
                                          {"--lobby", "a:b"},
                                          {"--lobby", "a", "--lobby", "b"}};
  for (const auto& args : bad) {
    std::string error;
    // A lone option has no second argument, so the size is checked before args[1] is read for the
    // message.
    EXPECT_FALSE(ParseCommandLine(args, error)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace zmx
