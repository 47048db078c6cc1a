// The program on a real terminal: tmux runs the built binary in an 80x25
// pane, keys go in as a person (or a paste) would send them, and the pane's
// text is polled until the expected screen shows. Every wait is bounded.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "tests/tmux_pane.h"

namespace {

// The pane row from screen column 4 on, inside the frame.
std::string Inside(const std::string& row) {
  // Columns count characters, not bytes: skip three UTF-8 characters.
  size_t i = 0;
  for (int n = 0; n < 3 && i < row.size(); n++) {
    i++;
    while (i < row.size() && (static_cast<unsigned char>(row[i]) & 0xC0) == 0x80) i++;
  }
  std::string s = row.substr(i);
  const std::string bar = "║";
  if (s.size() >= bar.size() && s.compare(s.size() - bar.size(), bar.size(), bar) == 0)
    s.erase(s.size() - bar.size());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The fixture's lines as the protocol screen shows them: UTF-8, line ends
// and trailing blanks gone.
std::vector<std::string> FixtureLines() {
  std::vector<std::string> lines;
  std::istringstream in(Utf8(SampleProtocol()));
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Item n's screen: its first line begins with "n. ".
bool ShowsItem(const std::vector<std::string>& rows, int n) {
  std::string prefix = std::to_string(n) + ". ";
  std::string row = Inside(rows[2]);
  size_t start = row.find_first_not_of(' ');
  return start != std::string::npos && row.compare(start, prefix.size(), prefix) == 0;
}

}  // namespace

// The program on its own tmux server, past the title at the first field.
class TerminalForm : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.Shows("МОСКВА, 1999")) << t.Screen();
    t.Keys("Enter");
    ASSERT_TRUE(t.Shows("Введите Фамилию, Имя, Отчество")) << t.Screen();
  }
  TmuxPane t{80, 25, "LANG=C.UTF-8 LC_ALL=C.UTF-8 ASAN_OPTIONS=detect_leaks=0"};
  TempDir& dir = t.dir;
};

TEST_F(TerminalForm, WholeAdministrationTyped) {

  t.Literal("Пробная Запиьс");
  ASSERT_TRUE(t.Shows("Пробная Запиьс")) << t.Screen();
  t.Keys("BSpace BSpace");
  ASSERT_TRUE(t.WaitFor([](const auto& rows) { return Inside(rows[3]) == "       Пробная Запи"; })) << t.Screen();
  EXPECT_TRUE(t.WaitFor([&](const auto&) { return t.Cursor() == "22 3 1"; }, 2000))
      << "the cursor behind \"Пробная Запи\": " << t.Cursor();
  t.Literal("сь");
  ASSERT_TRUE(t.Shows("Пробная Запись")) << t.Screen();
  t.Keys("Enter");

  const char* const asked[4][2] = {{"Введите профессию (род занятий)", "инженер-технолог"},
                                   {"Введите год рождения", "1961"},
                                   {"Введите пол (М/Ж)", "М"},
                                   {"Введите дату тестирования (число/месяц/год)", "15.04.1999"}};
  for (const auto& field : asked) {
    ASSERT_TRUE(t.Shows(field[0])) << t.Screen();
    t.Literal(field[1]);
    ASSERT_TRUE(t.Shows(std::string("      ") + field[1])) << t.Screen();
    t.Keys("Enter");
  }

  ASSERT_TRUE(t.Shows("ПРАВИЛЬНО ?")) << t.Screen();
  std::vector<std::string> rows = t.Rows();
  EXPECT_EQ(Inside(rows[3]), "Испытуемый: Пробная Запись");
  EXPECT_EQ(Inside(rows[5]), "Профессия (род занятий): инженер-технолог");
  EXPECT_EQ(Inside(rows[7]), "Год рождения: 1961");
  EXPECT_EQ(Inside(rows[9]), "Пол: Мужской");
  EXPECT_EQ(Inside(rows[11]), "Дата тестирования: 15.04.1999");
  t.Keys("Enter");

  ASSERT_TRUE(t.Shows("ИНСТРУКЦИЯ ТЕСТИРУЮЩЕМУСЯ")) << t.Screen();
  t.Keys("Escape");
  for (int n = 1; n <= 75; n++) {
    ASSERT_TRUE(t.WaitFor([n](const auto& r) { return ShowsItem(r, n); })) << "item " << n << "\n" << t.Screen();
    t.Literal(n % 2 ? "1" : "0");
    ASSERT_TRUE(t.Shows("ВЫ УВЕРЕНЫ ?")) << "item " << n << "\n" << t.Screen();
    t.Keys("Enter");
  }

  ASSERT_TRUE(t.Shows("Для продолжения работы нажмите ESC")) << t.Screen();
  ASSERT_TRUE(t.Shows("Испытуемый: Пробная Запись")) << t.Screen();
  EXPECT_EQ(dir.Read("protokol.txt"), SampleProtocol());

  // The first page of the protocol, 21 rows, then lines 9-29 after PgDn.
  std::vector<std::string> lines = FixtureLines();
  rows = t.Rows();
  for (int i = 0; i < 21; i++) EXPECT_EQ(Inside(rows[1 + i]), lines[i]) << "protocol line " << i + 1;
  t.Keys("PgDn");
  ASSERT_TRUE(t.Shows(lines[28])) << t.Screen();
  rows = t.Rows();
  for (int i = 8; i < 29; i++) EXPECT_EQ(Inside(rows[1 + i - 8]), lines[i]) << "protocol line " << i + 1;

  t.Keys("Escape");
  ASSERT_TRUE(t.Shows("МОСКВА, 1999")) << t.Screen();
  t.Keys("Escape");
  ASSERT_TRUE(t.Ended() && t.Status() == 0) << t.Screen();
  EXPECT_EQ(dir.Read("protokol.txt"), SampleProtocol());
}

// A paste reaches the fields key by key: nothing lost, nothing doubled,
// the characters beyond a full field refused.
TEST_F(TerminalForm, PastedRunTakenKeyByKey) {

  // 60 characters, the last a blank; then more than the field holds.
  const std::string name = "  Константинопольская-Шереметьева Жанна Ярославовна abcdXYZ ";
  t.Literal(name + "лишнее");
  ASSERT_TRUE(t.Shows("Жанна Ярославовна abcdXYZ")) << t.Screen();
  t.Keys("Enter");
  ASSERT_TRUE(t.Shows("Введите профессию")) << t.Screen();
  // 50 characters a text field takes, with a full stop and an ё among them.
  t.Literal("Экспериментатор по программированию - Ivanov-Jr.ё abЁлишнее");
  ASSERT_TRUE(t.Shows("Ivanov-Jr ab")) << t.Screen();
  t.Keys("Enter");
  ASSERT_TRUE(t.Shows("Введите год рождения")) << t.Screen();
  t.Literal("19x61");
  ASSERT_TRUE(t.Shows("1961")) << t.Screen();
  t.Keys("Enter");
  ASSERT_TRUE(t.Shows("Введите пол")) << t.Screen();
  t.Literal("Mж");
  t.Keys("Enter");
  ASSERT_TRUE(t.Shows("Введите дату тестирования")) << t.Screen();
  t.Literal("31,/12/99.");  // the comma is no date character
  t.Keys("Enter");

  ASSERT_TRUE(t.Shows("ПРАВИЛЬНО ?")) << t.Screen();
  std::vector<std::string> rows = t.Rows();
  std::string trimmedName = name.substr(0, name.size() - 1);
  EXPECT_EQ(Inside(rows[3]), "Испытуемый: " + trimmedName);
  EXPECT_EQ(Inside(rows[5]), "Профессия (род занятий): Экспериментатор по программированию - Ivanov-Jr ab");
  EXPECT_EQ(Inside(rows[9]), "Пол: Женский");
  EXPECT_EQ(Inside(rows[11]), "Дата тестирования: 31/12/99.");

  // Esc in the dialog is a no: the form again, empty; Esc there ends the program.
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor([](const auto& r) {
    return Inside(r[2]) == "       Введите Фамилию, Имя, Отчество" && Inside(r[3]).empty() && Inside(r[5]).empty();
  })) << t.Screen();
  t.Keys("Escape");
  ASSERT_TRUE(t.Ended() && t.Status() == 0) << t.Screen();
  EXPECT_FALSE(dir.Exists("protokol.txt"));
}

// A whole administration typed ahead in a few pieces: every key acts as it
// would alone, a refusal in the dialog bringing the item back for the next
// key, and the protocol comes out as answered one by one.
TEST_F(TerminalForm, AdministrationTypedAhead) {
  t.Literal("Пробная Запись\rинженер-технолог\r1961\rМ\r15.04.1999\r\r");
  ASSERT_TRUE(t.Shows("ИНСТРУКЦИЯ ТЕСТИРУЮЩЕМУСЯ")) << t.Screen();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor([](const auto& r) { return ShowsItem(r, 1); })) << t.Screen();
  std::string answers = "0\t\r";  // answered, then refused: item 1 again
  for (int n = 1; n <= 75; n++) answers += n % 2 ? "1\r" : "0\r";
  t.Literal(answers);
  ASSERT_TRUE(t.Shows("Для продолжения работы нажмите ESC")) << t.Screen();
  EXPECT_TRUE(t.Shows("Испытуемый: Пробная Запись")) << t.Screen();
  EXPECT_EQ(dir.Read("protokol.txt"), SampleProtocol());
  t.Keys("Escape");
  ASSERT_TRUE(t.Shows("МОСКВА, 1999")) << t.Screen();
}
