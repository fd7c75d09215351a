#include "platform/sdl/linux_program.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "zmx_version.h"

namespace zmx {

LinuxProgram::LinuxProgram() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n > 0) selfPath_.assign(buf, size_t(n));
}

std::string LinuxProgram::FileVersion() { return ZMX_FILE_VERSION; }

bool LinuxProgram::StartSelf() {
  if (selfPath_.empty()) return false;
  const pid_t parent = ::getpid();
  // The child waits for this process to end (which frees the instance
  // marker) before it becomes the new game; a second fork detaches it.
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    const pid_t grandchild = ::fork();
    if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
    for (int i = 0; i < 1000 && ::kill(parent, 0) == 0; ++i) ::usleep(10000);
    char* const argv[] = {const_cast<char*>(selfPath_.c_str()), nullptr};
    ::execv(selfPath_.c_str(), argv);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zmx
