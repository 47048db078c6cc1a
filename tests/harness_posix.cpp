// The harness's pieces that need POSIX calls; tests/harness.cpp is the
// part every platform builds.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "tests/harness.h"
#include "tests/tmux_pane.h"

int HoldWriteLock(const std::string& path, int ms) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    // Ends with the test, also one that failed before it killed this.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    char locked = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0;
    (void)!write(ready[1], &locked, 1);
    usleep(static_cast<useconds_t>(ms) * 1000);
    _exit(0);
  }
  close(ready[1]);
  char locked = 0;
  bool held = pid > 0 && read(ready[0], &locked, 1) == 1 && locked;
  close(ready[0]);
  if (held || pid <= 0) return held ? pid : -1;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

namespace {

// The folder of RussianLocales(), removed when the test program ends.
struct LocaleFolder {
  std::string path;
  ~LocaleFolder() {
    if (!path.empty()) Shell("rm -rf " + Quote(path));
  }
};

}  // namespace

const std::string& RussianLocales() {
  static LocaleFolder folder = [] {
    LocaleFolder f;
    char name[] = "/tmp/ai-locales-XXXXXX";
    if (!mkdtemp(name)) return f;
    f.path = name;
    Shell("localedef -i ru_RU -f UTF-8 " + f.path + "/ru_RU.UTF-8 >/dev/null 2>&1; echo");
    if (access((f.path + "/ru_RU.UTF-8/LC_MESSAGES").c_str(), F_OK) != 0) {
      Shell("rm -rf " + Quote(f.path));
      f.path.clear();
    }
    return f;
  }();
  return folder.path;
}

std::string InRussian() {
  const std::string& locales = RussianLocales();
  return locales.empty() ? "" : "LOCPATH=" + Quote(locales) + " LC_ALL=ru_RU.UTF-8 ";
}
