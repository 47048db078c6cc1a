// The message a presenter shows in place of a screen that does not fit its
// display: the size needed and the size there is, laid out for the display
// from its top-left corner. Every presenter shows these same lines.
#pragma once

constexpr int kTooSmallLines = 16;    // at the most; more would not be seen
constexpr int kTooSmallLineMax = 96;  // characters of a line, with its NUL

struct TooSmallText {
  wchar_t row[kTooSmallLines][kTooSmallLineMax];  // not "lines": a terminfo macro
  int count;
};

// On one line where it fits, else broken after the comma, and between
// words (a word wider than the display across its edge) where still too
// wide. times is the multiplication sign, or 'x' for a display without it.
void LayOutTooSmall(int cols, int rows, wchar_t times, TooSmallText* out);
