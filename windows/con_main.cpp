/*
 * Entry point: hands RunProgram to RunOnConsole, whose result becomes the exit code.
 */
#include "admin/program.h"
#include "windows/con_run.h"

int main() { return RunOnConsole(RunProgram); }
