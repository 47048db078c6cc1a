// The program's entry, its main loop and the title screen.
#pragma once

#include <cstdint>

// Runs administrations until the operator leaves; gives the screen back.
void RunProgram();

// What the title screen was left with.
constexpr int16_t kTitleLeave = 0;  // Esc
constexpr int16_t kTitleStart = 1;  // Enter: an administration

// kTitleStart or kTitleLeave. Leaves the work window cleared.
int16_t ShowTitleScreen();
