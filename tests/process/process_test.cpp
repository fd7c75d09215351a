// The real zmx executable, started as a player would start it (SDL's dummy
// video driver stands in for a display).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "../test_support.h"

namespace zmx {
namespace {

pid_t StartGame(const std::string& folder, const std::string& errFile = "/dev/null") {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    FILE* err = std::freopen(errFile.c_str(), "w", stderr);
    (void)err;
    ::execl(ZMX_GAME_BINARY, ZMX_GAME_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// Waits up to `ms` for the process to end; its exit status, or -1 while it
// still runs.
int WaitFor(pid_t pid, int ms) {
  for (int waited = 0; waited <= ms; waited += 10) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

void KillHard(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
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

}  // namespace
}  // namespace zmx
