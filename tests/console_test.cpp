// The screen model: writing, wrapping, scrolling and clamping.
#include <gtest/gtest.h>

#include <string>

#include "console/cp866.h"
#include "console/screen.h"
#include "tests/harness.h"

namespace {

// Drives the shared screen model through its Con calls and checks the cells, position, colours and
// window they leave behind. That state outlives a test, so ConSetMode(3) resets it before the
// checks, in the scroll test once per case. The position is counted from 1 within the window, Text
// takes screen rows and columns from 1, and the cells array is indexed from 0 over the whole
// screen.
const Screen& S() { return ConScreen(); }

// Fills every screen row with its own letter, so moves are visible.
void FillRows() {
  // ConSetPos clamps to the window and counts from its corner, so a smaller window left by a
  // caller would misplace the letters.
  ConSetWindow(1, 1, 25, 80);
  for (int r = 1; r <= 25; r++) {
    for (int c = 1; c <= 80; c++) {
      // This cell therefore keeps what it held before, a blank after ConSetMode; tests that look
      // at column 80 must not expect 'Y' in row 25.
      if (r == 25 && c == 80) continue;  // would scroll
      ConSetPos(static_cast<int16_t>(r), static_cast<int16_t>(c));
      char s[2] = {static_cast<char>('A' + r - 1), 0};
      ConWrite(s);
    }
  }
}

TEST(ConWrite, EightyCharactersOnRow24WrapWithoutScrolling) {
  ConSetMode(3);
  FillRows();
  ConSetPos(24, 1);
  // The 80th character wraps at once instead of waiting for the next one, which leaves the
  // position at row 25, column 1.
  ConWrite(std::string(80, 'x').c_str());
  EXPECT_EQ(S().row, 25);
  EXPECT_EQ(S().col, 1);
  EXPECT_EQ(S().cells[0][0].code, 'A') << "row 1 must not have scrolled away";
  EXPECT_EQ(S().cells[23][79].code, 'x');
}

TEST(ConWrite, EightyCharactersOnRow25ScrollTheScreen) {
  ConSetMode(3);
  FillRows();
  ConSetPos(25, 1);
  // Here the wrap after the 80th character has no row below to go to, so the text just written
  // moves up to row 24 and row 25 comes out blank.
  ConWrite(std::string(80, 'x').c_str());
  EXPECT_EQ(S().cells[0][0].code, 'B') << "row 1 pushed off, row 2 moved up";
  EXPECT_EQ(Text(S(), 24, 1, 80), std::string(80, 'x'));
  EXPECT_EQ(Text(S(), 25, 1, 80), std::string(80, ' '));
  EXPECT_EQ(S().row, 25);
  EXPECT_EQ(S().col, 1);
}

TEST(ConWrite, LineFeedAndCarriageReturnMoveWithinTheWindow) {
  ConSetMode(3);
  ConSetWindow(5, 10, 7, 20);
  // The line feed also returns to the left edge, so "cd" starts at screen column 10 of row 6; the
  // carriage return then lets X overwrite the c.
  ConWrite("ab\ncd\rX");
  EXPECT_EQ(Text(S(), 5, 10, 2), "ab");
  EXPECT_EQ(Text(S(), 6, 10, 2), "Xd");
  EXPECT_EQ(S().row, 2);
  EXPECT_EQ(S().col, 2);
  // A line feed on the window's bottom row scrolls only the window.
  ConSetPos(3, 1);
  // Window row 3 is screen row 7: the scroll lifts "Xd" from row 6 to 5 and z from row 7 to 6.
  ConWrite("z\n");
  EXPECT_EQ(Text(S(), 5, 10, 2), "Xd");
  EXPECT_EQ(Text(S(), 6, 10, 1), "z");
  EXPECT_EQ(Text(S(), 7, 10, 11), std::string(11, ' '));
  EXPECT_EQ(S().cells[4][8].code, ' ') << "outside the window untouched";
}

TEST(ConWrite, CodesBelow32AreGlyphsAndTakeTheCurrentColours) {
  ConSetMode(3);
  ConSetForeground(14);
  ConSetBackground(1);
  // Codes 10 and 13 are left out because they move the position, as the test above shows.
  ConWrite("\x07\x08\x09\x0c");
  for (int c = 0; c < 4; c++) {
    EXPECT_EQ(S().cells[0][c].fg, 14);
    EXPECT_EQ(S().cells[0][c].bg, 1);
  }
  EXPECT_EQ(Text(S(), 1, 1, 4), "\x07\x08\x09\x0c");
  // A colour change repaints nothing.
  ConSetForeground(4);
  EXPECT_EQ(S().cells[0][0].fg, 14);
}

TEST(ConScroll, MovesTheWindowAndBlanksInCurrentColours) {
  struct Case {
    int16_t top, bottom, count;
    const char* rowsAfter;  // letters of rows top..bottom, '.' blank
  };
  const Case cases[] = {
      {3, 4, -1, ".C"},  // 2-row window down one: row 1 to row 2
      {3, 6, 1, "DEF."},
      {3, 6, -1, ".CDE"},
      {3, 6, 10, "...."},  // at least the height blanks it all
      {3, 6, -10, "...."},
  };
  for (const Case& c : cases) {
    ConSetMode(3);
    FillRows();
    ConSetWindow(c.top, 1, c.bottom, 80);
    // Row 2 exists even in the two-row window, so nothing is clamped and the checks below can show
    // that scrolling leaves the position alone.
    ConSetPos(2, 5);
    ConSetBackground(7);
    ConScroll(c.count);
    for (int r = c.top; r <= c.bottom; r++) {
      // For window 3-6 and count 1, rows C, D, E, F become D, E, F and a blank, so r = 6 expects
      // '.'.
      char want = c.rowsAfter[r - c.top];
      const Cell& cell = S().cells[r - 1][79];
      SCOPED_TRACE(testing::Message() << "window " << c.top << "-" << c.bottom << " count " << c.count
                                      << " row " << r);
      EXPECT_EQ(cell.code, want == '.' ? ' ' : want);
      if (want == '.') { EXPECT_EQ(cell.bg, 7); }
    }
    // For top 3 this is index 1, screen row 2, which still holds 'B'.
    EXPECT_EQ(S().cells[c.top - 2][0].code, 'A' + c.top - 2) << "row above untouched";
    EXPECT_EQ(S().row, 2);
    EXPECT_EQ(S().col, 5);
  }
}

TEST(ConSetPos, CoordinatesBeyondTheWindowMoveToTheNearestEdge) {
  ConSetMode(3);
  ConSetWindow(2, 3, 24, 79);
  // The window is 23 rows by 77 columns, so the far corner is 23,77 in window terms, not 24,79.
  ConSetPos(30, 100);
  EXPECT_EQ(S().row, 23);
  EXPECT_EQ(S().col, 77);
  ConSetPos(-5, 0);
  EXPECT_EQ(S().row, 1);
  EXPECT_EQ(S().col, 1);
  ConSetWindow(0, -3, 40, 99);
  EXPECT_EQ(S().top, 1);
  EXPECT_EQ(S().left, 1);
  EXPECT_EQ(S().bottom, 25);
  EXPECT_EQ(S().right, 80);
}

TEST(ConClear, BlanksTheWindowOrTheScreenAndHomesThePosition) {
  ConSetMode(3);
  FillRows();
  // Columns 3 to 78 are 76 wide, leaving two letters on either side to prove the clear stops at
  // the window's edges.
  ConSetWindow(2, 3, 24, 78);
  ConSetBackground(1);
  ConSetForeground(14);
  ConSetPos(5, 5);
  ConClear(2);
  EXPECT_EQ(Text(S(), 2, 3, 76), std::string(76, ' '));
  EXPECT_EQ(S().cells[1][2].bg, 1);
  EXPECT_EQ(Text(S(), 2, 1, 2), "BB");
  EXPECT_EQ(Text(S(), 2, 79, 2), "BB");
  EXPECT_EQ(S().row, 1);
  EXPECT_EQ(S().col, 1);
  ConClear(0);
  EXPECT_EQ(Text(S(), 1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(S().cells[0][0].fg, 14);
  EXPECT_EQ(S().top, 2) << "the window is kept";
}

TEST(ConSetMode, GivesABlankGreyOnBlackScreen) {
  // Window and colour are moved off their defaults first, otherwise the checks could pass without
  // ConSetMode resetting them.
  ConSetWindow(3, 3, 5, 5);
  ConSetForeground(14);
  ConSetMode(3);
  EXPECT_EQ(S().fg, 7);
  EXPECT_EQ(S().bg, 0);
  EXPECT_EQ(S().top, 1);
  EXPECT_EQ(S().bottom, 25);
  EXPECT_EQ(S().row, 1);
  EXPECT_EQ(S().cells[10][10].code, ' ');
  // ConSetCursor returns the previous shape: this call shows the mode set an underline, and the
  // next one puts it back.
  EXPECT_EQ(ConSetCursor(kCursorHidden), kCursorUnderline);
  EXPECT_EQ(ConSetCursor(kCursorUnderline), kCursorHidden);
}

}  // namespace
