// Signal handlers. Most only note the signal for the key wait to act on.
// Three cannot wait: a crash; Ctrl+Z, which must stop together with the job
// it belongs to (a wrapper such as sh -c or time stops at once, and the
// shell takes the terminal back); and an end while the terminal is being
// written to, which may never return when the terminal stops reading. They
// give the terminal back from the handler with async-signal-safe calls,
// each bounded in time.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>

#include "terminal/term_state.h"

volatile sig_atomic_t termEnd = 0;
volatile sig_atomic_t termResume = 0;
volatile sig_atomic_t termResize = 0;
volatile sig_atomic_t termTaken = 0;
volatile sig_atomic_t termAway = 0;
volatile sig_atomic_t termWriting = 0;

namespace {

termios found;
bool haveFound = false;
// The terminal, apart from standard output, which is put on /dev/null
// while ncurses leaves: a Ctrl+Z then must still reach the terminal.
int tty = STDOUT_FILENO;
char reset[256];
size_t resetLength = 0;

// How long giving the terminal back may wait for it to take the reset
// sequences; a terminal that reads nothing meanwhile does not get them.
constexpr int kGiveBackMs = 500;

long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000;
}

// Writes without blocking, waiting for room at most until deadline (ms).
// The descriptor's flags are shared with the shell: put back at once.
void WriteBounded(const char* p, size_t n, long deadline) {
  int flags = fcntl(tty, F_GETFL);
  if (flags < 0) return;
  fcntl(tty, F_SETFL, flags | O_NONBLOCK);
  while (n > 0) {
    ssize_t w = write(tty, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno != EAGAIN && errno != EINTR) break;
    long left = deadline - NowMs();
    if (left <= 0) break;
    pollfd out{tty, POLLOUT, 0};
    poll(&out, 1, static_cast<int>(left));
  }
  fcntl(tty, F_SETFL, flags);
}

void OnCrash(int sig) {
  TermGiveBack();
  TermRaiseDefault(sig);
  _exit(128 + sig);
}

void OnEnd(int sig) {
  // Stuck in a write to a terminal that reads nothing, or a second request
  // while the first waits for the program to come back to a key wait: do
  // not wait any longer.
  if (termWriting || termEnd) OnCrash(sig);
  termEnd = sig;
}

void OnStop(int sig) {
  int saved = errno;
  if (termTaken && !termAway) {
    TermGiveBack();
    termAway = 1;
  }
  TermRaiseDefault(sig);  // stops here, with the job, until fg
  TermCatchStop();
  termResume = 1;
  errno = saved;
}

void OnResume(int) { termResume = 1; }
void OnResize(int) { termResize = 1; }

void Catch(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;  // no SA_RESTART: a key wait must wake up
  sigaction(sig, &sa, nullptr);
}

}  // namespace

bool TermSaveModes() {
  haveFound = tcgetattr(STDOUT_FILENO, &found) == 0;
  int fd = haveFound ? fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
  if (fd >= 0) tty = fd;
  return haveFound;
}

// At once, not after the output drains: a terminal that stops reading
// would never drain it.
void TermRestoreModes() {
  if (haveFound) tcsetattr(tty, TCSANOW, &found);
}

void TermGiveBack() {
  if (termAway) return;  // the shell's now
  // From the background too: the shell may have taken the terminal back
  // already (a wrapper stopped at once on Ctrl+Z). Blocked, SIGTTOU does
  // not stop the program halfway.
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  if (resetLength) WriteBounded(reset, resetLength, NowMs() + kGiveBackMs);
  TermRestoreModes();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Every signal whose default would end the process gives the terminal back
// first: the usual three and the timers, limits and user signals alike.
constexpr int kEndSignals[] = {
    SIGINT,  SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO, SIGPIPE,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

void TermCatchSignals() {
  for (int sig : kEndSignals) Catch(sig, OnEnd, 0);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++) Catch(sig, OnEnd, 0);
  TermCatchStop();
  Catch(SIGCONT, OnResume, 0);
  Catch(SIGWINCH, OnResize, 0);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS})
    Catch(sig, OnCrash, SA_RESETHAND | SA_NODEFER);
}

void TermCatchStop() { Catch(SIGTSTP, OnStop, 0); }

void TermArmCrashReset(const char* text, size_t length) {
  if (length > sizeof reset) length = sizeof reset;
  memcpy(reset, text, length);
  resetLength = length;
}

void TermRaiseDefault(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}
