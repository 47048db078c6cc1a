// Runs the program in the Windows console it was started from: refuses,
// touching nothing, when standard input or output is no console; otherwise
// takes the console, attaches the console presenter, runs program, and
// gives the console back as found. Returns the process exit status.
#pragma once

int RunOnConsole(void (*program)());
