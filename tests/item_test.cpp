/*
 * Checks the stored item texts and the dialogue that asks one of them. AskWith feeds AskItem a
 * script of keys, and the tests then look at the screens recorded at each key wait: the first
 * shows the item, the one after an answer key the confirmation, while the live screen shows what
 * is left after the return. Item numbers count from 1, but AskItem and itemTexts take indexes from
 * 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "admin/item.h"
#include "console/cp866.h"
#include "console/keys.h"
#include "console/screen.h"
#include "data/items.h"
#include "tests/harness.h"

namespace {

// Numbers of the items stored with a line feed. The layout test compares in both directions, so a
// text that gains or loses its second line needs a change here too.
constexpr int kTwoLine[] = {7, 8, 12, 13, 14, 28, 29, 33, 35, 36, 46, 51, 52, 56, 59, 62, 66, 70, 71};

bool TwoLine(int number) {
  for (int n : kTwoLine)
    if (n == number) return true;
  return false;
}

std::string Blanks(int n) { return std::string(n, ' '); }

// Runs AskItem with the keys; returns its answer, or -1 if the keys ran out.
int AskWith(ScriptPresenter& p, int16_t index) {
  // Stays -1 when ScriptExhausted cuts AskItem short, as the assignment is then skipped.
  int answer = -1;
  RunScript(p, [&] { answer = AskItem(index); });
  return answer;
}

// The byte comparison covers colours as well as characters, but not the window bounds.
bool SameCells(const Screen& a, const Screen& b) {
  return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0;
}

bool WorkWindowBlank(const Screen& s) {
  for (int r = 2; r <= 24; r++)
    if (Text(s, r, 3, 77) != Blanks(77)) return false;
  return true;
}

const std::string kRule = std::string(66, '\xCD');

}  // namespace

// Each text as stored: "N. " prefix, no full stop or line end at its end,
// the listed items split once with an indented second line, the lengths
// within bounds.
TEST(ItemBank, TextsFollowTheLayout) {
  for (int i = 0; i < kItemCount; i++) {
    int number = i + 1;
    std::string text = itemTexts[i];
    std::string prefix = std::to_string(number) + ". ";
    SCOPED_TRACE(Utf8(text));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(0, prefix.size()), prefix);
    EXPECT_NE(text.back(), '.');
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), ' ');
    for (unsigned char c : text) EXPECT_TRUE(c == '\n' || c >= 32) << int(c);
    size_t lf = text.find('\n');
    EXPECT_EQ(lf != std::string::npos, TwoLine(number));
    if (lf == std::string::npos) {
      EXPECT_LE(text.size(), 64u);
      continue;
    }
    EXPECT_EQ(text.find('\n', lf + 1), std::string::npos);
    EXPECT_LE(lf, 63u);
    std::string second = text.substr(lf + 1);
    // The second line is indented by the width of the number prefix, 3 blanks for "7. " and 4 for
    // "12. ", and the next check allows no more.
    EXPECT_EQ(second.substr(0, prefix.size()), Blanks(prefix.size()));
    EXPECT_NE(second[prefix.size()], ' ');
    EXPECT_NE(text[lf - 1], ' ');
    EXPECT_NE(text[prefix.size()], ' ');
  }
}

// Every item on screen: centred on column 41 by its first line, its lines on
// rows 3 and 4, nothing at column 74 or beyond, so nothing wrapped.
TEST(ItemBank, EveryItemFitsOnScreen) {
  for (int16_t i = 0; i < kItemCount; i++) {
    std::string text = itemTexts[i];
    SCOPED_TRACE(Utf8(text));
    size_t lf = text.find('\n');
    std::string first = text.substr(0, lf), second = lf == std::string::npos ? "" : text.substr(lf + 1);
    // A two-line item is centred as if its line feed counted, which matters for even lengths: 62
    // characters start at 41 - 30 = 11 alone, but at 41 - 31 = 10 before a line feed. Odd lengths
    // start alike.
    int left = lf == std::string::npos ? 41 - (static_cast<int>(first.size()) - 1) / 2
                                       : 41 - static_cast<int>(first.size()) / 2;
    ScriptPresenter p({'1', key::kEnter});
    ASSERT_EQ(AskWith(p, i), 1);
    const Screen& s = p.waits[0].screen;
    // The compared strip is 77 columns from column 3, and the blanks make up the rest: left 10
    // with 64 characters gives 7 + 64 + 6.
    EXPECT_EQ(Text(s, 3, 3, 77), Blanks(left - 3) + first + Blanks(80 - left - first.size()));
    EXPECT_EQ(Text(s, 4, 3, 77), Blanks(left - 3) + second + Blanks(80 - left - second.size()));
    EXPECT_LE(left + static_cast<int>(first.size()) - 1, 73);
    EXPECT_LE(left + static_cast<int>(second.size()) - 1, 73);
  }
}

TEST(AskItem, Placement) {
  struct {
    int number, left, lastCol;  // screen columns of the first line
  } cases[] = {
      {64, 10, 73},  // longest single line, 64 characters
      {62, 10, 72},  // widest two-line item, first line 63 characters
      {54, 29, 53},  // "54. Неудачи огорчают меня"
      {7, 21, 61},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    ScriptPresenter p({'0', key::kEnter});
    ASSERT_EQ(AskWith(p, static_cast<int16_t>(c.number - 1)), 0);
    const Screen& s = p.waits[0].screen;
    // Cells count from 0, so row 3 is index 2, and left - 2 is the column just before the text.
    EXPECT_NE(s.cells[2][c.left - 1].code, ' ');
    EXPECT_EQ(s.cells[2][c.left - 2].code, ' ');
    EXPECT_NE(s.cells[2][c.lastCol - 1].code, ' ');
    EXPECT_EQ(Text(s, 3, c.lastCol + 1, 80 - c.lastCol), Blanks(80 - c.lastCol));
  }
  ScriptPresenter p({'1', key::kEnter});
  AskWith(p, 6);
  EXPECT_EQ(Text(p.waits[0].screen, 3, 21, 41), "7. Если не одобряю поступки других людей,"_cp);
  EXPECT_EQ(Text(p.waits[0].screen, 4, 21, 27), "   даю им это почувствовать"_cp);
}

TEST(AskItem, AnswerIsConfirmedWithYesPreselected) {
  struct {
    KeyCode key;
    int answer;
    int keptCol, erasedCol;
    const char* kept;
  } cases[] = {
      {'1', 1, 27, 47, "1 - ДА"_cp},
      {'0', 0, 47, 27, "0 - НЕТ"_cp},
  };
  for (const auto& c : cases) {
    ScriptPresenter p({c.key, key::kEnter});
    ASSERT_EQ(AskWith(p, 53), c.answer);
    const Screen& item = p.waits[0].screen;
    EXPECT_EQ(Text(item, 6, 8, 66), kRule);
    EXPECT_EQ(Text(item, 6, 7, 1), " ");
    EXPECT_EQ(Text(item, 6, 74, 1), " ");
    EXPECT_EQ(Text(item, 7, 27, 6), "1 - ДА"_cp);
    EXPECT_EQ(Text(item, 7, 47, 7), "0 - НЕТ"_cp);

    const Screen& dialog = p.waits[1].screen;
    EXPECT_EQ(Text(dialog, 7, c.keptCol, std::strlen(c.kept)), c.kept);
    EXPECT_EQ(Text(dialog, 7, c.erasedCol, 7), Blanks(7));
    EXPECT_EQ(Text(dialog, 16, 35, 12), "ВЫ УВЕРЕНЫ ?"_cp) << RowUtf8(dialog, 16);
    EXPECT_EQ(dialog.cells[17][31].fg, 4) << "yes is highlighted";  // "< ДА >"
    EXPECT_EQ(Text(dialog, 3, 29, 25), "54. Неудачи огорчают меня"_cp);

    // No key is awaited after the confirmation, so the cleared window can be seen only in the live
    // screen.
    const Screen& after = ConScreen();
    EXPECT_TRUE(WorkWindowBlank(after));
    EXPECT_EQ(after.top, 2);
    EXPECT_EQ(after.left, 3);
    EXPECT_EQ(after.bottom, 24);
    EXPECT_EQ(after.right, 79);
    EXPECT_EQ(p.beeps, 0);
  }
}

// A refused confirmation shows the item afresh and forgets the answer.
TEST(AskItem, RefusalRedrawsTheItem) {
  // Waits 0, 2 and 4 show the item, 1, 3 and 5 the confirmation: Esc refuses the 1, y refuses the
  // first 0, and Enter accepts the second.
  ScriptPresenter p({'1', key::kEsc, '0', 'y', '0', key::kEnter});
  ASSERT_EQ(AskWith(p, 6), 0);
  ASSERT_EQ(p.waits.size(), 6u);
  EXPECT_TRUE(SameCells(p.waits[2].screen, p.waits[0].screen));
  EXPECT_TRUE(SameCells(p.waits[4].screen, p.waits[0].screen));
  EXPECT_EQ(Text(p.waits[3].screen, 7, 27, 6), Blanks(6));
  EXPECT_EQ(p.beeps, 0);
}

TEST(AskItem, OtherKeysDoNothing) {
  // '/' and '2' are the codes on either side of '0' and '1', so a range check off by one would
  // show.
  ScriptPresenter p({key::kEsc, key::kEnter, key::kBackspace, '2', '/', 'a', ' ', 224, key::kUp,
                     key::kF1, key::kPgDn, key::kDel, '1', key::kEnter});
  ASSERT_EQ(AskWith(p, 0), 1);
  // Twelve ignored keys, the answer and Enter make 14 waits. Wait i comes before key i, so waits 1
  // to 12 each follow an ignored key, and wait 13 is the confirmation.
  ASSERT_EQ(p.waits.size(), 14u);
  for (int i = 1; i <= 12; i++) EXPECT_TRUE(SameCells(p.waits[i].screen, p.waits[0].screen)) << i;
  EXPECT_EQ(p.beeps, 0);
}
