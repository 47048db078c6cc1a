// Signal handlers. They only note the signal, except for a crash, which
// cannot wait: it restores the modes and writes the reset sequences with
// async-signal-safe calls, then lets the signal do what it would.
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <initializer_list>

#include "terminal/term_state.h"

volatile sig_atomic_t termEnd = 0;
volatile sig_atomic_t termStop = 0;
volatile sig_atomic_t termResume = 0;
volatile sig_atomic_t termResize = 0;

namespace {

termios found;
bool haveFound = false;
char reset[256];
size_t resetLength = 0;

void GiveBack() {
  TermRestoreModes();
  if (resetLength) {
    ssize_t n = write(STDOUT_FILENO, reset, resetLength);
    (void)n;
  }
}

void OnCrash(int sig) {
  GiveBack();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnEnd(int sig) {
  // A second request while the first waits for the program to come back
  // to a key wait: do not wait any longer.
  if (termEnd) OnCrash(sig);
  termEnd = sig;
}

void OnStop(int) { termStop = 1; }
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
  return haveFound;
}

void TermRestoreModes() {
  if (haveFound) tcsetattr(STDOUT_FILENO, TCSADRAIN, &found);
}

void TermCatchSignals() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) Catch(sig, OnEnd, 0);
  Catch(SIGTSTP, OnStop, 0);
  Catch(SIGCONT, OnResume, 0);
  Catch(SIGWINCH, OnResize, 0);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS})
    Catch(sig, OnCrash, SA_RESETHAND | SA_NODEFER);
}

void TermArmCrashReset(const char* text, size_t length) {
  if (length > sizeof reset) length = sizeof reset;
  memcpy(reset, text, length);
  resetLength = length;
}
