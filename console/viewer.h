// The scrolling text viewer: a list of lines shown a page of 21 rows at a
// time, moved with Up, Down, PgUp and PgDn until Esc.
#pragma once

#include <cstdint>

// Runs the viewer over lines[0 .. count-1]. The caller has made the viewer
// window (screen rows 2-23, columns 3-79) current and blank; it is still
// current, showing the last page, on return.
void ViewLines(int16_t count, const char* const lines[]);

// Writes up to 21 lines from index first at window column 2, one per row.
// Clears nothing.
void DrawViewerPage(int16_t first, int16_t count, const char* const lines[]);
