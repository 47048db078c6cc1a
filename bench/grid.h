// What a terminal shows: a cell grid with colours, the cursor and the pen,
// and the cheapest bytes that turn one grid into another.
#pragma once

#include <cstdint>

constexpr int kRows = 25;
constexpr int kCols = 80;

// Colours: -1 the terminal's default, 0-255 indexed, above that 24-bit.
struct Pen {
  int32_t fg = -1, bg = -1;
  uint8_t attrs = 0;  // kBold ...
  bool operator==(const Pen&) const = default;
};
enum : uint8_t { kBold = 1, kUnderline = 2, kBlink = 4, kReverse = 8, kItalic = 16 };

struct GridCell {
  uint32_t ch = ' ';
  Pen pen;
  bool operator==(const GridCell&) const = default;
};

struct Grid {
  GridCell cells[kRows][kCols];
  int row = 0, col = 0;  // cursor, from 0
  bool cursorVisible = true;
  Pen pen;  // what the next character is written in
  int32_t beyondBg = -1;  // a background other than the default beyond 80x25, if any
};

// What a terminal's description offers beyond the moves, colours, EL, ED
// and scroll regions every terminal here has.
struct Means {
  bool rep = false;  // REP, repeat the last character
  bool ech = false;  // ECH, erase characters
  bool bce = false;  // erases and scrolls fill with the pen's background
  bool indn = false;  // SU/SD scroll many lines; else IND/RI one at a time from the region's edge
};
// The means the description of the terminal type term has.
Means MeansOf(const char* term);

// Bytes a terminal needs at the least to go from before to after, row by
// row (see bound.cpp).
long BoundBytes(const Grid& before, const Grid& after, const Means& means);

// Cells that differ between two grids.
int ChangedCells(const Grid& a, const Grid& b);
