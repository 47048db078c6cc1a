// Giving the terminal back: at the end, on a signal, and for Ctrl+Z.
#include <curses.h>

#include <csignal>
#include <cstdlib>

#include "terminal/term_state.h"

namespace {
bool taken = false;
}

void TermTaken() {
  taken = true;
  // Should anything call exit() while the screen is up.
  static bool once = [] { return atexit([] { TermLeave(); }) == 0; }();
  (void)once;
}

void TermLeave() {
  if (!taken) return;
  taken = false;
  TermDirectRelease();
  erase();
  refresh();
  endwin();
  TermRestoreModes();
}

void TermEndBySignal(int sig) {
  TermLeave();
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _Exit(128 + sig);
}

void TermSuspend() {
  TermDirectRelease();
  endwin();
  TermRestoreModes();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // stops here until fg
  // Killed while stopped (kill %1 sends SIGTERM and SIGCONT): the terminal
  // is the shell's again, and taking it from the background would only
  // stop the program once more.
  if (termEnd) {
    taken = false;
    return;
  }
  TermCatchSignals();
  reset_prog_mode();
}
