// The cost model of a terminal update that no program can beat by much: only
// changed cells are written, each reached by the shortest of the usual ANSI
// moves (CUP, CUU/CUD/CUF/CUB, HPA/VPA, CR, LF, BS, RI, or rewriting the
// cells in between), each colour change by the shortest SGR, blank runs by
// ECH or EL, the whole screen by ED, and moved rows by scrolling a region.
#include <algorithm>

#include "bench/grid.h"

namespace {

int Digits(long n) {
  int k = 1;
  while (n >= 10) n /= 10, k++;
  return k;
}

// A CSI parameter that defaults to 1 may be left out.
int Param1(long n) { return n == 1 ? 0 : Digits(n); }

int Utf8Len(uint32_t ch) { return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4; }

long MoveCost(int r0, int c0, int r1, int c1) {
  if (c0 >= kCols) {  // pending wrap after the last column
    if (r1 == r0 + 1 && c1 == 0) return 0;
    c0 = kCols - 1;
  }
  if (r0 == r1 && c0 == c1) return 0;
  long cup = r1 == 0 && c1 == 0 ? 3 : c1 == 0 ? 3 + Digits(r1 + 1) : 4 + (r1 == 0 ? 0 : Digits(r1 + 1)) + Digits(c1 + 1);
  int dr = r1 - r0, dc = c1 - c0;
  long v = 0;
  if (dr > 0) v = std::min<long>(dr, 3 + Param1(dr));
  if (dr < 0) v = std::min<long>(2L * -dr, 3 + Param1(-dr));
  if (dr != 0) v = std::min<long>(v, 3 + Param1(r1 + 1));
  long h = 0;
  if (dc > 0) h = 3 + Param1(dc);
  if (dc < 0) h = std::min<long>(-dc, 3 + Param1(-dc));
  if (dc != 0) {
    h = std::min<long>(h, 3 + Param1(c1 + 1));
    h = std::min<long>(h, c1 == 0 ? 1 : 4 + Param1(c1));
  }
  return std::min(cup, v + h);
}

int ColourLen(int32_t c, bool bg) {
  if (c < 0) return 2;
  if (c < 8) return 2;
  if (c < 16) return bg ? 3 : 2;
  if (c < 256) return 5 + Digits(c);
  return 5 + Digits((c >> 16) & 255) + Digits((c >> 8) & 255) + Digits(c & 255) + 2;
}

long PenCost(const Pen& a, const Pen& b) {
  if (a == b) return 0;
  static const uint8_t bits[] = {kBold, kUnderline, kBlink, kReverse, kItalic};
  long sum = 0, n = 0;
  if (a.fg != b.fg) sum += ColourLen(b.fg, false), n++;
  if (a.bg != b.bg) sum += ColourLen(b.bg, true), n++;
  for (uint8_t bit : bits)
    if ((a.attrs ^ b.attrs) & bit) sum += (b.attrs & bit) ? 1 : 2, n++;
  long incremental = 3 + sum + (n - 1);
  if (b == Pen{}) return std::min<long>(incremental, 3);
  long reset = 4;
  if (b.fg >= 0) reset += 1 + ColourLen(b.fg, false);
  if (b.bg >= 0) reset += 1 + ColourLen(b.bg, true);
  for (uint8_t bit : bits)
    if (b.attrs & bit) reset += 2;
  return std::min(incremental, reset);
}

bool Blank(const GridCell& c) { return c.ch == ' '; }

struct Pos {
  int row, col;
  Pen pen;
};

// Writes what differs between the cells of from and to, row by row.
long DiffCost(const GridCell (&from)[kRows][kCols], const GridCell (&to)[kRows][kCols], Pos& at) {
  long cost = 0;
  for (int r = 0; r < kRows; r++) {
    bool changed[kCols];
    for (int c = 0; c < kCols; c++) changed[c] = !(from[r][c] == to[r][c]);
    int c = 0;
    while (c < kCols) {
      if (!changed[c]) {
        c++;
        continue;
      }
      cost += MoveCost(at.row, at.col, r, c);
      at.row = r, at.col = c;
      while (c < kCols) {
        if (changed[c]) {
          const GridCell& cell = to[r][c];
          // Blanks that are already there may be erased again.
          int k = 0, last = 0;
          while (c + k < kCols && Blank(to[r][c + k]) && to[r][c + k].pen == cell.pen)
            if (changed[c + k++]) last = k;
          k = last;
          if (k >= 4) {
            bool toEnd = true;
            for (int j = c + k; j < kCols; j++) toEnd = toEnd && Blank(to[r][j]) && to[r][j].pen == cell.pen;
            long pen = PenCost(at.pen, cell.pen);
            long erase = pen + (toEnd ? 3 : 3 + Param1(k));
            if (toEnd) {
              cost += erase, at.pen = cell.pen;
              c = kCols;
              break;
            }
            if (erase + MoveCost(r, c, r, c + k) < pen + k) {
              cost += erase, at.pen = cell.pen;
              c += k;
              break;
            }
          }
          cost += PenCost(at.pen, cell.pen) + Utf8Len(cell.ch);
          at.pen = cell.pen;
          at.col = ++c;
          continue;
        }
        int g = c;
        while (g < kCols && !changed[g]) g++;
        if (g == kCols) break;
        Pen pen = at.pen;
        long rewrite = 0;
        for (int j = c; j < g; j++) rewrite += PenCost(pen, to[r][j].pen) + Utf8Len(to[r][j].ch), pen = to[r][j].pen;
        rewrite += PenCost(pen, to[r][g].pen);
        long jump = MoveCost(r, c, r, g) + PenCost(at.pen, to[r][g].pen);
        if (rewrite > jump) break;
        for (int j = c; j < g; j++) cost += PenCost(at.pen, to[r][j].pen) + Utf8Len(to[r][j].ch), at.pen = to[r][j].pen;
        at.col = c = g;
      }
    }
  }
  return cost;
}

bool RowEq(const GridCell (&a)[kCols], const GridCell (&b)[kCols]) { return std::equal(a, a + kCols, b); }

struct Cells {
  GridCell c[kRows][kCols];
};

long Finish(const Grid& before, const Grid& after, Pos at) {
  long cost = 0;
  if (after.cursorVisible) cost += MoveCost(at.row, at.col, after.row, after.col);
  if (after.cursorVisible != before.cursorVisible) cost += 6;
  return cost;
}

// The cells and the cost of scrolling rows top-bottom by k rows (up: the
// contents move up), by SU/SD inside a scroll region; the freed rows take the
// pen's background.
long Scroll(const Grid& before, int top, int bottom, int k, bool up, Cells& out, Pos& at) {
  std::copy(&before.cells[0][0], &before.cells[0][0] + kRows * kCols, &out.c[0][0]);
  GridCell blank;
  blank.pen = at.pen;
  if (up) {
    for (int r = top; r <= bottom; r++)
      if (r + k <= bottom)
        std::copy(before.cells[r + k], before.cells[r + k] + kCols, out.c[r]);
      else
        std::fill(out.c[r], out.c[r] + kCols, blank);
  } else {
    for (int r = bottom; r >= top; r--)
      if (r - k >= top)
        std::copy(before.cells[r - k], before.cells[r - k] + kCols, out.c[r]);
      else
        std::fill(out.c[r], out.c[r] + kCols, blank);
  }
  long cost = 3 + Param1(k);
  if (top != 0 || bottom != kRows - 1) {
    // Setting the region and setting it back both home the cursor.
    cost += 4 + Digits(top + 1) + Digits(bottom + 1) + 3;
    at.row = at.col = 0;
  }
  return cost;
}

}  // namespace

int ChangedCells(const Grid& a, const Grid& b) {
  int n = 0;
  for (int r = 0; r < kRows; r++)
    for (int c = 0; c < kCols; c++) n += !(a.cells[r][c] == b.cells[r][c]);
  return n;
}

long BoundBytes(const Grid& before, const Grid& after) {
  if (ChangedCells(before, after) == 0) {
    Pos at{before.row, before.col, before.pen};
    return Finish(before, after, at);
  }
  Pos start{before.row, before.col, before.pen};
  Pos at = start;
  long best = DiffCost(before.cells, after.cells, at) + Finish(before, after, at);

  // Clear everything, then draw, in the pen most blanks have.
  {
    Pen pen = after.cells[0][0].pen;
    int most = 0;
    for (int r = 0; r < kRows; r++)
      for (int c = 0; c < kCols; c++) {
        if (!Blank(after.cells[r][c])) continue;
        int n = 0;
        for (int j = 0; j < kCols; j++) n += Blank(after.cells[r][j]) && after.cells[r][j].pen == after.cells[r][c].pen;
        if (n > most) most = n, pen = after.cells[r][c].pen;
      }
    static Cells blank;
    GridCell cell;
    cell.pen = pen;
    std::fill(&blank.c[0][0], &blank.c[0][0] + kRows * kCols, cell);
    Pos p{0, 0, pen};
    long cost = PenCost(start.pen, pen) + 7 + DiffCost(blank.c, after.cells, p);
    best = std::min(best, cost + Finish(before, after, p));
  }

  // Scrolls of the runs of rows that moved by k.
  static Cells moved;
  for (int k = 1; k < kRows - 1; k++)
    for (int up = 0; up < 2; up++) {
      int s = up ? k : -k;
      int r = 0;
      while (r < kRows) {
        int a = r;
        while (r < kRows && r + s >= 0 && r + s < kRows && RowEq(before.cells[r + s], after.cells[r])) r++;
        if (r - a >= 2) {
          int top = up ? a : a - k, bottom = up ? r - 1 + k : r - 1;
          bottom = std::min(bottom, kRows - 1), top = std::max(top, 0);
          Pos p = start;
          long cost = Scroll(before, top, bottom, k, up, moved, p);
          cost += DiffCost(moved.c, after.cells, p);
          best = std::min(best, cost + Finish(before, after, p));
        }
        if (r == a) r++;
      }
    }
  return best;
}
