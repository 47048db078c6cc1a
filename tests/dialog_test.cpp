// Frames and the yes/no confirmation dialog.
#include <gtest/gtest.h>

#include <string>

#include "console/cp866.h"
#include "console/dialog.h"
#include "console/frame.h"
#include "console/keys.h"
#include "console/screen.h"
#include "tests/harness.h"

namespace {

// Checks the frame drawing directly, and the confirmation dialog by playing scripted keys to it.
// RunDialog prepares a caller's screen and runs ConfirmDialog under a ScriptPresenter, which
// supplies the keys and keeps the screen as it was at each wait. Tests read the open dialog from
// those kept screens and the state after it closes from ConScreen. Codes 205 and 186 are CP866's
// double horizontal and vertical lines.
constexpr char kH = static_cast<char>(205), kV = static_cast<char>(186);

// The width includes both end characters, so 30 gives 28 of fill; it must be at least 2, as a
// negative count would turn into a huge size.
std::string Border(char left, char right, int width, char fill = kH) {
  return left + std::string(width - 2, fill) + right;
}

TEST(Frame, WholeScreenFrameThenExtendedToRow25) {
  ConSetMode(3);
  ConSetBackground(1);
  ConSetForeground(14);
  ConClear(0);
  DrawFrame(1, 1, 24, 80);
  // A reference to the live screen, so the checks after ExtendFrameToBottom see its changes.
  const Screen& s = ConScreen();
  // The last corner at row 24, column 80 wraps the position onto row 25 without a scroll.
  EXPECT_EQ(s.row, 25);
  EXPECT_EQ(s.col, 1);
  EXPECT_EQ(Text(s, 1, 1, 80), Border(char(201), char(187), 80)) << "nothing scrolled";
  EXPECT_EQ(Text(s, 24, 1, 80), Border(char(200), char(188), 80));

  // Row 24 turns from the bottom border into an ordinary side row, and the border reappears on row
  // 25.
  ExtendFrameToBottom();
  EXPECT_EQ(Text(s, 1, 1, 80), Border(char(201), char(187), 80));
  for (int r = 2; r <= 24; r++) EXPECT_EQ(Text(s, r, 1, 80), Border(kV, kV, 80, ' ')) << "row " << r;
  EXPECT_EQ(Text(s, 25, 1, 80), Border(char(200), char(188), 80));
  EXPECT_EQ(s.top, 1);
  EXPECT_EQ(s.bottom, 25);
  for (int r = 0; r < 25; r++)
    for (int c = 0; c < 80; c++) {
      ASSERT_EQ(s.cells[r][c].fg, 14);
      ASSERT_EQ(s.cells[r][c].bg, 1);
    }
}

// The dialog over a yellow-on-blue screen, as the item screen opens it.
int16_t RunDialog(ScriptPresenter& p, const char* question, int16_t selection) {
  // Neither answer is -1, so a dialog that never returned a result would fail the comparison.
  int16_t result = -1;
  RunScript(p, [&] {
    ConSetBackground(1);
    ConSetForeground(14);
    ConClear(0);
    // The box is checked at screen coordinates, so it must not shift with this window's corner.
    ConSetWindow(2, 3, 24, 79);
    result = ConfirmDialog(question, selection);
  });
  return result;
}

TEST(ConfirmDialog, KeyTable) {
  using namespace key;
  struct Case {
    std::vector<KeyCode> keys;
    int16_t selection, result;
  };
  // Tab, Shift-Tab and the arrows each toggle the choice, so four arrows from 1 end on 1 again.
  // Codes 141 and 173 are CP866 Н and н, on the Y key of a Russian keyboard, and answer 0. Codes
  // 132 and 164 are Д and д, on the L key, and return the current choice as Enter does, hence 0
  // from 0.
  const Case cases[] = {
      {{kEnter}, 1, 1},
      {{kTab, kEnter}, 1, 0},
      {{kTab, kShiftTab, kEnter}, 1, 1},
      {{kUp, kDown, kLeft, kRight, kEnter}, 1, 1},
      {{kRight, kEnter}, 0, 1},
      {{kEsc}, 1, 0}, {{'Y'}, 1, 0}, {{'y'}, 1, 0}, {{141}, 1, 0}, {{173}, 1, 0},
      {{kEsc}, 0, 0},
      {{'L'}, 1, 1}, {{'l'}, 1, 1}, {{132}, 1, 1}, {{164}, 1, 1},
      {{'L'}, 0, 0}, {{'l'}, 0, 0}, {{132}, 0, 0}, {{164}, 0, 0},
      {{'1', kF1, kBackspace, 'x', kHome, 224, kEnter}, 1, 1},  // ignored keys
      {{kTab, '0', kDel, kEnter}, 1, 0},
  };
  for (const Case& c : cases) {
    ScriptPresenter p(c.keys);
    EXPECT_EQ(RunDialog(p, "ВЫ УВЕРЕНЫ ?"_cp, c.selection), c.result)
        << "keys " << testing::PrintToString(c.keys) << " selection " << c.selection;
    // A smaller count would mean that a key meant to be ignored had closed the dialog early.
    EXPECT_EQ(p.next, c.keys.size()) << "every key read";
    EXPECT_EQ(p.beeps, 0);
  }
}

TEST(ConfirmDialog, BoxCellByCell) {
  // Two keys give two waits: the first screen shows the initial highlight, the second the one
  // after Tab.
  ScriptPresenter p({key::kTab, key::kEnter});
  RunDialog(p, "ВЫ УВЕРЕНЫ ?"_cp, 1);
  ASSERT_EQ(p.waits.size(), 2u);
  const Screen& s = p.waits[0].screen;

  auto row = [&](int r, const std::string& text) {
    EXPECT_EQ(Text(s, r, 26, 30), text) << "row " << r << ": " << Utf8(Text(s, r, 26, 30));
  };
  row(15, Border(char(201), char(187), 30));
  // The 12 characters of the question sit between 8 blanks on each side, filling the 28 inside the
  // frame and landing on columns 35 to 46.
  row(16, kV + std::string(8, ' ') + "ВЫ УВЕРЕНЫ ?"_cp + std::string(8, ' ') + kV);
  row(17, kV + std::string(28, char(196)) + kV);
  row(18, kV + std::string(5, ' ') + "< ДА >"_cp + std::string(5, ' ') + "< НЕТ >"_cp + std::string(5, ' ') + kV);
  row(19, Border(char(200), char(188), 30));

  for (int r = 15; r <= 19; r++)
    for (int c = 26; c <= 55; c++) {
      const Cell& cell = s.cells[r - 1][c - 1];
      bool question = r == 16 && c >= 35 && c <= 46;
      bool yes = r == 18 && c >= 32 && c <= 37;
      int fg = question || yes ? 4 : 0;
      ASSERT_EQ(cell.bg, 7) << r << "," << c;
      // A blank shows no foreground, so its colour is left unchecked.
      if (cell.code != ' ') { ASSERT_EQ(cell.fg, fg) << r << "," << c; }
    }
  EXPECT_EQ(s.cells[17][42].fg, 0) << "< НЕТ > black while < ДА > is highlighted";
  EXPECT_EQ(Text(s, 20, 26, 30), std::string(30, ' '));
  EXPECT_EQ(s.cells[19][30].bg, 1) << "row 20 not drawn on";

  // After the toggle the highlight moves.
  const Screen& t = p.waits[1].screen;
  // Indexes 31 and 42 are columns 32 and 43, where the two buttons begin.
  EXPECT_EQ(t.cells[17][31].fg, 0);
  EXPECT_EQ(t.cells[17][42].fg, 4);
}

TEST(ConfirmDialog, LeavesTheAreaBlankInTheCallersColours) {
  ScriptPresenter p({key::kEnter});
  RunDialog(p, "ПРАВИЛЬНО ?"_cp, 1);
  const Screen& s = ConScreen();
  for (int r = 15; r <= 20; r++)
    for (int c = 26; c <= 55; c++) {
      const Cell& cell = s.cells[r - 1][c - 1];
      ASSERT_EQ(cell.code, ' ');
      ASSERT_EQ(cell.fg, 14);
      ASSERT_EQ(cell.bg, 1);
    }
  // Colours are restored but the window is not: it stays on the dialog's area, so a caller must
  // set its own again before writing.
  EXPECT_EQ(s.fg, 14);
  EXPECT_EQ(s.bg, 1);
  EXPECT_EQ(s.top, 15);
  EXPECT_EQ(s.left, 26);
  EXPECT_EQ(s.bottom, 20);
  EXPECT_EQ(s.right, 55);
  // With 11 characters the 17 spare blanks split 8 and 9, so the text still starts at column 35.
  EXPECT_EQ(Text(p.waits[0].screen, 16, 35, 11), "ПРАВИЛЬНО ?"_cp);
}

}  // namespace
