/*
 * Holds the one text screen in memory and carries out the Con* operations on it. Window edges and
 * the text position count from 1, the position relative to the window, and become array indices
 * only where cells are touched. A changed cell also raises its row's counter, which a presenter
 * can read through ConScreen to skip unchanged rows. Nothing here draws; a display catches up when
 * a presenter is next given the screen.
 */
#include "console/screen.h"

#include "console/colours.h"

namespace {

Screen screen = [] {
  Screen s{};
  for (auto& row : s.cells)
    for (auto& c : row) c = Cell{32, 7, 0};
  s.top = 1, s.left = 1, s.bottom = kScreenRows, s.right = kScreenCols;
  s.row = 1, s.col = 1;
  s.fg = 7, s.bg = 0;
  s.cursor = kCursorUnderline;
  return s;
}();

int16_t Clamp(int v, int lo, int hi) { return static_cast<int16_t>(v < lo ? lo : v > hi ? hi : v); }

// Every cell change goes through here: row and column from 1.
void Set(int r, int c, Cell v) {
  Cell& x = screen.cells[r - 1][c - 1];
  // An equal cell leaves the row's counter alone, so blanking an already blank row gives a
  // presenter nothing to redraw.
  if (x.code == v.code && x.fg == v.fg && x.bg == v.bg) return;
  x = v;
  screen.rowChanges[r - 1]++;
}

int Height() { return screen.bottom - screen.top + 1; }
int Width() { return screen.right - screen.left + 1; }

void Blank(int top, int left, int bottom, int right) {
  for (int r = top; r <= bottom; r++)
    for (int c = left; c <= right; c++)
      Set(r, c, Cell{32, static_cast<uint8_t>(screen.fg), static_cast<uint8_t>(screen.bg)});
}

// Moves window rows by n (positive: up) and blanks the rows freed.
void ScrollWindow(int n) {
  int h = Height();
  // No old row would stay in the window, so blanking it all is enough.
  if (n >= h || -n >= h) {
    Blank(screen.top, screen.left, screen.bottom, screen.right);
    return;
  }
  int w = Width();
  if (n > 0) {
    // Runs from the top down so that each source row is read before it is overwritten. With top 2
    // and n 1, screen row 2 takes cells[2], which is screen row 3.
    for (int r = screen.top; r + n <= screen.bottom; r++)
      for (int c = 0; c < w; c++) Set(r, screen.left + c, screen.cells[r + n - 1][screen.left - 1 + c]);
    Blank(screen.bottom - n + 1, screen.left, screen.bottom, screen.right);
  } else if (n < 0) {
    n = -n;
    // Runs from the bottom up, since moving down from the top would copy the first row over all
    // the others.
    for (int r = screen.bottom; r - n >= screen.top; r--)
      for (int c = 0; c < w; c++) Set(r, screen.left + c, screen.cells[r - n - 1][screen.left - 1 + c]);
    Blank(screen.top, screen.left, screen.top + n - 1, screen.right);
  }
}

void NewLine() {
  screen.col = 1;
  if (screen.row < Height())
    screen.row++;
  else
    ScrollWindow(1);
}

}  // namespace

const Screen& ConScreen() { return screen; }

int16_t ConSetMode(int16_t) {
  screen.fg = kLightGrey, screen.bg = kBlack;
  screen.top = 1, screen.left = 1, screen.bottom = kScreenRows, screen.right = kScreenCols;
  Blank(1, 1, kScreenRows, kScreenCols);
  screen.row = 1, screen.col = 1;
  screen.cursor = kCursorUnderline;
  return 0;
}

int16_t ConSetCursor(int16_t shape) {
  int16_t old = screen.cursor;
  screen.cursor = shape;
  return old;
}

int32_t ConSetBackground(int32_t colour) {
  int32_t old = screen.bg;
  // Keeps three bits, so 9 is stored as 1.
  screen.bg = static_cast<int16_t>(colour & 7);
  return old;
}

int16_t ConSetForeground(int16_t colour) {
  int16_t old = screen.fg;
  screen.fg = static_cast<int16_t>(colour & 15);
  return old;
}

void ConClear(int16_t area) {
  if (area == kClearScreen)
    Blank(1, 1, kScreenRows, kScreenCols);
  else
    Blank(screen.top, screen.left, screen.bottom, screen.right);
  screen.row = 1, screen.col = 1;
}

void ConSetWindow(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  screen.top = Clamp(top, 1, kScreenRows);
  screen.left = Clamp(left, 1, kScreenCols);
  // Measured against the top already clamped, so the window is at least one row high.
  screen.bottom = Clamp(bottom, screen.top, kScreenRows);
  screen.right = Clamp(right, screen.left, kScreenCols);
  screen.row = 1, screen.col = 1;
}

int16_t ConSetPos(int16_t row, int16_t column) {
  screen.row = Clamp(row, 1, Height());
  screen.col = Clamp(column, 1, Width());
  return 0;
}

void ConWrite(const char* text) {
  const uint8_t fg = static_cast<uint8_t>(screen.fg), bg = static_cast<uint8_t>(screen.bg);
  const int width = Width();
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
    if (*p == 10) {
      NewLine();
      p++;
    } else if (*p == 13) {
      screen.col = 1;
      p++;
    } else {
      // The characters up to the window's edge, as one run in one row: a
      // field written again unchanged costs a comparison per cell.
      int r = screen.top + screen.row - 2;
      // Both the window edge and the position count from 1, hence the 2: left 3 and column 1 give
      // index 2. Writing through this pointer bypasses Set, so the loop compares cells and notes
      // changes itself.
      Cell* cell = &screen.cells[r][screen.left + screen.col - 2];
      bool changed = false;
      for (; *p && *p != 10 && *p != 13; p++, cell++) {
        if (cell->code != *p || cell->fg != fg || cell->bg != bg) *cell = Cell{*p, fg, bg}, changed = true;
        // Filling the last column wraps at once, so text exactly as wide as the window ends on the
        // next row, or scrolls on the last one.
        if (screen.col == width) {
          p++;
          NewLine();
          break;
        }
        screen.col++;
      }
      // r was taken before any wrap, so the row just written is counted.
      if (changed) screen.rowChanges[r]++;
    }
  }
}

void ConScroll(int16_t count) { ScrollWindow(count); }
