/*
 * Runs RunProgram through RunOnTerminal, whose result becomes the exit code.
 */
#include "admin/program.h"
#include "console/terminal.h"

int main() { return RunOnTerminal(RunProgram); }
