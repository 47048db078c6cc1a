/*
 * Drives the field editor with scripted keys and checks the text, the return value, the cursor,
 * the beeps and the screen. A ScriptPresenter holds the keys and records the screen at every key
 * wait, and RunScript runs the code under test against it. Edit wraps this for one field and
 * serves the two table-driven EditLine tests; the other tests build their own script to look at
 * Esc, colours, trimming and the prompt. Tests that draw call WorkWindow first, because their
 * expected columns and colours depend on that window.
 */
#include "console/lineedit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/cp866.h"
#include "console/keys.h"
#include "console/screen.h"
#include "tests/harness.h"

namespace {

using key::kBackspace, key::kDel, key::kEnd, key::kEnter, key::kEsc, key::kHome, key::kLeft,
    key::kRight;

// Window row of the field; the work window puts its column 9 on screen column 11.
constexpr int kRow = 3;

// The window starts at screen row 2, column 3, so its row 3 is screen row 2 + 3 - 1 = 4. Colours
// 14 on 1 and a hidden cursor differ from the editor's own 0 on 7 and underline, which lets the
// tests see whether the caller's settings came back.
void WorkWindow() {
  ConSetWindow(2, 3, 24, 78);
  ConSetBackground(1);
  ConSetForeground(14);
  ConSetCursor(kCursorHidden);
  ConClear(2);
}

// The field cell the visible cursor stands on (the field begins in screen
// column 10, from 0).
int FieldCursor(const Screen& s) { return CursorCell(s).col - 10; }


// What one run of Edit leaves. The buffer holds the whole field with its trailing blanks, not just
// the typed text.
struct Edited {
  std::string buffer;
  int16_t result;
  int cursor;  // at the last key wait
  int beeps;   // before the last key
};

// Edits an empty field with keys and then Enter.
Edited Edit(int16_t length, FieldKind kind, std::vector<KeyCode> keys) {
  // Enter ends the edit, and the wait for it is the last one recorded, so that snapshot shows the
  // field after all the caller's keys have been handled.
  keys.push_back(kEnter);
  ScriptPresenter p(keys);
  char buffer[80];
  // The field starts as length blanks and a NUL, so length can be at most 79.
  std::memset(buffer, ' ', length);
  buffer[length] = 0;
  // The editor returns 0 for Enter and 1 for Esc, so -1 can't be mistaken for either.
  int16_t result = -1;
  RunScript(p, [&] {
    WorkWindow();
    result = EditLine(buffer, length, kRow, kind);
  });
  const Wait& last = p.waits.back();
  // The snapshot is from before Enter and the buffer from after it, so this also checks that Enter
  // leaves the text alone.
  EXPECT_EQ(Text(last.screen, kRow + 1, 11, length), std::string(buffer))
      << "the field as drawn at the last wait";
  return Edited{buffer, result, FieldCursor(last.screen), last.beeps};
}

// The count is how many characters the editor believes the field holds. It can't be read directly,
// so the test derives it from where End puts the cursor.
struct EditCase {
  const char* what;
  int16_t length;
  FieldKind kind;
  std::vector<KeyCode> keys;
  const char* text;  // the whole field, CP866
  int cursor;
  int count;
  int beeps;
};

// Makes a key list readable in failure messages: codes 65 and 301 print as "65 x45 ".
std::string Bytes(const std::vector<KeyCode>& keys) {
  std::string s;
  for (KeyCode k : keys) s += k < 256 ? std::to_string(k) + " " : "x" + std::to_string(k - 256) + " ";
  return s;
}

}  // namespace

TEST(EditLine, KeySequences) {
  const std::vector<KeyCode> y1985 = Typed("1985");
  // In a full field the cursor stays on the last cell, as there is none behind it. With "1985" it
  // stands on cell 3, so Backspace takes the 8 before it and gives "195 " with the cursor on 2,
  // while Del takes the 5 under it and gives "198 " with the cursor still on 3. In a full field of
  // length 1 the cursor is on cell 0, so Backspace has nothing before it and beeps.
  const std::vector<EditCase> cases = {
      {"1985 fills a year field, cursor on the 5", 4, field::kDigits, y1985, "1985", 3, 4, 0},
      {"a fifth digit beeps", 4, field::kDigits, Typed("19856"), "1985", 3, 4, 1},
      {"Backspace in the full field takes the 8", 4, field::kDigits, y1985 + std::vector<KeyCode>{kBackspace},
       "195 ", 2, 3, 0},
      {"Del in the full field takes the 5", 4, field::kDigits, y1985 + std::vector<KeyCode>{kDel}, "198 ", 3,
       3, 0},
      {"Backspace in a field not full", 4, field::kDigits, {'1', '2', kBackspace}, "1   ", 1, 1, 0},
      {"Backspace in the middle", 4, field::kDigits, {'1', '2', '3', '4', kLeft, kLeft, kBackspace}, "234 ",
       0, 3, 0},
      {"a letter fills a length-1 field", 1, field::kSex, Typed("М"_cp), "М"_cp, 0, 1, 0},
      {"full length-1 field: Backspace, Left, Right, a letter beep", 1, field::kSex,
       Typed("М"_cp) + std::vector<KeyCode>{kBackspace, kLeft, kRight, 166}, "М"_cp, 0, 1, 4},
      {"Del empties a length-1 field", 1, field::kSex, Typed("М"_cp) + std::vector<KeyCode>{kDel}, " ", 0, 0,
       0},
      {"empty length-1 field: Right beeps, Del is silent", 1, field::kSex, {kRight, kDel}, " ", 0, 0, 1},
      {"insertion in the middle", 4, field::kDigits, {'1', '2', '4', kLeft, '3'}, "1234", 3, 4, 0},
      {"insertion at the start", 4, field::kDigits, {'2', '3', kHome, '1'}, "123 ", 1, 3, 0},
      {"insertion into a full field beeps wherever the cursor is", 4, field::kDigits,
       y1985 + std::vector<KeyCode>{kHome, '0'}, "1985", 0, 4, 1},
      {"Home then Del takes the first character", 4, field::kDigits, y1985 + std::vector<KeyCode>{kHome, kDel},
       "985 ", 0, 3, 0},
      {"Home never beeps", 4, field::kDigits, {kHome, '1', '2', kHome, kHome}, "12  ", 0, 2, 0},
      {"End goes to the blank behind the text", 4, field::kDigits, {'1', '2', kHome, kEnd}, "12  ", 2, 2, 0},
      {"Right on the blank behind the text beeps", 4, field::kDigits, {'1', '2', kHome, kEnd, kRight},
       "12  ", 2, 2, 1},
      {"End in a full field goes to the last character", 4, field::kDigits,
       y1985 + std::vector<KeyCode>{kHome, kEnd}, "1985", 3, 4, 0},
      {"Right stops on the last cell of a full field", 4, field::kDigits,
       y1985 + std::vector<KeyCode>{kLeft, kRight, kRight}, "1985", 3, 4, 1},
      {"Left and Backspace on cell 0 beep", 4, field::kDigits, {'1', '2', kHome, kLeft, kBackspace}, "12  ",
       0, 2, 2},
      {"Del behind the text is silent", 4, field::kDigits, {'1', '2', kDel}, "12  ", 2, 2, 0},
      {"refused characters are silent in a text field", 10, field::kText,
       Typed("Ёё5.,Б"_cp), "Б         "_cp, 1, 1, 0},
      {"Latin M is no sex letter", 1, field::kSex, {'M', 'm', 172}, "м"_cp, 0, 1, 0},
      {"blanks typed into a text field are text", 6, field::kText, Typed(" a b"), " a b  ", 4, 4, 0},
      {"Alt+X and other extended keys insert nothing", 6, field::kText,
       {301, key::kF1, key::kUp, key::kDown, key::kPgUp, key::kPgDn, key::kIns, key::kTab, 'a'}, "a     ", 1,
       1, 0},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    Edited e = Edit(c.length, c.kind, c.keys);
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(e.buffer, std::string(c.text)) << Utf8(e.buffer);
    EXPECT_EQ(e.cursor, c.cursor);
    EXPECT_EQ(e.beeps, c.beeps);
    // End shows the count the editor holds: the cell behind the text, or
    // the last cell when the field is full.
    Edited end = Edit(c.length, c.kind, c.keys + std::vector<KeyCode>{kEnd});
    // For a field of 4, a count of 2 puts the cursor on cell 2, and a full count of 4 puts it on
    // cell 3.
    EXPECT_EQ(end.cursor, c.count == c.length ? c.length - 1 : c.count) << "count " << c.count;
  }
}

// Every code a key can give, in every kind: which ones enter the field.
TEST(EditLine, CharacterClassesByCode) {
  // The expected classes, spelled out as CP866 codes apart from the editor's own tests. Cyrillic
  // letters lie in two runs, 128 to 175 and 224 to 239; Ё and ё at 240 and 241 are outside both,
  // so a text field refuses them. The sex field takes М, м, Ж and ж.
  auto accepted = [](FieldKind kind, int c) {
    switch (kind) {
      case field::kText:
        return c == 32 || c == 45 || (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || (c >= 128 && c <= 175) ||
               (c >= 224 && c <= 239);
      case field::kSex:
        return c == 140 || c == 172 || c == 134 || c == 166;
      case field::kDigits:
        return c >= 48 && c <= 57;
      default:
        // The remaining kind takes digits plus '.' and '/', the separators of a date.
        return (c >= 48 && c <= 57) || c == 46 || c == 47;
    }
  };
  // These keys move, delete or end the edit, so the insert-or-ignore check below doesn't fit them.
  const std::vector<KeyCode> editing = {kBackspace, kEnter, kEsc, kHome, kEnd, kLeft, kRight, kDel};
  // Kind 4 lies past the kinds that accept characters and is expected to refuse every code.
  for (FieldKind kind = 0; kind <= 4; kind++)
    for (int c = 1; c <= 511; c++) {
      if (std::find(editing.begin(), editing.end(), c) != editing.end()) continue;
      // The kind is tested first because accepted() would treat kind 4 as a date field.
      bool in = kind <= 3 && c <= 250 && accepted(kind, c);
      // Length 2 leaves room for the cursor to move: an accepted character puts it on cell 1. In a
      // field of length 1 it would stay on 0 either way.
      Edited e = Edit(2, kind, {static_cast<KeyCode>(c)});
      SCOPED_TRACE("kind " + std::to_string(kind) + " code " + std::to_string(c));
      EXPECT_EQ(e.buffer, in ? std::string(1, static_cast<char>(c)) + " " : std::string("  "));
      EXPECT_EQ(e.cursor, in ? 1 : 0);
      EXPECT_EQ(e.beeps, 0);
    }
}

TEST(EditLine, EscCancelsWithTheTextKept) {
  // No Enter follows, so it is Esc that has to end the edit. Left comes first to show that the
  // text behind the cursor is kept too.
  ScriptPresenter p(Typed("ab") + std::vector<KeyCode>{kLeft, kEsc});
  char buffer[6] = "     ";
  int16_t result = -1;
  RunScript(p, [&] {
    WorkWindow();
    result = EditLine(buffer, 5, kRow, field::kText);
  });
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(buffer, "ab   ");
}

// The grey bar with the underline cursor while editing; the caller's
// colours and cursor shape afterwards, the bar left on screen.
TEST(EditLine, GreyBarThenCallersSettings) {
  ScriptPresenter p({'7', kEnter});
  char buffer[5] = "    ";
  RunScript(p, [&] {
    WorkWindow();
    EditLine(buffer, 4, kRow, field::kDigits);
  });
  // The first wait comes before any key is handled, so the bar must already be drawn over an empty
  // field.
  const Screen& s = p.waits[0].screen;
  EXPECT_EQ(s.cursor, kCursorUnderline);
  // The cursor is stored relative to the window: 2 + 3 - 1 gives row 4, and 3 + 9 - 1 gives column
  // 11.
  EXPECT_EQ(s.top + s.row - 1, 4);
  EXPECT_EQ(s.left + s.col - 1, 11);
  // Columns 10 and 15 are the neighbours of the four-cell bar and must keep the window's colours.
  for (int c = 10; c <= 15; c++) {
    const Cell& cell = s.cells[3][c - 1];
    bool bar = c >= 11 && c <= 14;
    EXPECT_EQ(cell.bg, bar ? 7 : 1) << "column " << c;
    EXPECT_EQ(cell.fg, bar ? 0 : 14) << "column " << c;
  }
  const Screen& after = ConScreen();
  EXPECT_EQ(after.cursor, kCursorHidden);
  EXPECT_EQ(after.fg, 14);
  EXPECT_EQ(after.bg, 1);
  EXPECT_EQ(after.cells[3][10].code, '7');
  EXPECT_EQ(after.cells[3][10].bg, 7);
}

// Leading and inner blanks stay, so " word   " becomes " word" with length 5. An all-blank field
// returns 0, beeps once and is left uncut.
TEST(TrimField, CutsTrailingBlanksOnly) {
  struct {
    const char* field;
    int16_t length;
    const char* value;
  } cases[] = {
      {" word   ", 5, " word"},
      {"a b  ", 3, "a b"},
      {"1985", 4, "1985"},
      {"x", 1, "x"},
      {"    ", 0, "    "},
      {" ", 0, " "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // There are no keys in this script; the presenter is here to count beeps.
    ScriptPresenter p({});
    char buffer[16];
    std::strcpy(buffer, c.field);
    int16_t n = -1;
    RunScript(p, [&] { n = TrimField(buffer, static_cast<int16_t>(std::strlen(c.field))); });
    EXPECT_EQ(n, c.length);
    EXPECT_STREQ(buffer, c.value);
    EXPECT_EQ(p.beeps, c.length == 0 ? 1 : 0);
  }
}

TEST(InputField, EmptyOrBlankFieldIsEditedAgain) {
  // An untouched field and one holding only typed blanks must both be refused.
  for (auto first : {std::vector<KeyCode>{kEnter}, std::vector<KeyCode>{' ', ' ', kEnter}}) {
    SCOPED_TRACE(Bytes(first));
    ScriptPresenter p(first + Typed("Ли"_cp) + std::vector<KeyCode>{kEnter});
    // The buffer is passed in unfilled: InputField lays out the ten blanks and the NUL itself,
    // hence 11 bytes.
    char buffer[11];
    int16_t result = -1;
    RunScript(p, [&] {
      WorkWindow();
      result = InputField(buffer, "Введите"_cp, 10, kRow, field::kText);
    });
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(buffer, "Ли"_cp);
    // There is one wait per key, so waits[n] follows n handled keys: index 1 after the lone Enter,
    // index 3 after two blanks and Enter.
    const Wait& again = p.waits[first.size()];  // the first wait after the refused Enter
    EXPECT_EQ(again.beeps, 1);
    EXPECT_EQ(Text(again.screen, kRow + 1, 11, 7), "Введите"_cp);
    EXPECT_EQ(Text(again.screen, kRow + 2, 11, 10), std::string(10, ' '));
    EXPECT_EQ(again.screen.cells[kRow + 1][10].bg, 7);
    EXPECT_EQ(FieldCursor(again.screen), 0);
    EXPECT_EQ(p.beeps, 1);
  }
}

TEST(InputField, ValueInCallersColoursLeadingBlankKept) {
  // Two Lefts leave the cursor among the trailing blanks when Enter comes, so trimming must go by
  // the text and not by the cursor.
  ScriptPresenter p(Typed(" слово   "_cp) + std::vector<KeyCode>{kLeft, kLeft, kEnter});
  char buffer[61];
  RunScript(p, [&] {
    WorkWindow();
    EXPECT_EQ(InputField(buffer, "Имя"_cp, 60, kRow, field::kText), 0);
  });
  EXPECT_STREQ(buffer, " слово"_cp);
  const Screen& s = ConScreen();
  EXPECT_EQ(Text(s, kRow + 2, 11, 10), " слово    "_cp);
  // All 60 cells of the field are checked, not just the six of the value: the grey must be gone
  // behind the text as well.
  for (int c = 11; c <= 70; c++) {
    EXPECT_EQ(s.cells[kRow + 1][c - 1].bg, 1) << "column " << c;
    EXPECT_EQ(s.cells[kRow + 1][c - 1].fg, 14) << "column " << c;
  }
  EXPECT_EQ(s.cursor, kCursorHidden);
  EXPECT_EQ(p.beeps, 0);
}

TEST(InputField, EscReturnsAtOnceUntrimmed) {
  ScriptPresenter p({'1', '2', kEsc});
  char buffer[11];
  RunScript(p, [&] {
    WorkWindow();
    EXPECT_EQ(InputField(buffer, "Дата"_cp, 10, kRow, field::kDate), 1);
  });
  // Two digits and eight blanks: Esc skips the trimming that Enter brings.
  EXPECT_STREQ(buffer, "12        ");
  EXPECT_EQ(ConScreen().cells[kRow + 1][10].bg, 7) << "the bar is not redrawn";
}
