// protokol.txt through the POSIX file calls.
#include "scoring/protofile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

AppendResult Fault(AppendFault fault, int error) { return AppendResult{fault, error, -1}; }

// Waits for the whole-file write lock that every instance takes around its
// append; it goes with the descriptor's close.
bool LockFile(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  for (;;) {
    if (fcntl(fd, F_SETLKW, &lock) == 0) return true;
    if (errno != EINTR) return false;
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
void SyncFolder() {
  int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Under the lock: the end is where this protocol lands. Only a regular
// file will do (a device would swallow the protocol or fill without end),
// and only up to the offset protocolStart can still address. A write or flush
// that fails is undone, so the file never keeps part of a protocol.
AppendResult AppendLocked(int fd, const ProtocolText& text) {
  struct stat st;
  if (fstat(fd, &st) != 0) return Fault(AppendFault::kOpen, errno);
  if (!S_ISREG(st.st_mode)) return Fault(AppendFault::kNotRegular, 0);
  if (!LockFile(fd)) return Fault(AppendFault::kLock, errno);
  off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0) return Fault(AppendFault::kTooLarge, errno);
  if (end > INT32_MAX) return Fault(AppendFault::kTooLarge, 0);
  AppendFault fault = AppendFault::kNone;
  if (!WriteAll(fd, text.bytes, text.length))
    fault = AppendFault::kWrite;
  else if (fsync(fd) != 0)
    fault = AppendFault::kSync;
  if (fault != AppendFault::kNone) {
    int error = errno;
    if (ftruncate(fd, end) == 0) fsync(fd);
    return Fault(fault, error);
  }
  if (end == 0) SyncFolder();
  return AppendResult{AppendFault::kNone, 0, static_cast<int32_t>(end)};
}

}  // namespace

AppendResult AppendProtocol(const ProtocolText& text) {
  if (text.length <= 0 || text.length > kProtocolMax) return Fault(AppendFault::kEmpty, 0);
  int fd = open(kProtocolFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Fault(AppendFault::kOpen, errno);
  // A file size limit (ulimit -f) must fail the write, not end the program.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  AppendResult result = AppendLocked(fd, text);
  sigaction(SIGXFSZ, &previous, nullptr);
  if (close(fd) != 0 && result.fault == AppendFault::kNone) result = Fault(AppendFault::kClose, errno);
  return result;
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
