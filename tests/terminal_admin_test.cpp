// The program on a real terminal: tmux runs the built binary in an 80x25
// pane, keys go in as a person (or a paste) would send them, and the pane's
// text is polled until the expected screen shows. Every wait is bounded.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness.h"

namespace {

// Runs argv with a UTF-8 locale; returns its standard output.
std::string Run(const std::vector<std::string>& argv, int* status = nullptr) {
  int out[2];
  if (pipe(out) != 0) return "";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, n);
  close(out[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  if (status) *status = st;
  return text;
}

class Tmux {
 public:
  // Starts the program in dir on a tmux server of its own.
  explicit Tmux(const std::string& dir) {
    static int serial = 0;
    socket = "ai-reg-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    std::string command = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 ASAN_OPTIONS=detect_leaks=0 " +
                          Quote(AI_BINARY) + "; echo \"[exit $?]\"; sleep 600";
    int status = 0;
    Run({"tmux", "-L", socket, "-f", "/dev/null", "new-session", "-d", "-s", "t", "-x", "80", "-y", "25",
         "-c", dir, command},
        &status);
    started = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  ~Tmux() { Run({"tmux", "-L", socket, "kill-server"}); }

  void Keys(const std::vector<std::string>& names) {
    std::vector<std::string> argv = {"tmux", "-L", socket, "send-keys", "-t", "t"};
    argv.insert(argv.end(), names.begin(), names.end());
    Run(argv);
  }
  // Sends the text as one burst, as a paste or a fast typist would.
  void Literal(const std::string& utf8) { Run({"tmux", "-L", socket, "send-keys", "-t", "t", "-l", utf8}); }

  // The pane, one string per row, trailing blanks cut.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    std::istringstream in(Run({"tmux", "-L", socket, "capture-pane", "-p", "-t", "t"}));
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      rows.push_back(line);
    }
    rows.resize(25);
    return rows;
  }
  // "x y visible" of the pane's cursor, counted from 0.
  std::string Cursor() {
    std::string s = Run({"tmux", "-L", socket, "display-message", "-p", "-t", "t",
                         "#{cursor_x} #{cursor_y} #{cursor_flag}"});
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  std::string Pane() {
    std::string all;
    for (const std::string& r : Rows()) all += r + "\n";
    return all;
  }

  // Polls until pred holds for the pane's rows; false after the time limit.
  template <typename Pred>
  bool WaitFor(Pred pred, int ms = 10000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      if (pred(Rows())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < until);
    return false;
  }
  bool WaitForText(const std::string& text, int ms = 10000) {
    return WaitFor([&](const std::vector<std::string>& rows) {
      for (const std::string& r : rows)
        if (r.find(text) != std::string::npos) return true;
      return false;
    }, ms);
  }

  std::string socket;
  bool started = false;
};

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
    ASSERT_TRUE(t.started);
    ASSERT_TRUE(t.WaitForText("МОСКВА, 1999")) << t.Pane();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitForText("Введите Фамилию, Имя, Отчество")) << t.Pane();
  }
  TempDir dir;
  Tmux t{dir.path};
};

TEST_F(TerminalForm, WholeAdministrationTyped) {

  t.Literal("Пробная Запиьс");
  ASSERT_TRUE(t.WaitForText("Пробная Запиьс")) << t.Pane();
  t.Keys({"BSpace", "BSpace"});
  ASSERT_TRUE(t.WaitFor([](const auto& rows) { return Inside(rows[3]) == "       Пробная Запи"; })) << t.Pane();
  EXPECT_TRUE(t.WaitFor([&](const auto&) { return t.Cursor() == "22 3 1"; }, 2000))
      << "the cursor behind \"Пробная Запи\": " << t.Cursor();
  t.Literal("сь");
  ASSERT_TRUE(t.WaitForText("Пробная Запись")) << t.Pane();
  t.Keys({"Enter"});

  const char* const asked[4][2] = {{"Введите профессию (род занятий)", "инженер-технолог"},
                                   {"Введите год рождения", "1961"},
                                   {"Введите пол (М/Ж)", "М"},
                                   {"Введите дату тестирования (число/месяц/год)", "15.04.1999"}};
  for (const auto& field : asked) {
    ASSERT_TRUE(t.WaitForText(field[0])) << t.Pane();
    t.Literal(field[1]);
    ASSERT_TRUE(t.WaitForText(std::string("      ") + field[1])) << t.Pane();
    t.Keys({"Enter"});
  }

  ASSERT_TRUE(t.WaitForText("ПРАВИЛЬНО ?")) << t.Pane();
  std::vector<std::string> rows = t.Rows();
  EXPECT_EQ(Inside(rows[3]), "Испытуемый: Пробная Запись");
  EXPECT_EQ(Inside(rows[5]), "Профессия (род занятий): инженер-технолог");
  EXPECT_EQ(Inside(rows[7]), "Год рождения: 1961");
  EXPECT_EQ(Inside(rows[9]), "Пол: Мужской");
  EXPECT_EQ(Inside(rows[11]), "Дата тестирования: 15.04.1999");
  t.Keys({"Enter"});

  ASSERT_TRUE(t.WaitForText("ИНСТРУКЦИЯ ТЕСТИРУЮЩЕМУСЯ")) << t.Pane();
  t.Keys({"Escape"});
  for (int n = 1; n <= 75; n++) {
    ASSERT_TRUE(t.WaitFor([n](const auto& r) { return ShowsItem(r, n); })) << "item " << n << "\n" << t.Pane();
    t.Literal(n % 2 ? "1" : "0");
    ASSERT_TRUE(t.WaitForText("ВЫ УВЕРЕНЫ ?")) << "item " << n << "\n" << t.Pane();
    t.Keys({"Enter"});
  }

  ASSERT_TRUE(t.WaitForText("Для продолжения работы нажмите ESC")) << t.Pane();
  ASSERT_TRUE(t.WaitForText("Испытуемый: Пробная Запись")) << t.Pane();
  EXPECT_EQ(dir.Read("protokol.txt"), SampleProtocol());

  // The first page of the protocol, 21 rows, then lines 9-29 after PgDn.
  std::vector<std::string> lines = FixtureLines();
  rows = t.Rows();
  for (int i = 0; i < 21; i++) EXPECT_EQ(Inside(rows[1 + i]), lines[i]) << "protocol line " << i + 1;
  t.Keys({"PgDn"});
  ASSERT_TRUE(t.WaitForText(lines[28])) << t.Pane();
  rows = t.Rows();
  for (int i = 8; i < 29; i++) EXPECT_EQ(Inside(rows[1 + i - 8]), lines[i]) << "protocol line " << i + 1;

  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitForText("МОСКВА, 1999")) << t.Pane();
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitForText("[exit 0]")) << t.Pane();
  EXPECT_EQ(dir.Read("protokol.txt"), SampleProtocol());
}

// A paste reaches the fields key by key: nothing lost, nothing doubled,
// the characters beyond a full field refused.
TEST_F(TerminalForm, PastedRunTakenKeyByKey) {

  // 60 characters, the last a blank; then more than the field holds.
  const std::string name = "  Константинопольская-Шереметьева Жанна Ярославовна abcdXYZ ";
  t.Literal(name + "лишнее");
  ASSERT_TRUE(t.WaitForText("Жанна Ярославовна abcdXYZ")) << t.Pane();
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitForText("Введите профессию")) << t.Pane();
  // 50 characters a text field takes, with a full stop and an ё among them.
  t.Literal("Экспериментатор по программированию - Ivanov-Jr.ё abЁлишнее");
  ASSERT_TRUE(t.WaitForText("Ivanov-Jr ab")) << t.Pane();
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitForText("Введите год рождения")) << t.Pane();
  t.Literal("19x61");
  ASSERT_TRUE(t.WaitForText("1961")) << t.Pane();
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitForText("Введите пол")) << t.Pane();
  t.Literal("Mж");
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitForText("Введите дату тестирования")) << t.Pane();
  t.Literal("31,/12/99.");  // the comma is no date character
  t.Keys({"Enter"});

  ASSERT_TRUE(t.WaitForText("ПРАВИЛЬНО ?")) << t.Pane();
  std::vector<std::string> rows = t.Rows();
  std::string trimmedName = name.substr(0, name.size() - 1);
  EXPECT_EQ(Inside(rows[3]), "Испытуемый: " + trimmedName);
  EXPECT_EQ(Inside(rows[5]), "Профессия (род занятий): Экспериментатор по программированию - Ivanov-Jr ab");
  EXPECT_EQ(Inside(rows[9]), "Пол: Женский");
  EXPECT_EQ(Inside(rows[11]), "Дата тестирования: 31/12/99.");

  // Esc in the dialog is a no: the form again, empty; Esc there ends the program.
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitFor([](const auto& r) {
    return Inside(r[2]) == "       Введите Фамилию, Имя, Отчество" && Inside(r[3]).empty() && Inside(r[5]).empty();
  })) << t.Pane();
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitForText("[exit 0]")) << t.Pane();
  EXPECT_FALSE(dir.Exists("protokol.txt"));
}
