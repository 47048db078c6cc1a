// The text windows of the framed 80x25 screen, in screen coordinates. All
// of the program's screens work inside the frame, from row 2, column 3.
#pragma once

#include <cstdint>

#include "console/screen.h"

struct TextWindow {
  int16_t top, left, bottom, right;
};

constexpr TextWindow kWholeScreen = {1, 1, 25, 80};
// The frame's bottom two rows, which ExtendFrameToBottom scrolls.
constexpr TextWindow kFrameFoot = {24, 1, 25, 80};
// The item screen and the text screens leave this one behind...
constexpr TextWindow kWorkWindow = {2, 3, 24, 79};
// ...the start and the registration form one column narrower. A text
// screen's first clear covers whichever it is given.
constexpr TextWindow kFormWindow = {2, 3, 24, 78};
// The viewer's: 21 page rows and the spare row below them, which a line
// feed at the end of the last page row moves onto without scrolling.
constexpr TextWindow kViewerWindow = {2, 3, 23, 79};
// The page rows alone, for scrolling down without the spare row.
constexpr TextWindow kViewerPage = {2, 3, 22, 79};

inline void ConSetWindow(const TextWindow& w) { ConSetWindow(w.top, w.left, w.bottom, w.right); }
