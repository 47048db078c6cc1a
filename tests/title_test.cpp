// Start-up, the title screen and shut-down.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "admin/program.h"
#include "console/cp866.h"
#include "console/keys.h"
#include "console/screen.h"
#include "tests/harness.h"

namespace {

struct Placed {
  int row, col;  // screen coordinates
  const char* text;
};

const Placed kTitle[] = {
    {7, 17, "Методика диагностики показателей и форм агрессии"_cp},
    {8, 20, "А.Басса и Д.Арки (адаптация А.К.Осницкого)"_cp},
    {11, 15, "Электронную версию подготовил: Ульмарин"_cp},
    {12, 26, "e-mail: " AI_CONTACT_EMAIL},
    {18, 35, "МОСКВА, 1999"_cp},
    {23, 4, "Для продолжения работы нажмите ENTER"_cp},
    {24, 4, "Для выхода из программы нажмите ESC"_cp},
};

// Checks only the cells under each text, so anything drawn elsewhere goes unnoticed here. The byte
// length serves as the cell count, which holds because CP866 takes one byte a character. Rows and
// columns count from 1: {7, 17} starts at cells[6][16].
void ExpectTitle(const Screen& s) {
  for (const Placed& p : kTitle) {
    int n = static_cast<int>(strlen(p.text));
    EXPECT_EQ(Text(s, p.row, p.col, n), p.text) << "row " << p.row << ": " << RowUtf8(s, p.row);
    for (int c = p.col; c < p.col + n; c++) {
      EXPECT_EQ(s.cells[p.row - 1][c - 1].fg, 14);
      EXPECT_EQ(s.cells[p.row - 1][c - 1].bg, 1);
    }
  }
  EXPECT_FALSE(CursorVisible(s.cursor));
}

// The corners and both sides of the frame are checked, but not the top and bottom edges between
// the corners. The window spans columns 3 to 78, which leaves columns 2 and 79 between it and the
// frame.
void ExpectFramedScreen(const Screen& s) {
  EXPECT_EQ(s.cells[0][0].code, 201);
  EXPECT_EQ(s.cells[0][79].code, 187);
  EXPECT_EQ(s.cells[24][0].code, 200);
  EXPECT_EQ(s.cells[24][79].code, 188);
  for (int r = 2; r <= 24; r++) {
    EXPECT_EQ(s.cells[r - 1][0].code, 186) << "row " << r;
    EXPECT_EQ(s.cells[r - 1][79].code, 186) << "row " << r;
  }
  // ASSERT_EQ leaves only this helper at the first wrong cell; the calling test goes on.
  for (int r = 0; r < 25; r++)
    for (int c = 0; c < 80; c++) ASSERT_EQ(s.cells[r][c].bg, 1) << r + 1 << "," << c + 1;
  EXPECT_EQ(s.top, 2);
  EXPECT_EQ(s.left, 3);
  EXPECT_EQ(s.bottom, 24);
  EXPECT_EQ(s.right, 78);
}

TEST(Title, FramedTitleThenEscRestoresTheScreenAndWritesNothing) {
  TempDir dir;
  ScriptPresenter p({key::kEsc});
  ASSERT_TRUE(RunScript(p, RunProgram));
  ASSERT_EQ(p.waits.size(), 1u);
  ExpectFramedScreen(p.waits[0].screen);
  ExpectTitle(p.waits[0].screen);

  // The waits hold the screen at each key request; this is the screen after RunProgram has
  // returned.
  const Screen& s = ConScreen();
  for (int r = 0; r < 25; r++)
    for (int c = 0; c < 80; c++) {
      ASSERT_EQ(s.cells[r][c].code, ' ');
      ASSERT_EQ(s.cells[r][c].fg, 7);
      ASSERT_EQ(s.cells[r][c].bg, 0);
    }
  EXPECT_EQ(s.cursor, kCursorUnderline) << "the shape in force before it was hidden";
  EXPECT_FALSE(dir.Exists("protokol.txt"));
}

TEST(Title, OtherKeysAndF1KeepTheTitleWithoutBeeping) {
  using namespace key;
  // Each key answers one wait, so eight keys make eight waits, with Esc last to end the program.
  // The first F1 answers wait 4, so the wider window shows from wait 5 on.
  ScriptPresenter p({'a', kUp, kF1 + 1, kBackspace, kF1, kF1, 224, kEsc});
  ASSERT_TRUE(RunScript(p, RunProgram));
  ASSERT_EQ(p.waits.size(), 8u);
  for (size_t i = 0; i < p.waits.size(); i++) {
    SCOPED_TRACE(testing::Message() << "key wait " << i);
    ExpectTitle(p.waits[i].screen);
    // F1 (the fifth key) clears through the text screen, which leaves the
    // window one column wider.
    EXPECT_EQ(p.waits[i].screen.right, i < 5 ? 78 : 79);
  }
  EXPECT_EQ(p.beeps, 0);
}

TEST(Title, ReturnsOneOnEnterAndLeavesTheWindowCleared) {
  ScriptPresenter p({key::kEnter});
  // Starts at a value other than 1, so the check below proves that the call stored its result.
  int16_t result = -1;
  ASSERT_TRUE(RunScript(p, [&] {
    ConSetWindow(2, 3, 24, 78);
    result = ShowTitleScreen();
  }));
  EXPECT_EQ(result, 1);
  const Screen& s = ConScreen();
  for (int r = 2; r <= 24; r++) EXPECT_EQ(Text(s, r, 3, 76), std::string(76, ' ')) << "row " << r;
}

}  // namespace
