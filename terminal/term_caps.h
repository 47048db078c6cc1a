// The terminal's description (terminfo) as the presenter's pieces read it.
#pragma once

#include <curses.h>

#include <string>

// Curses colour of each PC colour 0-7; the bright ones add 8.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// A string capability of the terminal set up, or nullptr when it has none.
const char* TermCap(const char* name);

// s without its padding ("$<5>"): the presenter writes at the terminal's
// own pace and never pads. Empty for nullptr.
std::string TermUnpadded(const char* s);
