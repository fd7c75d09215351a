// The real zmx executable, started as a player would start it (SDL's dummy
// video driver stands in for a display).
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "../test_support.h"
#include "game_process.h"

namespace zmx {
namespace {

// The game allows one running copy per network namespace (its marker is an
// abstract socket). Where this process may, it moves into a namespace of its
// own, which every game it starts shares: a game someone else runs on this
// machine then cannot make these end as second copies.
class OwnNetworkNamespace : public ::testing::Environment {
 public:
  void SetUp() override { (void)::unshare(CLONE_NEWNET); }
};
const auto* const kOwnNamespace = ::testing::AddGlobalTestEnvironment(new OwnNetworkNamespace);

using test::KillHard;
using test::WaitFor;

pid_t StartGame(const std::string& folder, const std::string& errFile = "/dev/null",
                const std::string& audioFile = "") {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", audioFile.empty() ? "dummy" : "disk", 1);
    if (!audioFile.empty()) ::setenv("SDL_DISKAUDIOFILE", audioFile.c_str(), 1);
    FILE* err = std::freopen(errFile.c_str(), "w", stderr);
    (void)err;
    ::execl(ZMX_GAME_BINARY, ZMX_GAME_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

TEST(Process, MissingArchiveExplainsItselfOnStandardError) {
  test::TempFolder folder;
  const pid_t pid = StartGame(folder.Path(), folder.File("stderr.txt"));
  const int status = WaitFor(pid, 10000);
  if (status == -1) KillHard(pid);
  EXPECT_EQ(status, 1);
  EXPECT_NE(folder.Read("stderr.txt").find("Resource file not found!"), std::string::npos);
  EXPECT_NE(folder.Read("config.ini").find("keys1="), std::string::npos);
}

TEST(Process, SecondInstanceEndsAtOnceAndACrashBlocksNothing) {
  test::TempFolder folder;
  folder.Write("resource.dat", test::BuildArchive(";x\r\n", {}));
  const pid_t first = StartGame(folder.Path());
  // Give the first instance time to start; it must still run.
  ASSERT_EQ(WaitFor(first, 700), -1);

  const pid_t second = StartGame(folder.Path());
  const int secondStatus = WaitFor(second, 10000);
  if (secondStatus == -1) KillHard(second);
  EXPECT_EQ(secondStatus, 0);
  EXPECT_EQ(WaitFor(first, 0), -1);  // the first is unaffected

  KillHard(first);
  const pid_t third = StartGame(folder.Path());
  EXPECT_EQ(WaitFor(third, 700), -1);  // starts and keeps running
  KillHard(third);
}

// The game with its own archive and SDL's disk audio driver: what it plays
// in the main menu is written to a file, which must hold continuous,
// unclipped music.
TEST(Process, MenuMusicIsContinuousAndUnclipped) {
  const std::filesystem::path archive = std::filesystem::path(ZMX_GAME_BINARY).parent_path() / "resource.dat";
  if (!std::filesystem::exists(archive)) GTEST_SKIP() << "no resource.dat beside the game";
  test::TempFolder folder;
  std::filesystem::copy_file(archive, folder.File("resource.dat"));
  folder.Write("config.ini", "fullscreen=0\nmusic=16\n");
  const pid_t pid = StartGame(folder.Path(), "/dev/null", folder.File("audio.raw"));
  ASSERT_EQ(WaitFor(pid, 6000), -1);
  KillHard(pid);
  const std::string raw = folder.Read("audio.raw");
  const size_t frames = raw.size() / 4;
  const auto* v = reinterpret_cast<const int16_t*>(raw.data());
  // Start-up opens the device before the music is loaded and loads it once
  // more with the menu's pack: measure from half a second after the first
  // sound on.
  size_t first = 0;
  while (first < frames && v[2 * first] == 0 && v[2 * first + 1] == 0) ++first;
  const size_t start = first + 22050;
  ASSERT_GT(frames, start + 44100) << "less than a second of music was played";
  size_t silentRun = 0, longestSilence = 0, clipped = 0;
  double energy = 0;
  for (size_t f = start; f < frames; ++f) {
    const int l = v[2 * f], r = v[2 * f + 1];
    energy += double(l) * l + double(r) * r;
    if (l == 0 && r == 0) {
      longestSilence = std::max(longestSilence, ++silentRun);
    } else {
      silentRun = 0;
    }
    if (std::abs(l) >= 32767 || std::abs(r) >= 32767) ++clipped;
  }
  const double rms = std::sqrt(energy / double(2 * (frames - start)));
  EXPECT_GT(rms, 100.0);
  EXPECT_LT(longestSilence, size_t(2205)) << "a gap of more than 50 ms";
  EXPECT_LT(clipped, (frames - start) / 10000 + 1);
}

}  // namespace
}  // namespace zmx
