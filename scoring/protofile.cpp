#include "scoring/protofile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

ProtocolText lastProtocol;
bool lastProtocolSaved = true;

namespace {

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

bool WriteAll(int fd, const char* p, int32_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, static_cast<size_t>(n));
    if (w < 0 && errno == EINTR) continue;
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
bool AppendLocked(int fd, const ProtocolText& text, int32_t* start) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (!LockFile(fd)) return false;
  off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0 || end > INT32_MAX) return false;
  if (!WriteAll(fd, text.bytes, text.length) || fsync(fd) != 0) {
    if (ftruncate(fd, end) == 0) fsync(fd);
    return false;
  }
  if (end == 0) SyncFolder();
  *start = static_cast<int32_t>(end);
  return true;
}

}  // namespace

bool AppendProtocol(const ProtocolText& text, int32_t* start) {
  if (text.length <= 0 || text.length > kProtocolMax) return false;
  int fd = open(kProtocolFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // A file size limit (ulimit -f) must fail the write, not end the program.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  bool ok = AppendLocked(fd, text, start);
  sigaction(SIGXFSZ, &previous, nullptr);
  if (close(fd) != 0) ok = false;
  return ok;
}
