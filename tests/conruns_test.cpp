// The areas the Windows presenter writes for an update: every changed cell
// of the rows asked for, a call per row at most, rows of the same columns
// in one, and never a row that did not change.
#include <gtest/gtest.h>

#include <vector>

#include "windows/con_runs.h"

namespace {

struct Change {
  int row, left, right;  // cells changed, from 0
};

struct Case {
  const char* what;
  std::vector<Change> changes;
  uint32_t rows;  // rows asked for
  std::vector<Area> want;
};

const Case kCases[] = {
    {"nothing changed", {}, ~0u, {}},
    {"one cell", {{3, 7, 7}}, ~0u, {{3, 7, 3, 7}}},
    {"two runs of a row go as one", {{3, 2, 4}, {3, 70, 71}}, ~0u, {{3, 2, 3, 71}}},
    {"a block of rows of the same columns", {{14, 25, 54}, {15, 25, 54}, {16, 25, 54}}, ~0u, {{14, 25, 16, 54}}},
    {"rows of other columns apart", {{14, 25, 54}, {15, 26, 53}}, ~0u, {{14, 25, 14, 54}, {15, 26, 15, 53}}},
    {"rows that share the right edge only apart", {{14, 25, 54}, {15, 30, 54}}, ~0u,
     {{14, 25, 14, 54}, {15, 30, 15, 54}}},
    {"rows that share the left edge only apart", {{14, 25, 54}, {15, 25, 60}}, ~0u,
     {{14, 25, 14, 54}, {15, 25, 15, 60}}},
    {"an unchanged row between", {{2, 0, 79}, {4, 0, 79}}, ~0u, {{2, 0, 2, 79}, {4, 0, 4, 79}}},
    {"a row not asked for", {{2, 0, 9}, {5, 0, 9}}, 1u << 5, {{5, 0, 5, 9}}},
};

TEST(ConsoleAreas, ChangedCellsByRow) {
  for (const Case& c : kCases) {
    static Screen shown, want;
    for (int r = 0; r < kScreenRows; r++)
      for (int col = 0; col < kScreenCols; col++) shown.cells[r][col] = want.cells[r][col] = Cell{' ', 7, 0};
    for (const Change& ch : c.changes)
      for (int col = ch.left; col <= ch.right; col++) want.cells[ch.row][col] = Cell{'x', 15, 1};
    static Areas got;
    ChangedAreas(shown, want, c.rows, &got);
    ASSERT_EQ(got.count, static_cast<int>(c.want.size())) << c.what;
    for (int i = 0; i < got.count; i++) {
      const Area &g = got.area[i], &w = c.want[i];
      EXPECT_TRUE(g.top == w.top && g.left == w.left && g.bottom == w.bottom && g.right == w.right)
          << c.what << ": area " << i << " is " << g.top << "," << g.left << "-" << g.bottom << "," << g.right;
    }
  }
}

}  // namespace
