#include "windows/con_runs.h"

namespace {

bool SameCell(const Cell& a, const Cell& b) { return a.code == b.code && a.fg == b.fg && a.bg == b.bg; }

// Extends an area that ends on the row above run and covers its columns.
bool JoinAbove(Areas* out, const Area& run) {
  for (int i = 0; i < out->count; i++) {
    Area& up = out->area[i];
    if (up.bottom == run.top - 1 && up.left == run.left && up.right == run.right) {
      up.bottom = run.bottom;
      return true;
    }
  }
  return false;
}

}  // namespace

void ChangedAreas(const Screen& shown, const Screen& want, uint32_t rows, Areas* out) {
  out->count = 0;
  for (int r = 0; r < kScreenRows; r++) {
    if (!(rows >> r & 1)) continue;
    const Cell *a = shown.cells[r], *b = want.cells[r];
    for (int c = 0; c < kScreenCols;) {
      if (SameCell(a[c], b[c])) {
        c++;
        continue;
      }
      // The run goes on over gaps of unchanged cells shorter than a call.
      int left = c, right = c;
      for (int gap = 0; c < kScreenCols && gap < kCallCells; c++) {
        if (SameCell(a[c], b[c]))
          gap++;
        else
          gap = 0, right = c;
      }
      c = right + 1;
      Area run{static_cast<int16_t>(r), static_cast<int16_t>(left), static_cast<int16_t>(r),
               static_cast<int16_t>(right)};
      if (!JoinAbove(out, run)) out->area[out->count++] = run;
    }
  }
}
