// The Windows programs under wine against the native ones. The program:
// both run side by side in tmux panes, get the same keys, and must show
// the same screens (text, colours, cursor) at every step and write the same
// protokol.txt. wine's console turns the console buffer into escape
// sequences for its pane and the pane's keys into key events, so the pane
// shows what a console window would. The exporter: the same bytes in every
// output.
//
// Built natively (it drives tmux and a shell) and run by the Windows
// build's tests, which name the Windows programs, the native exporter and
// the wine prefix in the environment.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/cp866.h"
#include "tests/harness.h"
#include "tests/tmux_pane.h"

namespace {

const char* Env(const char* name) {
  const char* v = getenv(name);
  return v && *v ? v : nullptr;
}

// The screen's rows without the frame, run together: a path the screen
// wraps (where depends on the user's name in it) is then found whole.
std::string Unwrapped(const std::string& screen) {
  const std::string side = "║";
  std::string out;
  for (std::string row : Split(screen, "\n")) {
    if (row.rfind(side, 0) == 0) row.erase(0, side.size());
    if (row.size() >= side.size() && row.compare(row.size() - side.size(), side.size(), side) == 0)
      row.erase(row.size() - side.size());
    size_t first = row.find_first_not_of(' '), last = row.find_last_not_of(' ');
    if (first != std::string::npos) out += row.substr(first, last - first + 1);
  }
  return out;
}

// wine in the test's prefix and its locale, as shell words.
std::string Wine() {
  return "env WINEPREFIX=" + Quote(Env("WINEPREFIX") ? Env("WINEPREFIX") : "") +
         " LC_ALL=" + Quote(Env("AI_WINE_LOCALE") ? Env("AI_WINE_LOCALE") : "") + " WINEDEBUG=-all wine";
}

const char* const kNative = "LANG=C.UTF-8 LC_ALL=C.UTF-8 ASAN_OPTIONS=detect_leaks=0";

// The Windows program under wine and the native one, each in a pane and a
// folder of its own.
class Panes {
 public:
  explicit Panes(int cols = 80, int rows = 25)
      : wine(cols, rows, "", false, "", Wine() + " " + Quote(Env("AI_WINDOWS_PROGRAM"))), native(cols, rows, kNative) {}

  void Keys(const std::string& names) {
    wine.Keys(names);
    native.Keys(names);
  }
  void Literal(const std::string& utf8) {
    wine.Literal(utf8);
    native.Literal(utf8);
  }

  // Waits until the Windows pane shows text and both show the same screen:
  // every cell as it shows (colours), and the cursor's position while it
  // is shown (a hidden one may stand anywhere).
  bool Same(const std::string& text, int ms = 15000) {
    return wine.Until([&] {
      return Shown(wine) == Shown(native) && wine.Screen().find(text) != std::string::npos;
    }, ms);
  }
  std::string Both() {
    std::string first;
    std::vector<std::string> w = Shown(wine), n = Shown(native);
    for (size_t r = 0; r < w.size() && r < n.size() && first.empty(); r++)
      if (w[r] != n[r]) first = "first row that differs, " + std::to_string(r) + ":\nunder wine: " + w[r] + "\nnative:     " + n[r] + "\n";
    return "under wine:\n" + wine.Screen() + wine.Cursor() + "\nnative:\n" + native.Screen() + native.Cursor() + "\n" +
           first;
  }

  // A pane's cells, and its cursor while it is shown.
  static std::vector<std::string> Shown(TmuxPane& pane) {
    std::vector<std::string> shown = pane.Cells();
    shown.push_back(pane.Format("#{?cursor_flag,cursor at #{cursor_x} #{cursor_y},cursor hidden}"));
    return shown;
  }

  TmuxPane wine, native;
};

TEST(WineConsole, WholeAdministrationAsNative) {
  ASSERT_TRUE(Env("AI_WINDOWS_PROGRAM")) << "AI_WINDOWS_PROGRAM names the Windows program";
  Panes p;

  // The keys (tmux key names, or text with "-l"), then the text the screen
  // must show once it has settled.
  struct Step {
    std::string keys;
    std::string shows;
  };
  std::vector<Step> steps = {
      {"", "МОСКВА, 1999"},
      {"F1", "МОСКВА, 1999"},
      {"Enter", "Введите Фамилию, Имя, Отчество"},
      {"-l Пробная Запиьс", "Пробная Запиьс"},
      {"BSpace BSpace", "Пробная Запи"},
      {"-H 1b 5b 48", "Пробная Запи"},  // Home as bytes: tmux's own Home reaches wine as no key
      {"-H 1b 5b 46", "Пробная Запи"},  // End
      {"Left", "Пробная Запи"},
      {"DC", "Пробная Зап"},
      {"Right", "Пробная Зап"},
      {"-l ись", "Пробная Запись"},
      {"Enter", "Введите профессию"},
      {"-l инженер-технолог", "инженер-технолог"},
      {"Enter", "Введите год рождения"},
      {"-l 1961", "1961"},
      {"Enter", "Введите пол"},
      {"-l М", "Введите пол"},
      {"Enter", "Введите дату тестирования"},
      {"-l 15.04.1999", "15.04.1999"},
      {"Enter", "ПРАВИЛЬНО ?"},
      {"Tab", "ПРАВИЛЬНО ?"},
      {"BTab", "ПРАВИЛЬНО ?"},
      {"Enter", "ИНСТРУКЦИЯ ТЕСТИРУЮЩЕМУСЯ"},
      {"PageDown", "ИНСТРУКЦИЯ"},
      {"Escape", "1. "},
      // A refusal in the dialog asks the statement again.
      {"-l 1", "ВЫ УВЕРЕНЫ ?"},
      {"Right", "ВЫ УВЕРЕНЫ ?"},
      {"Escape", "1. "},
  };
  for (int n = 1; n <= 75; n++) {
    steps.push_back({n % 2 ? "-l 1" : "-l 0", "ВЫ УВЕРЕНЫ ?"});
    steps.push_back({"Enter", n < 75 ? std::to_string(n + 1) + ". " : "Для продолжения работы нажмите ESC"});
  }
  for (const char* k : {"Down", "PageDown", "Up", "PageUp"}) steps.push_back({k, "нажмите ESC"});
  steps.push_back({"Escape", "МОСКВА, 1999"});

  for (size_t i = 0; i < steps.size(); i++) {
    const std::string& keys = steps[i].keys;
    if (keys.rfind("-l ", 0) == 0) p.Literal(keys.substr(3));
    else if (!keys.empty()) p.Keys(keys);
    ASSERT_TRUE(p.Same(steps[i].shows)) << "step " << i << " (" << keys << "), waiting for \"" << steps[i].shows
                                        << "\"\n" << p.Both();
  }
  p.Keys("Escape");
  // Both end with status 0. What the pane shows after that is the
  // terminal's again; wine leaves its cursor where its console last had one.
  ASSERT_TRUE(p.wine.Ended() && p.native.Ended()) << p.Both();
  EXPECT_EQ(p.wine.Status(), 0);
  EXPECT_EQ(p.native.Status(), 0);
  EXPECT_EQ(p.wine.File("protokol.txt"), SampleProtocol()) << "the Windows program's protocol";
  EXPECT_EQ(p.native.File("protokol.txt"), SampleProtocol()) << "the native program's protocol";
}

// A console smaller than the screen: the same message as on a terminal,
// broken alike where it is narrower than the message, and keys typed
// meanwhile are dropped (wine's console keeps the size it started with, so
// the resize that would go on cannot be shown here).
TEST(WineConsole, SmallConsoleShowsTheNeededSize) {
  ASSERT_TRUE(Env("AI_WINDOWS_PROGRAM")) << "AI_WINDOWS_PROGRAM names the Windows program";
  struct Size {
    int cols, rows;
    const char* shows;
  };
  for (const Size& size : {Size{70, 20, "Нужен терминал не меньше 80×25, сейчас 70×20"},
                           Size{30, 10, "сейчас 30×10"}, Size{12, 6, "12×6"}}) {
    Panes p(size.cols, size.rows);
    ASSERT_TRUE(p.Same(size.shows)) << size.cols << "x" << size.rows << "\n" << p.Both();
    p.Keys("Enter");
    ASSERT_TRUE(p.Same(size.shows)) << size.cols << "x" << size.rows << "\n" << p.Both();
  }
}

// Ctrl+C ends at once, with the console given back; the exit status is
// the one Windows gives a process ended by Ctrl+C (STATUS_CONTROL_C_EXIT,
// of which a POSIX shell sees the low byte), as 130 is on a terminal.
// Protocols written before stay as they are.
TEST(WineConsole, CtrlCEndsAtOnce) {
  ASSERT_TRUE(Env("AI_WINDOWS_PROGRAM")) << "AI_WINDOWS_PROGRAM names the Windows program";
  Panes p;
  WriteFile(p.wine.dir.path + "/protokol.txt", SampleProtocol());
  ASSERT_TRUE(p.Same("МОСКВА, 1999")) << p.Both();
  p.Keys("Enter");
  ASSERT_TRUE(p.Same("Введите Фамилию, Имя, Отчество")) << p.Both();
  p.Literal("Иванов");
  ASSERT_TRUE(p.Same("Иванов")) << p.Both();
  p.Keys("C-c");
  ASSERT_TRUE(p.wine.Ended() && p.native.Ended()) << p.Both();
  EXPECT_EQ(p.wine.Status(), 0x3A);
  EXPECT_EQ(p.native.Status(), 130);
  EXPECT_EQ(p.wine.Screen().find("Введите"), std::string::npos) << "the program's screen stayed:\n" << p.Both();
  EXPECT_EQ(p.wine.File("protokol.txt"), SampleProtocol());
}

// A closing console window (CTRL_CLOSE_EVENT): the program ends as soon as
// it has given the console back, not when the system would end it, with
// the status of a process ended by a control event.
TEST(WineConsole, ClosingTheWindowEndsOnceTheConsoleIsGivenBack) {
  const char* program = Env("AI_WINDOWS_PROGRAM");
  const char* closer = Env("AI_WINDOWS_CLOSER");
  ASSERT_TRUE(program && closer) << "AI_WINDOWS_PROGRAM and AI_WINDOWS_CLOSER name the Windows programs";
  TmuxPane wine(80, 25, "", false, "", Wine() + " " + Quote(program));
  ASSERT_TRUE(wine.Shows("МОСКВА, 1999")) << wine.Screen();
  int status = -1;
  Shell(Wine() + " " + Quote(closer) + " aggression-inventory.exe", &status);
  ASSERT_EQ(status, 0) << "no event delivered";
  auto closed = std::chrono::steady_clock::now();
  ASSERT_TRUE(wine.Ended());
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed);
  EXPECT_LT(took.count(), 2000) << "ms from the close to the end";
  EXPECT_EQ(wine.Status(), 0x3A);
  EXPECT_EQ(wine.Screen().find("МОСКВА"), std::string::npos) << "the program's screen stayed:\n" << wine.Screen();
}

// The last answer given while the other program holds protokol.txt: the
// append waits, and the screen says so.
void LastAnswerWhileTheFileIsHeld(TmuxPane& wine, const char* other) {
  ASSERT_NO_FATAL_FAILURE(AnswerAllButTheLastEnter(wine));
  Shell("cd " + Quote(wine.dir.path) + " && { " + Wine() + " " + Quote(other) + " --hold 5000 >/dev/null 2>&1 & }");
  ASSERT_TRUE(wine.Until([&] { return wine.dir.Exists("held"); })) << "the file was not taken";
  wine.Keys("Enter");
  ASSERT_TRUE(wine.Shows("ОЖИДАНИЕ protokol.txt")) << wine.Screen();
}

// Another program holds protokol.txt without letting others write: the
// program says it waits, then shows the protocol as not saved, and F2
// saves it once the file is free. Keys typed during the wait are dropped;
// an Esc among them would otherwise leave that screen before anybody saw it.
TEST(WineConsole, KeysTypedWhileTheFileIsHeldAreDropped) {
  const char* program = Env("AI_WINDOWS_PROGRAM");
  const char* other = Env("AI_WINDOWS_OTHER");
  ASSERT_TRUE(program && other) << "AI_WINDOWS_PROGRAM and AI_WINDOWS_OTHER name the Windows programs";
  TmuxPane wine(80, 25, "", false, "", Wine() + " " + Quote(program));
  ASSERT_NO_FATAL_FAILURE(LastAnswerWhileTheFileIsHeld(wine, other));
  wine.Keys("Escape");
  wine.Keys("Enter");
  ASSERT_TRUE(wine.Shows("ПРОТОКОЛ НЕ ЗАПИСАН")) << wine.Screen();
  usleep(500000);
  EXPECT_NE(wine.Screen().find("ПРОТОКОЛ НЕ ЗАПИСАН"), std::string::npos) << "the protocol screen was left:\n"
                                                                           << wine.Screen();
  EXPECT_NE(wine.Screen().find("Иванов"), std::string::npos) << wine.Screen();
  EXPECT_NE(wine.Screen().find("protokol.txt: файл занят. F2"), std::string::npos) << wine.Screen();
  EXPECT_NE(Unwrapped(wine.Screen()).find("\\AppData\\Local\\aggression-inventory\\unsaved-protokol.txt"),
            std::string::npos)
      << "the recovery copy is not named:\n" << wine.Screen();
  // Esc asks first, and No keeps the screen.
  wine.Keys("Escape");
  ASSERT_TRUE(wine.Shows("ВЫЙТИ БЕЗ ЗАПИСИ ?")) << wine.Screen();
  wine.Keys("Enter");
  // F2 again until the other program has let the file go: then it is saved.
  ASSERT_TRUE(wine.Until([&] {
    wine.Keys("F2");
    return wine.Shows("Для продолжения работы нажмите ESC", 1000);
  }, 20000)) << wine.Screen();
  EXPECT_EQ(wine.File("protokol.txt").size(), 1330u);
  wine.Keys("Escape");
  ASSERT_TRUE(wine.Shows("МОСКВА, 1999")) << wine.Screen();
}

// The recovery copy's file in the prefix, for the user wine runs as.
std::string WineRecoveryFile() {
  std::string users = std::string(Env("WINEPREFIX") ? Env("WINEPREFIX") : "") + "/drive_c/users/";
  std::string user = Shell("id -un");
  while (!user.empty() && user.back() == '\n') user.pop_back();
  return users + user + "/AppData/Local/aggression-inventory/unsaved-protokol.txt";
}

// The console window closed, or Ctrl+C pressed, while the append waits for
// the file: the program ends, and the answers are in the recovery copy,
// made before the wait began.
TEST(WineConsole, EndedDuringTheWaitKeepsTheAnswers) {
  const char* program = Env("AI_WINDOWS_PROGRAM");
  const char* other = Env("AI_WINDOWS_OTHER");
  const char* closer = Env("AI_WINDOWS_CLOSER");
  ASSERT_TRUE(program && other && closer) << "AI_WINDOWS_PROGRAM, AI_WINDOWS_OTHER and AI_WINDOWS_CLOSER name the "
                                             "Windows programs";
  const std::string copy = WineRecoveryFile();
  for (bool close : {true, false}) {
    SCOPED_TRACE(close ? "the window closed" : "Ctrl+C");
    std::remove(copy.c_str());
    TmuxPane wine(80, 25, "", false, "", Wine() + " " + Quote(program));
    ASSERT_NO_FATAL_FAILURE(LastAnswerWhileTheFileIsHeld(wine, other));
    if (close) {
      int status = -1;
      Shell(Wine() + " " + Quote(closer) + " aggression-inventory.exe", &status);
      ASSERT_EQ(status, 0) << "no event delivered";
    } else {
      wine.Keys("C-c");
    }
    ASSERT_TRUE(wine.Ended());
    EXPECT_EQ(wine.Status(), 0x3A);
    EXPECT_EQ(wine.File("protokol.txt"), "");
    std::ifstream in(copy, std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept.size(), 1330u) << "the answers are lost: " << copy;
  }
  std::remove(copy.c_str());
}

// Without a console, one line (CR LF, as Windows writes text) and status
// 1, as on a terminal.
TEST(WineConsole, NoConsoleIsRefused) {
  const char* program = Env("AI_WINDOWS_PROGRAM");
  ASSERT_TRUE(program) << "AI_WINDOWS_PROGRAM names the Windows program";
  TempDir dir;
  int status = -1;
  std::string said = Shell(Wine() + " " + Quote(program) + " </dev/null 2>&1", &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(said, "aggression-inventory: standard input and output must be a console\r\n");
  EXPECT_FALSE(dir.Exists("protokol.txt"));
}

// The same CSV bytes, the same report, workbook and SPSS files as the
// native exporter's, for a file with a Cyrillic name too: no CR put into
// standard output, the libraries built alike (numbers, compression), and
// the scratch files gone afterwards.
TEST(WineExporter, SameOutputsAsNative) {
  const char* exporter = Env("AI_WINDOWS_EXPORTER");
  ASSERT_TRUE(exporter) << "AI_WINDOWS_EXPORTER names the Windows exporter";
  TempDir dir;
  WriteFile(dir.path + "/protokol.txt", SampleProtocol());
  // Two protocols of their own: a copy of one would count once.
  std::string second = SampleProtocol();
  second.replace(second.find("Пробная"_cp), 7, "Вторая"_cp);
  WriteFile(dir.path + "/группа 1.txt", SampleProtocol() + second);
  const std::string files = " protokol.txt 'группа 1.txt'";
  const std::string epoch = "SOURCE_DATE_EPOCH=1700000000 ";
  int nativeStatus = -1, wineStatus = -1;
  std::string want = Shell(epoch + Quote(AI_EXPORT_BINARY) +
                               " --html native.html --xlsx native.xlsx --spss native.sps --sav native.sav" + files,
                           &nativeStatus);
  std::string got = Shell(epoch + Wine() + " " + Quote(exporter) +
                              " --html wine.html --xlsx wine.xlsx --spss wine.sps --sav wine.sav" + files,
                          &wineStatus);
  ASSERT_EQ(nativeStatus, 0);
  EXPECT_EQ(wineStatus, 0);
  EXPECT_NE(want.find("\nгруппа 1.txt,2,31,"), std::string::npos) << want;
  EXPECT_EQ(got, want);
  std::string report = dir.Read("native.html");
  EXPECT_NE(report.find("группа 1.txt"), std::string::npos);
  EXPECT_EQ(dir.Read("wine.html"), report);
  std::string workbook = dir.Read("native.xlsx");
  EXPECT_EQ(workbook.compare(0, 2, "PK"), 0);
  EXPECT_TRUE(dir.Read("wine.xlsx") == workbook) << "the workbooks differ";
  std::string syntax = dir.Read("native.sps");
  EXPECT_NE(syntax.find("BEGIN DATA"), std::string::npos);
  EXPECT_EQ(dir.Read("wine.sps"), syntax);
  // With the creation time from SOURCE_DATE_EPOCH, in UTC whatever the
  // time zone.
  std::string data = dir.Read("native.sav");
  EXPECT_EQ(data.compare(0, 4, "$FL2"), 0);
  EXPECT_TRUE(dir.Read("wine.sav") == data) << "the SPSS data files differ";
  std::string left = Shell("find " + Quote(std::string(Env("WINEPREFIX")) + "/drive_c") + " -name 'aie*.tmp'");
  EXPECT_EQ(left, "");
}

// The output is one of the inputs: refused, by file identity (another
// spelling of the name, or standard output appending to it), the file
// unchanged.
TEST(WineExporter, OutputThatIsAnInputIsRefused) {
  const char* exporter = Env("AI_WINDOWS_EXPORTER");
  ASSERT_TRUE(exporter) << "AI_WINDOWS_EXPORTER names the Windows exporter";
  TempDir dir;
  WriteFile(dir.path + "/protokol.txt", SampleProtocol());
  std::string windowsName = std::string("Z:") + exporter;
  for (char& c : windowsName) c = c == '/' ? '\\' : c;
  const std::vector<std::string> commands = {
      Wine() + " " + Quote(exporter) + " --output PROTOKOL.TXT protokol.txt",
      Wine() + " " + Quote(exporter) + " --output '.\\protokol.txt' protokol.txt",
      // Redirected by a Windows shell: a standard output that wine makes
      // from a POSIX one tells nothing of its file.
      Wine() + " cmd /c " + Quote(windowsName + " protokol.txt >> protokol.txt"),
  };
  for (const std::string& command : commands) {
    int status = -1;
    std::string said = Shell(command + " 2>&1", &status);
    EXPECT_EQ(status, 2) << command << "\n" << said;
    EXPECT_NE(said.find("not writing over it"), std::string::npos) << command << "\n" << said;
    EXPECT_EQ(dir.Read("protokol.txt"), SampleProtocol()) << command;
  }
}

// One file by other names, as Windows has them (another case, a .\ before
// it), is read once: the file's index on its volume tells.
TEST(WineExporter, FileNamedAgainIsReadOnce) {
  const char* exporter = Env("AI_WINDOWS_EXPORTER");
  ASSERT_TRUE(exporter) << "AI_WINDOWS_EXPORTER names the Windows exporter";
  TempDir dir;
  WriteFile(dir.path + "/protokol.txt", SampleProtocol());
  int status = -1;
  std::string csv = Shell(Wine() + " " + Quote(exporter) + " protokol.txt PROTOKOL.TXT '.\\protokol.txt' 2>err.txt",
                          &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Split(csv, "\r\n").size(), 3u) << csv;
  std::string err = dir.Read("err.txt");
  for (const char* name : {"PROTOKOL.TXT", ".\\protokol.txt"})
    EXPECT_NE(err.find(std::string(name) + ": the same file as protokol.txt; read once"), std::string::npos) << err;
}

// A run that fails changes no output: a report refused (here a folder)
// leaves the CSV as it was. One that succeeds replaces the CSV, over the
// existing file, and leaves no temporary file beside it.
TEST(WineExporter, FailedRunKeepsTheCsv) {
  const char* exporter = Env("AI_WINDOWS_EXPORTER");
  ASSERT_TRUE(exporter) << "AI_WINDOWS_EXPORTER names the Windows exporter";
  TempDir dir;
  WriteFile(dir.path + "/protokol.txt", SampleProtocol());
  WriteFile(dir.path + "/res.csv", "precious\n");
  int status = -1;
  std::string said =
      Shell(Wine() + " " + Quote(exporter) + " --html 'C:\\windows' -o res.csv protokol.txt 2>&1", &status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(said.find("cannot write C:\\windows: it is a folder"), std::string::npos) << said;
  EXPECT_EQ(dir.Read("res.csv"), "precious\n");
  // The report's scratch file goes to %TEMP%, and its message names it.
  std::string windowsName = std::string("Z:") + exporter;
  for (char& c : windowsName) c = c == '/' ? '\\' : c;
  said = Shell(Wine() + " cmd /c " +
                   Quote("set TMP=Z:\\nonexistent& set TEMP=Z:\\nonexistent& " + windowsName +
                         " --html r.html -o res.csv protokol.txt") +
                   " 2>&1",
               &status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(said.find("cannot make a temporary file in Z:\\nonexistent: "), std::string::npos) << said;
  EXPECT_EQ(dir.Read("res.csv"), "precious\n");

  std::string want = Shell(Quote(AI_EXPORT_BINARY) + " protokol.txt");
  said = Shell(Wine() + " " + Quote(exporter) + " --html r.html -o res.csv protokol.txt 2>&1", &status);
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(dir.Read("res.csv"), want);
  EXPECT_EQ(Shell("ls -A"), "protokol.txt\nr.html\nres.csv\n");
}

// An output that another program holds (a workbook or CSV open in Excel)
// is refused before anything is written, with the reason; the file and
// the other outputs stay as they were.
TEST(WineExporter, OutputHeldByAnotherProgramIsRefused) {
  const char* exporter = Env("AI_WINDOWS_EXPORTER");
  const char* other = Env("AI_WINDOWS_OTHER");
  ASSERT_TRUE(exporter && other) << "AI_WINDOWS_EXPORTER and AI_WINDOWS_OTHER name the Windows programs";
  TempDir dir;
  WriteFile(dir.path + "/p.txt", SampleProtocol());
  WriteFile(dir.path + "/protokol.txt", "precious\n");
  int holder = std::stoi("0" + Shell("{ " + Wine() + " " + Quote(other) + " --hold 3000 >/dev/null 2>&1 & } ; echo $!"));
  for (int i = 0; i < 200 && !dir.Exists("held"); i++) usleep(100000);
  ASSERT_TRUE(dir.Exists("held")) << "the file was not taken";
  int status = -1;
  std::string said = Shell(Wine() + " " + Quote(exporter) + " --html r.html -o protokol.txt p.txt 2>&1", &status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(said.find("cannot write protokol.txt: the file is open in another program"), std::string::npos) << said;
  EXPECT_EQ(dir.Read("protokol.txt"), "precious\n");
  EXPECT_FALSE(dir.Exists("r.html"));
  for (int i = 0; i < 200 && holder > 0 && kill(holder, 0) == 0; i++) usleep(100000);
}

// Ctrl+C while the exporter waits for protocols on the console: it ends
// without an output, and its temporary files go with it.
TEST(WineExporter, CtrlCLeavesNoTemporaryFile) {
  const char* exporter = Env("AI_WINDOWS_EXPORTER");
  ASSERT_TRUE(exporter) << "AI_WINDOWS_EXPORTER names the Windows exporter";
  TmuxPane pane(80, 25, "", false, "", Wine() + " " + Quote(exporter) + " --html r.html -o r.csv -");
  const std::string temporary = "ls -A " + Quote(pane.dir.path) + " | grep -c '^aie.*\\.tmp$'";
  ASSERT_TRUE(pane.Until([&] { return Shell(temporary) == "2\n"; }, 20000)) << Shell("ls -A " + Quote(pane.dir.path));
  pane.Keys("C-c");
  ASSERT_TRUE(pane.Ended()) << pane.Screen();
  EXPECT_EQ(Shell(temporary), "0\n");
  EXPECT_FALSE(pane.dir.Exists("r.csv"));
  EXPECT_FALSE(pane.dir.Exists("r.html"));
}

// The exporter's messages on a console show a Cyrillic file name as typed,
// under the code pages a Russian or an English Windows starts with; to a
// file or a pipe they are UTF-8 bytes.
TEST(WineExporter, MessagesShowCyrillicNames) {
  const char* exporter = Env("AI_WINDOWS_EXPORTER");
  ASSERT_TRUE(exporter) << "AI_WINDOWS_EXPORTER names the Windows exporter";
  std::string windowsName = std::string("Z:") + exporter;
  for (char& c : windowsName) c = c == '/' ? '\\' : c;
  // The CSV typed out to the console is text too.
  TempDir dir;
  WriteFile(dir.path + "/группа.txt", SampleProtocol());
  std::string folder = "Z:" + dir.path;
  for (char& c : folder) c = c == '/' ? '\\' : c;
  for (const char* page : {"437", "866"}) {
    SCOPED_TRACE(page);
    TmuxPane pane(80, 25, "", false, "2>&1",
                  Wine() + " cmd /c " +
                      Quote("cd /d " + folder + " & chcp " + page + " >nul & " + windowsName + " нет.txt группа.txt"));
    EXPECT_TRUE(pane.Shows("aggression-inventory-export: нет.txt: cannot open", 20000)) << pane.Screen();
    EXPECT_TRUE(pane.Shows("группа.txt,1,1,Пробная Запись,", 20000)) << pane.Screen();
  }
  std::string said = Shell(Wine() + " " + Quote(exporter) + " нет.txt 2>&1 >/dev/null");
  EXPECT_NE(said.find("aggression-inventory-export: нет.txt: cannot open"), std::string::npos) << said;
}

}  // namespace
