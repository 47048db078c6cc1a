// The modal yes/no confirmation dialog. Results: kYes or kNo.
#pragma once

#include <cstdint>

constexpr int16_t kNo = 0;
constexpr int16_t kYes = 1;

// The two buttons on row 4 of the current window; the highlighted one red.
void DrawYesNoButtons(int16_t selection);

// Moves the highlight until a key accepts or refuses; returns the choice.
int16_t ChooseYesNo(int16_t selection);

// A 5 x 30 box at screen rows 15-19, columns 26-55 asking question (at most
// 20 characters), selection highlighted first. The box area is blanked in
// the caller's colours afterwards and the window left at rows 15-20,
// columns 26-55.
int16_t ConfirmDialog(const char* question, int16_t selection);
