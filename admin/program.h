// The program's entry, its main loop and the title screen.
#pragma once

#include <cstdint>

// Runs administrations until the operator leaves; gives the screen back.
void RunProgram();

// 1 for Enter (go on), 0 for Esc (leave). Leaves the work window cleared.
int16_t ShowTitleScreen();
