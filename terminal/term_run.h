// Runs the program on the real terminal: sets the terminal up, attaches the
// terminal presenter, runs program, and gives the terminal back as found.
// Returns the process exit status.
#pragma once

int RunOnTerminal(void (*program)());
