#include "admin/register.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "admin/program.h"
#include "console/cp866.h"
#include "console/keys.h"
#include "console/screen.h"
#include "tests/harness.h"

namespace {

using Values = SubjectValues;  // CP866, in the order asked

// name, profession, year, sex, date
const Values& kSample = SampleValues();

// The five values, each typed and ended with Enter.
std::vector<KeyCode> Form(const Values& v) {
  std::vector<KeyCode> keys;
  for (const std::string& s : v) keys = keys + Entered(s);
  return keys;
}

// As the title screen leaves it: the work window, cleared, yellow on blue.
void AfterTitle() {
  ConSetCursor(kCursorHidden);
  ConSetBackground(1);
  ConSetForeground(14);
  ConClear(0);
  ConSetWindow(2, 3, 24, 78);
}

int16_t Register(ScriptPresenter& p, SubjectRecord& r) {
  int16_t result = 0;
  RunScript(p, [&] {
    AfterTitle();
    result = RegisterSubject(r);
  });
  return result;
}

bool Blank(const Screen& s, int row, int from, int to) {
  return Text(s, row, from, to - from + 1) == std::string(to - from + 1, ' ');
}

// Screen rows of prompt k (0-4); its field is on the row below.
int PromptRow(int k) { return 3 + 3 * k; }

const char* const kPrompts[5] = {
    "Введите Фамилию, Имя, Отчество"_cp, "Введите профессию (род занятий)"_cp, "Введите год рождения"_cp,
    "Введите пол (М/Ж)"_cp, "Введите дату тестирования (число/месяц/год)"_cp};
const int kLengths[5] = {60, 50, 4, 1, 10};

// Checks the empty form as it stands while field 1 awaits its first key.
void ExpectFreshForm(const Screen& s) {
  EXPECT_EQ(Text(s, 23, 4, 36), "Для продолжения работы нажмите ENTER"_cp) << RowUtf8(s, 23);
  EXPECT_EQ(Text(s, 24, 4, 35), "Для выхода из программы нажмите ESC"_cp) << RowUtf8(s, 24);
  EXPECT_EQ(Text(s, 3, 11, 30), kPrompts[0]) << RowUtf8(s, 3);
  EXPECT_TRUE(Blank(s, 4, 11, 70)) << RowUtf8(s, 4);
  EXPECT_EQ(s.cells[3][10].bg, 7);
  EXPECT_EQ(s.cells[3][69].bg, 7);
  EXPECT_EQ(s.cells[3][70].bg, 1);
  for (int row = 5; row <= 22; row++) EXPECT_TRUE(Blank(s, row, 3, 78)) << RowUtf8(s, row);
  EXPECT_EQ(s.top + s.row - 1, 4);
  EXPECT_EQ(s.left + s.col - 1, 11);
}

}  // namespace

TEST(RegisterSubject, FiveFieldsThenConfirmation) {
  ScriptPresenter p(Form(kSample) + std::vector<KeyCode>{key::kEnter});
  SubjectRecord r{};
  EXPECT_EQ(Register(p, r), 1);
  EXPECT_STREQ(r.subjectName, kSample[0].c_str());
  EXPECT_STREQ(r.profession, kSample[1].c_str());
  EXPECT_STREQ(r.birthYear, "1961");
  EXPECT_STREQ(r.sex, "М"_cp);
  EXPECT_STREQ(r.testDate, "15.04.1999");

  ExpectFreshForm(p.waits[0].screen);
  // Each field's first wait: its prompt and grey bar, the fields before it
  // in the normal colours, nothing below.
  size_t wait = 0;
  for (int k = 0; k < 5; k++) {
    const Screen& s = p.waits[wait].screen;
    SCOPED_TRACE("field " + std::to_string(k + 1));
    int row = PromptRow(k);
    EXPECT_EQ(Text(s, row, 11, std::strlen(kPrompts[k])), kPrompts[k]) << RowUtf8(s, row);
    EXPECT_EQ(s.cells[row][10].bg, 7);
    EXPECT_EQ(s.cells[row][10 + kLengths[k] - 1].bg, 7);
    EXPECT_EQ(s.cells[row][10 + kLengths[k]].bg, 1);
    EXPECT_EQ(s.cursor, kCursorUnderline);
    for (int j = 0; j < k; j++) {
      EXPECT_EQ(Text(s, PromptRow(j) + 1, 11, kSample[j].size()), kSample[j]);
      EXPECT_EQ(s.cells[PromptRow(j)][10].bg, 1);
    }
    EXPECT_TRUE(Blank(s, row + 2, 3, 78)) << RowUtf8(s, row + 2);
    wait += kSample[k].size() + 1;
  }

  const Screen& c = p.waits.back().screen;  // the confirmation
  EXPECT_EQ(Utf8(Text(c, 4, 4, 26)), "Испытуемый: Пробная Запись") << RowUtf8(c, 4);
  EXPECT_EQ(Utf8(Text(c, 6, 4, 41)), "Профессия (род занятий): инженер-технолог") << RowUtf8(c, 6);
  EXPECT_EQ(Utf8(Text(c, 8, 4, 18)), "Год рождения: 1961");
  EXPECT_EQ(Utf8(Text(c, 10, 4, 12)), "Пол: Мужской");
  EXPECT_EQ(Utf8(Text(c, 12, 4, 29)), "Дата тестирования: 15.04.1999");
  EXPECT_EQ(Utf8(Text(c, 16, 35, 11)), "ПРАВИЛЬНО ?");
  EXPECT_EQ(c.cursor, kCursorHidden);
  for (int row : {3, 5, 13, 23, 24}) EXPECT_TRUE(Blank(c, row, 3, 78)) << RowUtf8(c, row);

  const Screen& s = ConScreen();
  EXPECT_EQ(s.top, 2);
  EXPECT_EQ(s.left, 3);
  EXPECT_EQ(s.bottom, 24);
  EXPECT_EQ(s.right, 78);
  for (int row = 2; row <= 24; row++) EXPECT_TRUE(Blank(s, row, 3, 78)) << RowUtf8(s, row);
  EXPECT_EQ(s.fg, 14);
  EXPECT_EQ(s.bg, 1);
}

// A no, however given, shows the whole form again empty; the values typed
// next are the ones kept.
TEST(RegisterSubject, NoStartsAgainEmpty) {
  const Values second = {"Вторая"_cp, "врач"_cp, "7", "ж"_cp, "1/2"};
  const std::vector<std::vector<KeyCode>> refusals = {
      {key::kTab, key::kEnter}, {key::kEsc}, {173 /* н */}};
  for (const auto& no : refusals) {
    SCOPED_TRACE("refusal starting with key " + std::to_string(no[0]));
    std::vector<KeyCode> keys = Form(kSample) + no;
    size_t again = keys.size();
    ScriptPresenter p(keys + Form(second) + std::vector<KeyCode>{key::kEnter});
    SubjectRecord r{};
    EXPECT_EQ(Register(p, r), 1);
    ExpectFreshForm(p.waits[again].screen);
    EXPECT_STREQ(r.subjectName, "Вторая"_cp);
    EXPECT_STREQ(r.profession, "врач"_cp);
    EXPECT_STREQ(r.birthYear, "7");
    EXPECT_STREQ(r.sex, "ж"_cp);
    EXPECT_STREQ(r.testDate, "1/2");
    EXPECT_EQ(Utf8(Text(p.waits.back().screen, 10, 4, 12)), "Пол: Женский");
  }
}

TEST(RegisterSubject, EscInAnyFieldLeaves) {
  for (int k = 0; k < 5; k++) {
    SCOPED_TRACE("Esc in field " + std::to_string(k + 1));
    std::vector<KeyCode> keys = Form(kSample);
    size_t upto = 0;
    for (int j = 0; j < k; j++) upto += kSample[j].size() + 1;
    keys.resize(upto);
    keys.push_back('1');  // something typed: Esc leaves all the same
    keys.push_back(key::kEsc);
    ScriptPresenter p(keys);
    SubjectRecord r{};
    std::strcpy(r.testDate, "untouched");
    EXPECT_EQ(Register(p, r), -1);
    EXPECT_EQ(p.next, keys.size());
    if (k < 4) {
      EXPECT_STREQ(r.testDate, "untouched");
      EXPECT_TRUE(Blank(ConScreen(), PromptRow(k + 1), 3, 78)) << "the next prompt is not shown";
    }
  }
}

// Through the main loop: Esc in the last field ends the program and no
// protocol file appears.
TEST(RegisterSubject, EscInLastFieldEndsProgramWritingNothing) {
  TempDir dir;
  std::vector<KeyCode> keys = {key::kEnter};  // the title screen
  keys = keys + Form(kSample);
  keys.resize(keys.size() - kSample[4].size() - 1);
  keys = keys + Typed("15.04");
  keys.push_back(key::kEsc);
  ScriptPresenter p(keys);
  RunScript(p, [] { RunProgram(); });
  EXPECT_EQ(p.next, keys.size());
  EXPECT_FALSE(dir.Exists("protokol.txt"));
  const Screen& s = ConScreen();
  EXPECT_EQ(s.fg, 7);
  EXPECT_EQ(s.bg, 0);
  for (int row = 1; row <= 25; row++) EXPECT_TRUE(Blank(s, row, 1, 80)) << RowUtf8(s, row);
}

// Values go into the record and onto the confirmation screen as typed:
// leading blanks stay, a full-length name fills its row, a lone digit and
// a date of stops alone are accepted.
TEST(RegisterSubject, ValuesKeptAsTyped) {
  std::string name = "  Иванова-Петрова Анна"_cp;
  while (name.size() < 60) name += "я"_cp;
  std::string profession = " ";
  while (profession.size() < 50) profession += "Ж"_cp;
  struct Case {
    Values typed;
    Values stored;
    const char* sexWord;
    int beeps;
  } cases[] = {
      {{name + "Б"_cp, profession + "x", "0", "M"_cp "ж"_cp, "..."}, {name, profession, "0", "ж"_cp, "..."},
       "Женский", 2},
      {{"  Пётр"_cp, "   слесарь  "_cp, "0042", "м"_cp, "//"}, {"  Птр"_cp, "   слесарь"_cp, "0042", "м"_cp, "//"},
       "Мужской", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.stored[0]));
    ScriptPresenter p(Form(c.typed) + std::vector<KeyCode>{key::kEnter});
    SubjectRecord r{};
    EXPECT_EQ(Register(p, r), 1);
    EXPECT_EQ(p.beeps, c.beeps);
    EXPECT_EQ(std::string(r.subjectName), c.stored[0]);
    EXPECT_EQ(std::string(r.profession), c.stored[1]);
    EXPECT_EQ(std::string(r.birthYear), c.stored[2]);
    EXPECT_EQ(std::string(r.sex), c.stored[3]);
    EXPECT_EQ(std::string(r.testDate), c.stored[4]);
    const Screen& s = p.waits.back().screen;
    std::string row4 = "Испытуемый: "_cp + c.stored[0];
    std::string row6 = "Профессия (род занятий): "_cp + c.stored[1];
    EXPECT_EQ(Text(s, 4, 4, row4.size()), row4) << RowUtf8(s, 4);
    EXPECT_TRUE(Blank(s, 4, 4 + row4.size(), 78)) << RowUtf8(s, 4);
    EXPECT_EQ(Text(s, 6, 4, row6.size()), row6) << RowUtf8(s, 6);
    EXPECT_TRUE(Blank(s, 7, 3, 78)) << RowUtf8(s, 7);
    EXPECT_EQ(Utf8(Text(s, 10, 4, 12)), std::string("Пол: ") + c.sexWord);
  }
}
