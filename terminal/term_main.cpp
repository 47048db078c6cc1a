/*
 * Runs the program on the terminal; exits 1 if refused, 0 after a normal run.
 */
#include "admin/program.h"
#include "terminal/term_run.h"

int main() { return RunOnTerminal(RunProgram); }
