// Giving the terminal back: at the end, on a signal, and for Ctrl+Z. The
// terminal gets its reset from TermGiveBack alone, bounded in time; ncurses
// only learns that it has left, with its own output going nowhere, since a
// terminal that stops reading would hold its writes and mode changes for
// ever.
#include <curses.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "terminal/term_state.h"

namespace {

// Runs f with standard output on /dev/null.
template <typename F>
void Muted(F f) {
  int saved = dup(STDOUT_FILENO);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved < 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0) {
    if (saved >= 0) close(saved);
    if (null >= 0) close(null);
    return;
  }
  close(null);
  f();
  dup2(saved, STDOUT_FILENO);
  close(saved);
}

// ncurses leaves the terminal, believing it writes its reset; it goes
// nowhere, and the next refresh takes the terminal again and draws it all.
void LeaveUnheard() {
  Muted([] {
    TermDirectRelease();
    endwin();
  });
}

}  // namespace

void TermTaken() {
  termTaken = 1;
  // Should anything call exit() while the screen is up.
  static bool once = [] { return atexit([] { TermLeave(); }) == 0; }();
  (void)once;
}

void TermLeave() {
  if (!termTaken) return;
  termWriting = 1;
  LeaveUnheard();
  TermGiveBack();
  termTaken = 0;
  termWriting = 0;
}

void TermEndBySignal(int sig) {
  TermLeave();
  TermRaiseDefault(sig);
  _Exit(128 + sig);
}

void TermRetake() {
  if (!termAway) return;
  // ncurses still believes it has the terminal.
  LeaveUnheard();
  termAway = 0;
}
