/*
 * Runs a program on a pseudo-terminal and measures how it answers a key or a new size. Key and
 * Resize note the counters, cause the event and hand over to Wait, which feeds the output to the
 * Vt and sends its replies back until the program sleeps for input, ends or stays silent too long.
 * Counters come from /proc while the child lives and from wait4 once it is reaped.
 */
#include "bench/child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

std::string ReadProc(pid_t pid, const char* name) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/%s", pid, name);
  int fd = open(path, O_RDONLY);
  if (fd < 0) return {};
  char buf[4096];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  return n > 0 ? std::string(buf, n) : std::string();
}

long StatusField(pid_t pid, const char* field) {
  std::string s = ReadProc(pid, "status");
  size_t at = s.find(field);
  return at == std::string::npos ? -1 : atol(s.c_str() + at + strlen(field) + 1);
}

// Three seconds of silence, not of total time: output read in Wait starts the count again.
constexpr int64_t kGiveUpNs = 3'000'000'000;

}  // namespace

int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

bool Child::Start(const char* const argv[], const char* cwd, const char* term) {
  winsize ws{};
  ws.ws_row = kRows;
  ws.ws_col = kCols;
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    // The child leaves by _exit, so stdio buffers copied from the parent are not flushed twice.
    // Status 126 means the directory could not be entered, 127 that the program could not be run.
    if (chdir(cwd) != 0) _exit(126);
    setenv("TERM", term, 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    // LINES and COLUMNS could override the size of the pty; TMUX and STY would suggest a
    // multiplexer around the program.
    unsetenv("LINES");
    unsetenv("COLUMNS");
    unsetenv("TMUX");
    unsetenv("STY");
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  // Wait and Key rely on this: a read with no output must return EAGAIN so that they can go on to
  // their other checks.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Held open to see whether typed input still waits unread.
  slave_ = open(ptsname(master_), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  return true;
}

Child::~Child() {
  // Reap sets pid_ to -1, so a child already collected is not signalled by a number that may
  // belong to another process by now.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

bool Child::Reap(bool block) {
  rusage ru{};
  int st = 0;
  pid_t r = wait4(pid_, &st, block ? 0 : WNOHANG, &ru);
  if (r != pid_) return false;
  status = st;
  maxRssKb = ru.ru_maxrss;
  totalCpuNs = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1'000'000'000LL +
               (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1000LL;
  pid_ = -1;
  return true;
}

int64_t Child::CpuNs() const {
  // The first field is the time spent on a CPU, in nanoseconds.
  return atoll(ReadProc(pid_, "schedstat").c_str());
}

long Child::Switches() const { return StatusField(pid_, "voluntary_ctxt_switches:"); }

long Child::Writes() const {
  std::string s = ReadProc(pid_, "io");
  size_t at = s.find("syscw:");
  return at == std::string::npos ? 0 : atol(s.c_str() + at + 6);
}

long Child::PeakKb() const { return StatusField(pid_, "VmHWM:"); }

// Asleep in a read, or in a poll/select without a timeout: the state in
// which a full-screen program waits for the next key.
bool Child::InKeyWait() const {
  std::string stat = ReadProc(pid_, "stat");
  // The program's name stands in parentheses and may hold some itself, so the last one is sought;
  // the state letter is two characters on.
  size_t paren = stat.rfind(')');
  if (paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'S') return false;
  std::string sc = ReadProc(pid_, "syscall");
  long nr = -1;
  unsigned long a[6] = {};
  // The file holds a word instead of numbers while the process is running; nothing is parsed then
  // and it counts as not waiting.
  if (sscanf(sc.c_str(), "%ld %lx %lx %lx %lx %lx %lx", &nr, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5]) < 1)
    return false;
  // System call numbers of x86-64 Linux; another architecture needs its own.
  switch (nr) {
    case 0:  // read
      return true;
    case 7:  // poll
      // The timeout is an int in a 64-bit register; the cast restores its sign, so 0xffffffff
      // reads as -1, no timeout.
      return static_cast<int>(a[2]) < 0;
    case 271:  // ppoll
      return a[2] == 0;
    case 23:   // select
    case 270:  // pselect6
      return a[4] == 0;
    case 232:  // epoll_wait
    case 281:  // epoll_pwait
      return static_cast<int>(a[3]) < 0;
    default:
      return false;
  }
}

Update Child::Wait(Vt& vt, int64_t t0, int64_t cpu0, long switches0, long writes0) {
  Update u;
  int64_t last = t0, active = t0;
  char buf[65536];
  for (;;) {
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      last = active = NowNs();
      if (u.bytes == 0) u.firstNs = last - t0;
      u.bytes += n;
      if (keepRaw) u.raw.append(buf, n);
      vt.Feed(buf, n);
      std::string replies = vt.TakeReplies();
      if (!replies.empty()) {
        if (write(master_, replies.data(), replies.size()) < 0) break;
        // The reply is new input for the program, so sleeps counted before it must not end the
        // wait.
        switches0 = Switches();
      }
      continue;
    }
    // EAGAIN means no output yet, EIO that the slave side is closed; the checks below decide what
    // follows.
    if (n < 0 && errno != EAGAIN && errno != EIO) break;
    // Kept while it can be read, as the count is no longer there after Reap.
    if (long w = Writes(); w > 0) totalWrites = w;
    if (Reap(false)) {
      // What it wrote between the last read and its end is still in the pty.
      while ((n = read(master_, buf, sizeof buf)) > 0) {
        last = NowNs();
        u.bytes += n;
        if (keepRaw) u.raw.append(buf, n);
        vt.Feed(buf, n);
      }
      u.exited = true;
      break;
    }
    // Three signs together mean the update is done: no input left unread, a voluntary switch since
    // the baseline, and a sleep in a waiting call. Without the switch count, the sleep from before
    // the key would pass for the end.
    int queued = 0;
    if (slave_ >= 0) ioctl(slave_, FIONREAD, &queued);
    // Before its exec the child is this driver's copy: wait for output first.
    if (queued == 0 && Switches() > switches0 && (switches0 > 0 || u.bytes > 0) && InKeyWait()) {
      // Asleep with nothing typed pending: whatever it wrote is in the pty.
      n = read(master_, buf, sizeof buf);
      if (n > 0) {
        last = active = NowNs();
        u.bytes += n;
        if (keepRaw) u.raw.append(buf, n);
        vt.Feed(buf, n);
        std::string replies = vt.TakeReplies();
        if (!replies.empty() && write(master_, replies.data(), replies.size()) > 0) switches0 = Switches();
        continue;
      }
      // With no output, the response lasts until the program was seen waiting again.
      if (u.bytes == 0) last = NowNs();
      break;
    }
    if (NowNs() - active > kGiveUpNs) {
      u.timedOut = true;
      break;
    }
    // Wakes at once on output; otherwise the /proc checks are repeated after 100 microseconds.
    pollfd p{master_, POLLIN, 0};
    timespec ts{0, 100'000};
    ppoll(&p, 1, &ts, nullptr);
  }
  u.responseNs = last - t0;
  u.writes = (u.exited ? totalWrites : pid_ > 0 ? Writes() : writes0) - writes0;
  u.cpuNs = (u.exited ? totalCpuNs : pid_ > 0 ? CpuNs() : cpu0) - cpu0;
  return u;
}

Update Child::Key(Vt& vt, const std::string& bytes) {
  // The baselines are read before t0, so the time to read them is not part of the response.
  int64_t cpu0 = CpuNs();
  long sw0 = Switches();
  long writes0 = Writes();
  int64_t t0 = NowNs();
  // More than the terminal's input holds goes in as fast as it is read,
  // with what the program writes meanwhile read too.
  std::string early;
  char buf[65536];
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN) {
      Update u;
      u.timedOut = true;
      return u;
    }
    // Output is drained when the input is full: a program blocked on writing would not read its
    // keys, and both sides would wait.
    ssize_t got = read(master_, buf, sizeof buf);
    if (got > 0) {
      early.append(buf, static_cast<size_t>(got));
      vt.Feed(buf, static_cast<size_t>(got));
      continue;
    }
    pollfd p[1] = {{master_, POLLIN | POLLOUT, 0}};
    timespec ts{0, 1'000'000};
    ppoll(p, 1, &ts, nullptr);
  }
  Update u = Wait(vt, t0, cpu0, sw0, writes0);
  // Output read during the typing came before what Wait saw, so its raw text goes in front.
  u.bytes += static_cast<long>(early.size());
  if (keepRaw) u.raw = early + u.raw;
  return u;
}

Update Child::Resize(Vt& vt, int rows, int cols) {
  int64_t cpu0 = CpuNs();
  long sw0 = Switches();
  long writes0 = Writes();
  // Resized before the program is told, so that its redraw is interpreted at the new size.
  vt.Resize(rows, cols);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  int64_t t0 = NowNs();
  ioctl(master_, TIOCSWINSZ, &ws);  // the kernel tells the program by SIGWINCH
  return Wait(vt, t0, cpu0, sw0, writes0);
}
