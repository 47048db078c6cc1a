// Reading keys: bytes from the terminal through the key decoder, with the
// signals noted meanwhile acted on between bytes.
#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "terminal/term_presenter.h"
#include "terminal/term_state.h"

namespace {

int64_t NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

int TermPresenter::Fill(int timeoutMs) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  int n = poll(&p, 1, timeoutMs);
  if (n == 0) return 0;
  if (n < 0) return -1;  // a signal: the caller acts on it
  ssize_t got = read(STDIN_FILENO, input, sizeof input);
  if (got > 0) {
    inputNext = 0;
    inputEnd = static_cast<int>(got);
    return 1;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return -1;
  // The terminal is gone (hung up, closed): nobody is left to answer.
  TermLeave();
  fputs("aggression-inventory: the terminal closed\n", stderr);
  exit(1);
}

void TermPresenter::Settle() {
  // Again until nothing is left: a signal may come while one is acted on
  // (killed while stopped, a resize during a redraw), and the key wait
  // after this would leave it waiting for a key.
  while (termEnd || termResume || termResize) SettleOnce();
}

void TermPresenter::SettleOnce() {
  // Killed while stopped (kill %1 sends SIGTERM and SIGCONT): the terminal
  // is the shell's, and it ends without touching it.
  if (termEnd) TermEndBySignal(termEnd);
  if (termResume) {
    // Continued after Ctrl+Z, or after a stop from outside: the shell may
    // have changed the modes, and the size, meanwhile.
    termResume = 0;
    TermRetake();
    reset_prog_mode();
    termResize = 1;
  }
  if (termResize) {
    termResize = 0;
    TermFollowSize();
    Redraw();
  }
}

void TermPresenter::Poll() {
  Settle();
  DropTyped();
}

void TermPresenter::DropTyped() {
  for (;;) {
    while (KeyTake(decoder)) {
    }
    if (inputNext < inputEnd) {
      KeyFeed(decoder, input[inputNext++]);
    } else if (Fill(0) != 1) {
      break;
    }
  }
  // A key begun meanwhile (a lone Esc, a CR) is settled and dropped too;
  // the rest of a sequence cut here comes as plain characters.
  if (KeyOpen(decoder)) KeyTimeout(decoder);
  while (KeyTake(decoder)) {
  }
}

bool TermPresenter::KeyWaiting() {
  for (;;) {
    if (KeyReady(decoder)) return inBurst = true;
    if (inputNext < inputEnd)
      KeyFeed(decoder, input[inputNext++]);
    else if (Fill(inBurst ? kBurstGapMs : 0) != 1)
      return inBurst = false;
  }
}

KeyCode TermPresenter::ReadKey() {
  // When what the decoder has begun is settled: counted from its last
  // byte, and not moved by a signal that cuts the wait short (a window
  // being resized sends one every few milliseconds, and an Esc would wait
  // for the next key and merge with it).
  int64_t deadline = -1;
  for (;;) {
    Settle();
    if (KeyCode k = KeyTake(decoder)) {
      if (!small) return k;
      continue;  // the screen cannot be seen: a key would act blind
    }
    if (inputNext < inputEnd) {
      KeyFeed(decoder, input[inputNext++]);
      deadline = -1;
    } else if (KeyOpen(decoder)) {
      // The decoder knows how long what it has begun may pause.
      int64_t now = NowMs();
      if (deadline < 0) deadline = now + KeyWaitMs(decoder);
      if (now >= deadline || Fill(static_cast<int>(deadline - now)) == 0) KeyTimeout(decoder);
    } else {
      Fill(-1);
    }
  }
}
