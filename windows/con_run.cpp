// Running the program in the console it was started from: refuse early,
// touching nothing, when there is no console; otherwise take the console,
// run, and give it back as found, whatever way the program ends.
//
// The program draws into a screen buffer of its own and reads and writes
// the console only through its wide-character calls, so the console's
// code pages are never changed and the original buffer, with its text and
// cursor, is never written to: giving back is making that buffer active
// again and restoring the input modes.
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "console/colours.h"
#include "console/presenter.h"
#include "windows/con_presenter.h"
#include "windows/con_state.h"
#include "windows/con_run.h"

HANDLE conWake = nullptr;

namespace {

// The exit status of a process ended by a console control event, as the
// system's own handler would give it.
constexpr UINT kExitByControl = 0xC000013A;  // STATUS_CONTROL_C_EXIT
// How long the control handler holds a closing console for the program to
// come to a key wait and give the console back; Windows ends the process
// after 5 s.
constexpr DWORD kCloseWaitMs = 4000;

// How long a second thread that wants to end the process waits for the
// first to finish giving the console back.
constexpr DWORD kGiveBackWaitMs = 1000;

HANDLE input = nullptr, original = nullptr, ours = nullptr;
DWORD inputMode = 0;
// The console: 1 the program's, 2 being given back, 0 given back.
volatile LONG taken = 0;
volatile LONG endAsked = 0;  // the control event + 1
// Set once the console has been given back, by whichever thread did.
HANDLE givenBack = nullptr;
thread_local bool onHandlerThread = false;  // a thread the system runs the control handler on

bool Closing(LONG asked) {
  return asked != 0 && asked - 1 != CTRL_C_EVENT && asked - 1 != CTRL_BREAK_EVENT;
}

int Refuse(const char* why) {
  fprintf(stderr, "aggression-inventory: %s\n", why);
  return 1;
}

// For a closing window (logoff, shutdown) the process ends on the
// handler's thread, as soon as the console is given back: the thread the
// system runs the handlers on is not cut off while it runs them.
[[noreturn]] void EndByControl() {
  ConGiveBack();
  if (Closing(endAsked) && !onHandlerThread) {
    SetEvent(givenBack);
    for (;;) Sleep(INFINITE);
  }
  ExitProcess(kExitByControl);
}

// On its own thread. The program ends at its next key wait, so that a
// protocol being written is finished first (its waits are bounded): for
// Ctrl+C and Ctrl+Break as long as that takes; a closing window, logoff and
// shutdown end the process when this returns, so for them it waits until
// the program has given the console back, a bounded time, and ends the
// process then (giving the console back itself when the program has not).
// A second request ends at once.
BOOL WINAPI OnControl(DWORD event) {
  onHandlerThread = true;
  if (InterlockedCompareExchange(&endAsked, static_cast<LONG>(event) + 1, 0) != 0) EndByControl();
  SetEvent(conWake);
  if (!Closing(endAsked)) return TRUE;
  WaitForSingleObject(givenBack, kCloseWaitMs);
  EndByControl();
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS*) {
  ConGiveBack();
  return EXCEPTION_CONTINUE_SEARCH;
}

// Keys as events, one at a time, no echo; Ctrl+C stays a control event,
// as it stays a signal on a terminal. Quick edit and the other extended
// flags stay as the user set them.
DWORD ProgramMode(DWORD found) {
  DWORD mode = found & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                                           ENABLE_VIRTUAL_TERMINAL_INPUT);
  return mode | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
}

}  // namespace

void ConGiveBack() {
  if (InterlockedCompareExchange(&taken, 2, 1) != 1) {
    // Another thread is at it (the main thread, and a second Ctrl+C or a
    // closing window on the handler's): its caller ends the process next,
    // which must not cut the first short.
    for (DWORD waited = 0; taken == 2 && waited < kGiveBackWaitMs; waited += 10) Sleep(10);
    return;
  }
  // A console that shows a terminal (wine's, over ssh) does not repaint
  // the original buffer on the switch: the last screen would stay.
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(ours, &info))
    ConBlank(ours, static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y));
  SetConsoleActiveScreenBuffer(original);
  SetConsoleMode(input, inputMode);
  InterlockedExchange(&taken, 0);
}

void ConBlank(HANDLE buffer, DWORD cells) {
  DWORD n = 0;
  FillConsoleOutputCharacterW(buffer, L' ', cells, COORD{0, 0}, &n);
  FillConsoleOutputAttribute(buffer, kLightGrey, cells, COORD{0, 0}, &n);
}

void ConEndIfAsked() {
  if (endAsked) EndByControl();
}

void ConLost() {
  ConGiveBack();
  fputs("aggression-inventory: the console closed\n", stderr);
  ExitProcess(1);
}

int RunOnConsole(void (*program)()) {
  input = GetStdHandle(STD_INPUT_HANDLE);
  original = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD outputMode;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleMode(input, &inputMode) || !GetConsoleMode(original, &outputMode) ||
      !GetConsoleScreenBufferInfo(original, &info))
    return Refuse("standard input and output must be a console");
  ours = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   CONSOLE_TEXTMODE_BUFFER, nullptr);
  conWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  givenBack = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (ours == INVALID_HANDLE_VALUE || !conWake || !givenBack)
    return Refuse("cannot make a screen buffer on the console");
  // The new buffer as large as the window it will show in.
  SHORT cols = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  SHORT rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  SetConsoleScreenBufferSize(ours, COORD{cols, rows});

  taken = 1;
  atexit([] { ConGiveBack(); });
  // abort() (a failed assertion, an uncaught exception) raises SIGABRT and
  // then leaves by _exit, past atexit and the exception filter.
  signal(SIGABRT, [](int) { ConGiveBack(); });
  SetUnhandledExceptionFilter(OnCrash);
  SetConsoleCtrlHandler(OnControl, TRUE);
  SetConsoleMode(input, ProgramMode(inputMode));
  if (!SetConsoleActiveScreenBuffer(ours)) {
    ConGiveBack();
    return Refuse("cannot show a screen buffer on the console");
  }

  ConsolePresenter presenter(input, ours);
  Presenter* previous = AttachPresenter(&presenter);
  program();
  AttachPresenter(previous);
  ConGiveBack();
  return 0;
}
