// Giving the terminal back: at the end, on a signal, and for Ctrl+Z.
#include <curses.h>

#include <csignal>
#include <cstdlib>

#include "console/term_state.h"

void TermLeave() {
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
  endwin();
  TermRestoreModes();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // stops here until fg
  TermCatchSignals();
  reset_prog_mode();
}
