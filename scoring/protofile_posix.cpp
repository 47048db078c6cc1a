// protokol.txt through the POSIX file calls.
#include "scoring/protofile.h"
#include "scoring/protofile_cut.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

AppendResult Fault(AppendFault fault, int error) { return AppendResult{fault, error, -1}; }

int64_t NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

// Takes the whole-file write lock that every instance takes around its
// append; it goes with the descriptor's close. A lock held elsewhere is
// tried again every tick, not waited on in the kernel, so that the wait
// has its bound and the program can act between tries.
AppendFault LockFile(int fd, const LockWait& wait, int* error) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  int64_t start = -1;
  for (;;) {
    if (fcntl(fd, F_SETLK, &lock) == 0) return AppendFault::kNone;
    if (errno == EINTR) continue;
    if (errno != EACCES && errno != EAGAIN) {
      *error = errno;
      return AppendFault::kLock;
    }
    int64_t now = NowMs();
    if (start < 0) start = now;
    int64_t waited = now - start;
    if (waited >= wait.boundMs) {
      *error = errno;
      return AppendFault::kBusy;
    }
    if (wait.waiting) wait.waiting(static_cast<int32_t>(waited));
    int64_t nap = wait.boundMs - waited < kLockTickMs ? wait.boundMs - waited : kLockTickMs;
    timespec t{0, static_cast<long>(nap) * 1000000};
    nanosleep(&t, nullptr);  // a signal cuts it short: the next try comes sooner
  }
}

// A short write with no error is a full disk or the size limit.
bool WriteAll(int fd, const char* p, int32_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, static_cast<size_t>(n));
    if (w < 0 && errno == EINTR) continue;
    if (w == 0) errno = ENOSPC;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<int32_t>(w);
  }
  return true;
}

// The first protocol of a file made since the last flush of its folder
// needs the folder's entry on the disk too. Best effort: not every file
// system can flush a folder.
void SyncFolder(const char* folder) {
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Under the lock: the end is where this protocol lands. Only a regular
// file will do (a device would swallow the protocol or fill without end),
// and only up to the offset protocolStart can still address. A write or flush
// that fails is undone, so the file never keeps part of a protocol.
AppendResult AppendLocked(int fd, const char* folder, const ProtocolText& text, const LockWait& wait) {
  struct stat st;
  if (fstat(fd, &st) != 0) return Fault(AppendFault::kOpen, errno);
  if (!S_ISREG(st.st_mode)) return Fault(AppendFault::kNotRegular, 0);
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  int error = 0;
  if (AppendFault locked = LockFile(fd, wait, &error); locked != AppendFault::kNone) return Fault(locked, error);
  off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0) return Fault(AppendFault::kTooLarge, errno);
  if (end > INT32_MAX) return Fault(AppendFault::kTooLarge, 0);
  AppendFault fault = AppendFault::kNone;
  if (!WriteAll(fd, text.bytes, text.length))
    fault = AppendFault::kWrite;
  else if (fsync(fd) != 0)
    fault = AppendFault::kSync;
  if (fault != AppendFault::kNone) {
    error = errno;
    if (ftruncate(fd, end) == 0) fsync(fd);
    return Fault(fault, error);
  }
  if (end == 0) SyncFolder(folder);
  return AppendResult{AppendFault::kNone, 0, static_cast<int32_t>(end)};
}

// Appends text to the file at path (made with mode), whose folder is
// folder.
AppendResult AppendTo(const char* path, const char* folder, mode_t mode, const ProtocolText& text,
                      const LockWait& wait) {
  if (text.length <= 0 || text.length > kProtocolMax) return Fault(AppendFault::kEmpty, 0);
  // Non-blocking: a FIFO in the file's place would wait for a reader for
  // ever. Without one it fails with ENXIO, with one it is refused below.
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return Fault(errno == ENXIO ? AppendFault::kNotRegular : AppendFault::kOpen, errno);
  // A file size limit (ulimit -f) must fail the write, not end the program.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  AppendResult result = AppendLocked(fd, folder, text, wait);
  sigaction(SIGXFSZ, &previous, nullptr);
  if (close(fd) != 0 && result.fault == AppendFault::kNone) result = Fault(AppendFault::kClose, errno);
  return result;
}

// The recovery copy waits for another instance's append only briefly.
constexpr LockWait kRecoveryWait{2000, nullptr};

// The user's home folder, from HOME or else the user database; nullptr
// when neither gives an absolute name.
const char* HomeFolder() {
  const char* home = getenv("HOME");
  if (home && home[0] == '/') return home;
  const passwd* user = getpwuid(getuid());
  return user && user->pw_dir[0] == '/' ? user->pw_dir : nullptr;
}

// Makes folder and the folders above it that are missing, for the user
// alone (as the state folder is meant to be); a new folder's entry is
// flushed to the disk with the folder that holds it.
void MakeFolders(char* folder) {
  char* above = folder;  // the last separator before the part made
  for (char* p = folder + 1;; p++) {
    if (*p != '/' && *p != '\0') continue;
    char c = *p;
    *p = '\0';
    if (mkdir(folder, 0700) == 0 && above > folder) {
      *above = '\0';
      SyncFolder(folder);
      *above = '/';
    }
    *p = c;
    above = p;
    if (c == '\0') return;
  }
}

// Appends text to the recovery file in state (a state folder: $XDG_STATE_HOME
// or ~/.local/state). Notes in copy the name tried, or that it is too long.
bool SaveIn(const char* state, const char* under, const ProtocolText& text, RecoveryCopy* copy) {
  char folder[kRecoveryPathMax];
  char path[kRecoveryPathMax];
  int n = snprintf(folder, sizeof folder, "%s%s/%s", state, under, kRecoveryFolder);
  int m = n > 0 && n < static_cast<int>(sizeof folder) ? snprintf(path, sizeof path, "%s/%s", folder, kRecoveryName) : -1;
  if (m <= 0 || m >= static_cast<int>(sizeof path)) {
    if (!copy->path[0]) copy->nameTooLong = true;
    return false;
  }
  memcpy(copy->path, path, static_cast<size_t>(m) + 1);
  copy->nameTooLong = false;
  MakeFolders(folder);
  AppendResult r = AppendTo(path, folder, 0600, text, kRecoveryWait);
  copy->written = r.fault == AppendFault::kNone;
  copy->start = r.start;
  return copy->written;
}

}  // namespace

AppendResult AppendProtocol(const ProtocolText& text, const LockWait& wait) {
  return AppendTo(kProtocolFile, ".", 0644, text, wait);
}

SaveCause AppendCause(const AppendResult& result) {
  if (result.fault == AppendFault::kBusy) return SaveCause::kBusy;
  switch (result.error) {
    case EACCES: case EPERM: case EROFS: return SaveCause::kReadOnly;
    case ENOSPC: case EDQUOT: return SaveCause::kFull;
    default: return SaveCause::kOther;
  }
}

// $XDG_STATE_HOME counts only as an absolute name; where it does not take
// the file (not a folder, not this user's to write, its name too long) the
// default stands in for it.
RecoveryCopy SaveRecoveryCopy(const ProtocolText& text) {
  RecoveryCopy copy{false, -1, "", false};
  const char* state = getenv("XDG_STATE_HOME");
  if (state && state[0] == '/' && SaveIn(state, "", text, &copy)) return copy;
  if (const char* home = HomeFolder()) SaveIn(home, "/.local/state", text, &copy);
  return copy;
}

void WithdrawRecoveryCopy(const ProtocolText& text, const RecoveryCopy& copy) {
  if (!copy.written || text.length <= 0 || text.length > kProtocolMax) return;
  int fd = open(copy.path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && fcntl(fd, F_SETFL, 0) == 0 &&
      LockFile(fd, kRecoveryWait, &error) == AppendFault::kNone) {
    const CutFile file{&fd,
                       [](void* f, int64_t at, char* into, int32_t n) {
                         return pread(*static_cast<int*>(f), into, static_cast<size_t>(n), at) == n;
                       },
                       [](void* f, int64_t at, const char* from, int32_t n) {
                         return pwrite(*static_cast<int*>(f), from, static_cast<size_t>(n), at) == n;
                       }};
    const off_t end = lseek(fd, 0, SEEK_END);
    const int64_t at = end < 0 ? -1 : FindCopy(file, text, copy.start, end);
    if (at >= 0 && MoveOver(file, text, at, end) && ftruncate(fd, end - text.length) == 0) fsync(fd);
  }
  close(fd);
}

// Non-blocking, so that a FIFO in the file's place cannot stall the
// administration.
void CreateProtocolFile() {
  int fd = open(kProtocolFile, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
}

int32_t ProtocolFileLength() {
  struct stat st;
  if (stat(kProtocolFile, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT32_MAX) return -1;
  return static_cast<int32_t>(st.st_size);
}
