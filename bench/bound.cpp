// The least a terminal can be sent to go from one screen to the next, row
// by row: the changed cells are reached and written in order, left to
// right and top to bottom, each choice the cheapest of what the terminal's
// description offers. Cursor moves: CUP, CUU/CUD/CUF/CUB, HPA/VPA, CR, LF,
// BS, RI, or rewriting the cells in between. Text: the characters, and REP
// for an ASCII character repeated, where the description has rep (tmux
// repeats nothing after a wider one, whatever it passes for). Colours: the
// shortest SGR. Blanks: ECH (where it has ech), EL and ED, also erasing
// first and writing over the erased cells; without bce in the description
// an erase leaves the terminal's own colours, whatever the pen. Rows that
// moved: a scroll of a region, by SU/SD or, where the description lacks
// them, IND/RI. Tabs, inserts and deletes (ICH/DCH/IL/DL) are left out.
#include <algorithm>
#include <climits>
#include <vector>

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

// c0 == kCols: the cursor waits to wrap after the last column.
int MoveCost(int r0, int c0, int r1, int c1) {
  if (c0 >= kCols) {
    if (r1 == r0 + 1 && c1 == 0) return 0;
    c0 = kCols - 1;
  }
  if (r0 == r1 && c0 == c1) return 0;
  int cup = r1 == 0 && c1 == 0 ? 3 : c1 == 0 ? 3 + Digits(r1 + 1) : 4 + (r1 == 0 ? 0 : Digits(r1 + 1)) + Digits(c1 + 1);
  int dr = r1 - r0, dc = c1 - c0;
  int v = 0;
  if (dr > 0) v = std::min(dr, 3 + Param1(dr));
  if (dr < 0) v = std::min(2 * -dr, 3 + Param1(-dr));
  if (dr != 0) v = std::min(v, 3 + Param1(r1 + 1));
  int h = 0;
  if (dc > 0) h = 3 + Param1(dc);
  if (dc < 0) h = std::min(-dc, 3 + Param1(-dc));
  if (dc != 0) {
    h = std::min(h, 3 + Param1(c1 + 1));
    h = std::min(h, c1 == 0 ? 1 : 4 + Param1(c1));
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

int PenCost(const Pen& a, const Pen& b) {
  if (a == b) return 0;
  static const uint8_t bits[] = {kBold, kUnderline, kBlink, kReverse, kItalic};
  int sum = 0, n = 0;
  if (a.fg != b.fg) sum += ColourLen(b.fg, false), n++;
  if (a.bg != b.bg) sum += ColourLen(b.bg, true), n++;
  for (uint8_t bit : bits)
    if ((a.attrs ^ b.attrs) & bit) sum += (b.attrs & bit) ? 1 : 2, n++;
  int incremental = 3 + sum + (n - 1);
  if (b == Pen{}) return std::min(incremental, 3);
  int reset = 4;
  if (b.fg >= 0) reset += 1 + ColourLen(b.fg, false);
  if (b.bg >= 0) reset += 1 + ColourLen(b.bg, true);
  for (uint8_t bit : bits)
    if (b.attrs & bit) reset += 2;
  return std::min(incremental, reset);
}

bool Blank(const GridCell& c) { return c.ch == ' '; }

constexpr int kCells = kRows * kCols;
constexpr int kInf = INT_MAX / 4;
// A run written may end behind any cell that needs it within this many of
// its start, and behind the last of each stretch of them further on: what
// ends mid-stretch beyond this never came out cheaper in the search.
constexpr int kShortRun = 12;

struct Cells {
  GridCell c[kRows][kCols];
};

// The cheapest way to draw `to` over `from`, as a search over the cells in
// order. A state is a cell index t (the cells before it are done, the
// cursor on it), what the terminal holds from t on (a layer: as `from`, or
// blanks in a pen after EL for the rest of the row or ED for the rest of
// the screen) and the pen in force. A cursor that waits to wrap after the
// last column of a row is a state of its own on the next row's first cell:
// a character goes there at once, an erase needs a move first.
class Search {
 public:
  Search(const Cells& from, const Grid& after, const Means& means, Pen startPen)
      : from_(&from.c[0][0]), to_(&after.cells[0][0]), after_(after), means_(means) {
    pens_.push_back(startPen);
    for (int t = 0; t < kCells; t++) penOf_[t] = PenIndex(to_[t].pen);
    if (!means.bce)
      blankPens_.push_back(PenIndex(Pen{}));
    else
      for (int t = 0; t < kCells; t++)
        if (Blank(to_[t]) && std::find(blankPens_.begin(), blankPens_.end(), penOf_[t]) == blankPens_.end())
          blankPens_.push_back(penOf_[t]);
    layers_ = 1 + 2 * static_cast<int>(blankPens_.size());
    for (int t = kCells - 1; t >= 0; t--) {
      bool rowEnd = (t + 1) % kCols == 0;
      runEnd_[t] = !rowEnd && to_[t + 1] == to_[t] ? runEnd_[t + 1] : t + 1;
    }
    for (int t = 0; t < kCells; t++) runStart_[t] = t % kCols && to_[t - 1] == to_[t] ? runStart_[t - 1] : t;
    // Per layer, the next cell from t that needs writing, the next that
    // does not and the last up to t that does; EL layers share the ED
    // layer's blanks.
    next_.assign(layers_, std::vector<int>(kCells + 1, kCells));
    nextSame_.assign(layers_, std::vector<int>(kCells + 1, kCells));
    last_.assign(layers_, std::vector<int>(kCells, -1));
    for (int l = 0; l < layers_; l++) {
      if (IsErasedRow(l)) continue;
      for (int t = kCells - 1; t >= 0; t--) {
        next_[l][t] = Changed(l, t) ? t : next_[l][t + 1];
        nextSame_[l][t] = Changed(l, t) ? nextSame_[l][t + 1] : t;
      }
      for (int t = 0; t < kCells; t++) last_[l][t] = Changed(l, t) ? t : t ? last_[l][t - 1] : -1;
    }
    states_ = static_cast<size_t>(layers_) * pens_.size();
    at_.assign((kCells + 1) * states_, kInf);
    wrapped_.assign((kCells + 1) * states_, kInf);
  }

  long Run(int row, int col) {
    // Home first, for an erase of everything.
    Relax(at_, 0, 0, 0, MoveCost(row, col, 0, 0));
    Skip(row, col, 0, 0, 0, 0);
    for (int t = 0; t <= kCells; t++) {
      int r = t / kCols, c = t % kCols;
      for (int l = 0; l < layers_; l++)
        for (int p = 0; p < static_cast<int>(pens_.size()); p++) {
          if (t > 0 && c == 0) From(wrapped_, t, l, p, r - 1, kCols);
          if (t < kCells) From(at_, t, l, p, r, c);
        }
    }
    return best_;
  }

 private:
  int PenIndex(const Pen& pen) {
    for (size_t i = 0; i < pens_.size(); i++)
      if (pens_[i] == pen) return static_cast<int>(i);
    pens_.push_back(pen);
    return static_cast<int>(pens_.size() - 1);
  }
  static bool IsErasedRow(int l) { return l % 2 == 1; }
  int LayerPen(int l) const { return blankPens_[(l - 1) / 2]; }
  GridCell Held(int l, int t) const {
    if (l == 0) return from_[t];
    GridCell b;
    b.pen = pens_[LayerPen(l)];
    return b;
  }
  bool Changed(int l, int t) const { return !(Held(l, t) == to_[t]); }
  // The next cell from t that needs writing; an erased row ends at its last column.
  int Next(int l, int t, int row) const {
    if (!IsErasedRow(l)) return next_[l][t];
    int end = (row + 1) * kCols, n = next_[l + 1][t];
    return n < end ? n : next_[0][end];
  }
  size_t Index(int t, int l, int p) const {
    return static_cast<size_t>(t) * states_ + static_cast<size_t>(l) * pens_.size() + static_cast<size_t>(p);
  }
  void Relax(std::vector<int>& v, int t, int l, int p, int cost) {
    int& x = v[Index(t, l, p)];
    x = std::min(x, cost);
  }
  int Finish(int row, int col) const {
    int cost = after_.cursorVisible ? MoveCost(row, col, after_.row, after_.col) : 0;
    return cost;
  }

  // With the cursor at (row, col) and the cells before t done: moves to
  // where writing goes on, or ends.
  void Skip(int row, int col, int t, int l, int p, int cost) {
    int n = Next(l, t, row);
    if (n == kCells) {
      best_ = std::min<long>(best_, cost + Finish(row, col));
      return;
    }
    int rowStart = n / kCols * kCols;
    for (int m : {n, runStart_[n], rowStart}) {
      if (m < t) continue;
      int ml = IsErasedRow(l) && m / kCols != row ? 0 : l;
      Relax(at_, m, ml, p, cost + MoveCost(row, col, m / kCols, m % kCols));
    }
  }

  int RepCost(int k, int len) const {
    if (k == 0) return 0;
    return means_.rep && len == 1 ? std::min(k * len, 3 + Param1(k)) : k * len;
  }

  void From(std::vector<int>& v, int t, int l, int p, int row, int col) {
    int cost = v[Index(t, l, p)];
    if (cost >= kInf) return;
    bool waiting = col == kCols;
    Skip(row, col, t, l, p, cost);
    if (t == kCells) return;
    int r = t / kCols, c = t % kCols;
    // The character at t, repeated along its run.
    int q = penOf_[t], len = Utf8Len(to_[t].ch);
    int base = cost + PenCost(pens_[p], pens_[q]) + len;
    // It may stop at the end of the run, behind any stretch of cells that
    // need writing, and within the first few cells behind any of them.
    int wl = IsErasedRow(l) ? 0 : l, sl = IsErasedRow(l) ? l + 1 : l, end = runEnd_[t];
    for (int j = t;;) {
      int changed = next_[sl][j];
      int e = changed >= end ? end : std::min(nextSame_[sl][changed], end);
      if (j < t + kShortRun && changed < end) e = std::min(e, changed + 1);
      if (e == t) e = end;
      int k = base + RepCost(e - t - 1, len);
      if (e % kCols == 0)
        Relax(wrapped_, e, wl, q, k);
      else
        Relax(at_, e, l, q, k);
      if (e == end) break;
      j = e;
    }
    if (!Blank(to_[t]) && blankPens_.empty()) return;
    // Erases act on the cursor's cell: a waiting cursor is moved first.
    int move = waiting ? MoveCost(row, kCols - 1, r, c) : 0;
    if (Blank(to_[t]) && means_.ech && (means_.bce || to_[t].pen == Pen{})) {
      int last = last_[IsErasedRow(l) ? l + 1 : l][runEnd_[t] - 1];
      if (last >= t) {
        int n = last - t + 1, pen = means_.bce ? q : p;
        Skip(r, c, t + n, l, pen, cost + move + PenCost(pens_[p], pens_[pen]) + 3 + Param1(n));
      }
    }
    if (l != 0) return;
    for (size_t k = 0; k < blankPens_.size(); k++) {
      int b = means_.bce ? blankPens_[k] : p;
      int erase = cost + move + PenCost(pens_[p], pens_[b]) + 3;
      Relax(at_, t, 1 + 2 * static_cast<int>(k), b, erase);  // EL
      Relax(at_, t, 2 + 2 * static_cast<int>(k), b, erase);  // ED
    }
  }

  const GridCell* from_;
  const GridCell* to_;
  const Grid& after_;
  Means means_;
  std::vector<Pen> pens_;
  std::vector<int> blankPens_;
  int layers_ = 1;
  size_t states_ = 1;
  int penOf_[kCells];
  int runEnd_[kCells], runStart_[kCells];
  std::vector<std::vector<int>> next_, nextSame_, last_;
  std::vector<int> at_, wrapped_;
  long best_ = LONG_MAX;
};

long Draw(const Cells& from, const Grid& after, const Means& means, int row, int col, Pen pen) {
  Search s(from, after, means, pen);
  return s.Run(row, col);
}

bool RowEq(const GridCell (&a)[kCols], const GridCell (&b)[kCols]) { return std::equal(a, a + kCols, b); }

// The cells after scrolling rows top-bottom by k rows (up: the contents
// move up), by SU/SD inside a scroll region, and what that costs; the
// freed rows take the pen. Setting the region and setting it back both
// home the cursor.
int Scroll(const Grid& before, int top, int bottom, int k, bool up, bool bce, bool indn, Cells& out, int* row,
           int* col) {
  std::copy(&before.cells[0][0], &before.cells[0][0] + kCells, &out.c[0][0]);
  GridCell blank;
  if (bce) blank.pen = before.pen;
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
  int cost = 3 + Param1(k);
  if (top != 0 || bottom != kRows - 1) {
    cost += 4 + Digits(top + 1) + Digits(bottom + 1) + 3;
    *row = *col = 0;
  }
  if (!indn) {
    // IND (a line feed) at the region's bottom, RI (ESC M) at its top.
    int edge = up ? bottom : top;
    cost += MoveCost(*row, *col, edge, 0) + k * (up ? 1 : 2) - (3 + Param1(k));
    if (top == 0 && bottom == kRows - 1) *row = edge, *col = 0;  // else setting the region back homes it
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

long BoundBytes(const Grid& before, const Grid& after, const Means& means) {
  long shown = after.cursorVisible != before.cursorVisible ? 6 : 0;
  static Cells cells;
  std::copy(&before.cells[0][0], &before.cells[0][0] + kCells, &cells.c[0][0]);
  long best = Draw(cells, after, means, before.row, before.col, before.pen);

  // Scrolls of the runs of rows that moved by k, where at least two of
  // them changed.
  for (int k = 1; k < kRows - 1; k++)
    for (int up = 0; up < 2; up++) {
      int s = up ? k : -k;
      int r = 0;
      while (r < kRows) {
        int a = r, changed = 0;
        for (; r < kRows && r + s >= 0 && r + s < kRows && RowEq(before.cells[r + s], after.cells[r]); r++)
          changed += !RowEq(before.cells[r], after.cells[r]);
        if (changed >= 2) {
          int top = up ? a : a - k, bottom = up ? r - 1 + k : r - 1;
          bottom = std::min(bottom, kRows - 1), top = std::max(top, 0);
          int row = before.row, col = before.col;
          long cost = Scroll(before, top, bottom, k, up, means.bce, means.indn, cells, &row, &col);
          if (cost < best) best = std::min(best, cost + Draw(cells, after, means, row, col, before.pen));
        }
        if (r == a) r++;
      }
    }
  return best + shown;
}
