// The text screen: 25 rows of 80 CP866 cells with colours, a text window,
// a text position, the current colours and the cursor shape. The Con*
// operations below are the only way program logic changes it; a presenter
// reads it to put it on a real terminal.
#pragma once

#include <cstdint>

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

struct Cell {
  uint8_t code;  // CP866
  uint8_t fg;    // 0-15
  uint8_t bg;    // 0-7
};

struct Screen {
  Cell cells[kScreenRows][kScreenCols];  // [row - 1][column - 1]
  int16_t top, left, bottom, right;      // the window, screen coordinates
  int16_t row, col;                      // position inside the window, from (1, 1)
  int16_t fg, bg;
  int16_t cursor;  // start scan line << 8 | end scan line; bit 13 hides it
  // Counts the changes to each row's cells: a presenter that keeps the
  // counts it has shown need look only at the rows whose count moved.
  uint32_t rowChanges[kScreenRows];
};

constexpr int16_t kCursorHidden = 0x2000;
constexpr int16_t kCursorUnderline = 0x0607;

inline bool CursorVisible(int16_t shape) { return (shape & kCursorHidden) == 0; }

// The cell the cursor stands on, from (0, 0) and kept on the screen: where
// a presenter shows it.
struct CellPos {
  int row, col;
};
inline CellPos CursorCell(const Screen& s) {
  int r = s.top + s.row - 2, c = s.left + s.col - 2;
  return {r < 0 ? 0 : r >= kScreenRows ? kScreenRows - 1 : r, c < 0 ? 0 : c >= kScreenCols ? kScreenCols - 1 : c};
}

// Read-only view of the screen for presenters and tests.
const Screen& ConScreen();

constexpr int16_t kModeColourText = 3;  // 80x25, 16 colours
int16_t ConSetMode(int16_t mode);
int16_t ConSetCursor(int16_t shape);
int32_t ConSetBackground(int32_t colour);
int16_t ConSetForeground(int16_t colour);
constexpr int16_t kClearScreen = 0;
constexpr int16_t kClearWindow = 2;
void ConClear(int16_t area);  // kClearScreen or kClearWindow
void ConSetWindow(int16_t top, int16_t left, int16_t bottom, int16_t right);
int16_t ConSetPos(int16_t row, int16_t column);
void ConWrite(const char* text);
void ConScroll(int16_t count);

