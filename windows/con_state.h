// What the console presenter's pieces share. Only windows/con_*.cpp
// include this; the rest of the program sees Presenter and RunOnConsole.
#pragma once

#include <windows.h>

// Set by the control handler (Ctrl+C, Ctrl+Break, a closed window, logoff,
// shutdown), which runs on a thread of its own; the key wait wakes on it.
extern HANDLE conWake;

// Ends the process, console given back, when the control handler asked
// for it. Called between keys, so that a protocol being written is
// finished first.
void ConEndIfAsked();

// Gives the console back once: the original screen buffer active again,
// the input modes as found. Safe from any thread.
void ConGiveBack();

// Blanks the first cells of a screen buffer, grey on black.
void ConBlank(HANDLE buffer, DWORD cells);

// The console went away under the program: nobody is left to answer.
[[noreturn]] void ConLost();
