// The scrolling text viewer: a list of lines shown a page of 21 rows at a
// time, moved with Up, Down, PgUp and PgDn until Esc.
#pragma once

#include <cstdint>

#include "console/keys.h"

// Runs the viewer over lines[0 .. count-1]. The caller has made the viewer
// window (screen rows 2-23, columns 3-79) current and blank; it is still
// current, showing the last page, on return.
void ViewLines(int16_t count, const char* const lines[]);

// The same from the page at *first, ending on Esc or on also as well (0:
// none); returns that key, with *first the page shown then, so that a
// caller can act on the key and view on from there.
KeyCode ViewLinesFrom(int16_t count, const char* const lines[], KeyCode also, int16_t* first);

// Writes up to 21 lines from index first at window column 2, one per row.
// Clears nothing.
void DrawViewerPage(int16_t first, int16_t count, const char* const lines[]);
