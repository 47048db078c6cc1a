#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

// Changes the watched slots with the signals held back.
void Watch(const std::string& name, bool on) {
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  static bool handled = false;
  if (!handled) {
    for (int sig : {SIGHUP, SIGINT, SIGPIPE, SIGTERM}) {
      struct sigaction was;
      // One ignored by whoever started the exporter stays ignored.
      if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler != SIG_IGN) signal(sig, RemoveWatched);
    }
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
  sigprocmask(SIG_SETMASK, &old, nullptr);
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

std::string ReplacedName(const std::string& name) {
  char* real = realpath(name.c_str(), nullptr);
  if (!real) return name;
  std::string resolved = real;
  free(real);
  return resolved;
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
  int fd = mkstemp(name.data());
  if (fd < 0) {
    *why = std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  fchmod(fd, stat(target.c_str(), &st) == 0 ? st.st_mode & 07777 : NewFileMode());
  std::FILE* f = fdopen(fd, "wb");
  if (!f) {
    *why = std::strerror(errno);
    close(fd);
    unlink(name.c_str());
    return nullptr;
  }
  Watch(name, true);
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
  if (mkdir(name, 0777) == 0) {
    Watch(name, true);
    return true;
  }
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
