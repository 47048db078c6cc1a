// The terminal presenter's signal handlers, in a child process of their own:
// what a signal does depends on what the program is doing when it comes.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include <unistd.h>

#include "terminal/term_state.h"

namespace {

// An end signal is only noted, for the next key wait to act on: the
// program may be finishing a protocol. A second one before that wait
// must not be noted again but end the program at once, as the signal
// would: a user who presses Ctrl+C twice means it.
TEST(TermSignals, SecondEndSignalBeforeTheKeyWaitEndsAtOnce) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    EXPECT_EXIT(
        {
          TermCatchSignals();
          raise(sig);
          if (termEnd != sig) _exit(2);  // the first is only noted
          raise(sig);
          _exit(0);  // still alive after the second
        },
        testing::KilledBySignal(sig), "")
        << strsignal(sig);
  }
}

}  // namespace
