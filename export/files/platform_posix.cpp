#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "export/files/platform.h"

namespace {

FileId Id(const struct stat& st) {
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), S_ISREG(st.st_mode)};
}

// The temporary files made beside the outputs, removed when a signal ends
// the exporter (standard output's reader gone, Ctrl+C), and the report's
// subjects' folder, when this run made it. Fixed slots, since the handler
// may only read: enough for a large report's files of 200 subjects each.
constexpr int kWatched = 4096;
char* volatile watched[kWatched];

void RemoveWatched(int sig) {
  for (char* name : watched)
    if (name) unlink(name);
  for (char* name : watched)
    if (name) rmdir(name);  // a folder, once the files in it are gone
  signal(sig, SIG_DFL);
  raise(sig);
}

// Every signal whose default is to end the process, but SIGKILL, which
// cannot be caught; the faults' too, as the files are as much left behind.
constexpr int kEnding[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,
                           SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,   SIGXCPU, SIGXFSZ,
                           SIGVTALRM, SIGPROF, SIGIO, SIGSYS,
#ifdef SIGPWR
                           SIGPWR,
#endif
#ifdef SIGSTKFLT
                           SIGSTKFLT,
#endif
};

void ForEachEnding(void (*f)(int)) {
  for (int sig : kEnding) f(sig);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++) f(sig);
#endif
}

sigset_t held, beforeHeld;

// Every signal held back while it lives: a file made under it is watched
// before a signal can end the exporter with it unnamed in the slots.
class AllHeld {
 public:
  AllHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old_);
  }
  ~AllHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  AllHeld(const AllHeld&) = delete;
  AllHeld& operator=(const AllHeld&) = delete;

 private:
  sigset_t old_;
};

// Changes the watched slots with the signals held back.
void Watch(const std::string& name, bool on) {
  AllHeld held;
  static bool handled = false;
  if (!handled) {
    ForEachEnding([](int sig) {
      struct sigaction was;
      // One ignored by whoever started the exporter stays ignored.
      if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler != SIG_IGN) signal(sig, RemoveWatched);
    });
    handled = true;
  }
  for (char* volatile& slot : watched) {
    if (on && !slot) {
      slot = strdup(name.c_str());
      break;
    }
    if (!on && slot && name == slot) {
      char* was = slot;
      slot = nullptr;
      free(was);
      break;
    }
  }
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

const char kNullDevice[] = "/dev/null";

bool IdOfStream(std::FILE* stream, FileId* id) {
  struct stat st;
  if (fstat(fileno(stream), &st) != 0) return false;
  *id = Id(st);
  return true;
}

bool IdOfName(const char* name, FileId* id) {
  struct stat st;
  if (stat(name, &st) != 0) return false;
  *id = Id(st);
  return true;
}

NameKind KindOfName(const std::string& name, FileId* id) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return NameKind::kMissing;
  *id = Id(st);
  return S_ISREG(st.st_mode) ? NameKind::kFile : S_ISDIR(st.st_mode) ? NameKind::kFolder : NameKind::kStream;
}

bool SameLeaf(const std::string& a, const std::string& b) { return a == b; }

bool ReplacedName(const std::string& name, std::string* target, std::string* why) {
  // A link to a file, or to what is no file (/dev/stdout to a pipe).
  struct stat st;
  char* real = realpath(name.c_str(), nullptr);
  if (real || stat(name.c_str(), &st) == 0) {
    *target = real ? real : name;
    free(real);
    return true;
  }
  // A link to nothing yet is followed to the name it gives.
  std::string path = name;
  for (int links = 0;; links++) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char to[PATH_MAX];
    ssize_t n = links < 40 ? readlink(path.c_str(), to, sizeof to) : -1;
    if (n < 0 || n == static_cast<ssize_t>(sizeof to)) {
      *why = std::strerror(links < 40 ? errno ? errno : ENAMETOOLONG : ELOOP);
      return false;
    }
    // A relative link is relative to its own folder.
    size_t slash = path.rfind('/');
    std::string link(to, static_cast<size_t>(n));
    path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
  }
  *target = path;
  return true;
}

std::string NewNameRefusal(const std::string& target) {
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  size_t leaf = target.size() - (slash == std::string::npos ? 0 : slash + 1);
  errno = 0;
  long most = pathconf(folder.c_str(), _PC_NAME_MAX);
  if ((most > 0 && leaf > static_cast<size_t>(most)) || target.size() >= PATH_MAX) return std::strerror(ENAMETOOLONG);
  return "";
}

bool PrepareStandardStreams() {
  bool outputOpen = true;
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == 1) outputOpen = false;
    int null = open(kNullDevice, O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
  return outputOpen;
}

std::FILE* CreateBeside(const std::string& target, std::string* temp, std::string* why) {
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  // Hidden, and short enough for the longest name's folder.
  std::string name = folder + "." + target.substr(folder.size(), 200) + ".XXXXXX";
  int fd;
  {
    AllHeld held;
    fd = mkstemp(name.data());
    if (fd >= 0) Watch(name, true);
  }
  if (fd < 0) {
    *why = std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  bool replaces = stat(target.c_str(), &st) == 0;
  // Root's run leaves a user's file the user's; others cannot give a file
  // away, and their file is theirs anyway.
  if (replaces && (st.st_uid != geteuid() || st.st_gid != getegid()) && fchown(fd, st.st_uid, st.st_gid) != 0) {
    // Not root: the new file is the user's own, as the old one could be.
  }
  fchmod(fd, replaces ? st.st_mode & 07777 : NewFileMode());
  std::FILE* f = fdopen(fd, "wb");
  if (!f) {
    *why = std::strerror(errno);
    close(fd);
    Remove(name);
    return nullptr;
  }
  *temp = name;
  return f;
}

std::string ReplaceRefusal(const std::string& target) {
  return access(target.c_str(), W_OK) == 0 || errno == ENOENT ? "" : std::strerror(errno);
}

bool Replace(const std::string& file, const std::string& target, std::string* why) {
  if (rename(file.c_str(), target.c_str()) != 0) {
    *why = std::strerror(errno);
    return false;
  }
  Watch(file, false);
  return true;
}

void Remove(const std::string& file) {
  unlink(file.c_str());
  Watch(file, false);
}

bool SyncFile(const std::string& file, std::string* why) {
  int fd = open(file.c_str(), O_RDONLY);
  bool synced = fd >= 0 && fsync(fd) == 0;
  if (!synced) *why = std::strerror(errno);
  if (fd >= 0) close(fd);
  return synced;
}

void SyncFolderOf(const std::string& file) {
  size_t slash = file.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool SetAside(const std::string& target, std::string* aside, std::string* why) {
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  static std::mt19937_64 random{std::random_device{}()};
  for (int tries = 0; tries < 100; tries++) {
    char tag[24];
    std::snprintf(tag, sizeof tag, ".old-%012llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFF));
    std::string name = folder + "." + target.substr(folder.size(), 200) + tag;
    // A second name for the old file; where the file system has none
    // (FAT), the old file moves there and target is free until replaced.
    if (link(target.c_str(), name.c_str()) == 0 ||
        ((errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) && access(name.c_str(), F_OK) != 0 &&
         rename(target.c_str(), name.c_str()) == 0)) {
      *aside = name;
      return true;
    }
    if (errno != EEXIST) break;
  }
  *why = std::strerror(errno);
  return false;
}

void PutBack(const std::string& aside, const std::string& target) {
  // A rename between two names of one file does nothing: the spare goes.
  rename(aside.c_str(), target.c_str());
  unlink(aside.c_str());
}

void HoldSignals() {
  sigemptyset(&held);
  ForEachEnding([](int sig) { sigaddset(&held, sig); });
  sigprocmask(SIG_BLOCK, &held, &beforeHeld);
}

void ReleaseSignals() { sigprocmask(SIG_SETMASK, &beforeHeld, nullptr); }

std::string TemporaryFolder() {
  const char* dir = getenv("TMPDIR");
  return dir && *dir ? dir : P_tmpdir;
}

std::FILE* TemporaryFile() {
  std::string name = TemporaryFolder() + "/aggression-inventory-XXXXXX";
  int fd = mkstemp(name.data());
  if (fd < 0) return nullptr;
  unlink(name.c_str());
  std::FILE* f = fdopen(fd, "w+b");
  if (!f) close(fd);
  return f;
}

void WriteMessage(std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stderr); }

bool IsConsole(std::FILE*) { return false; }

void WriteText(std::FILE* stream, bool, std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stream); }

bool MakeFolder(const char* name) {
  bool made;
  {
    AllHeld held;
    made = mkdir(name, 0777) == 0;
    if (made) Watch(name, true);
  }
  if (made) return true;
  struct stat st;
  if (errno != EEXIST || stat(name, &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

void RemoveEmptyFolder(const char* name) {
  rmdir(name);
  Watch(name, false);
}
