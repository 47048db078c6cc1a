// The built program on a real terminal: a tmux pane on a server of the
// test's own. Every wait is bounded; the server dies with the fixture.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "tests/harness.h"

namespace {

std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* f = popen(command.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  int st = pclose(f);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class Pane {
 public:
  // Starts the program in a cols x rows pane: script runs the binary in
  // the temp dir as $BIN, noting the terminal modes before and after, its
  // pid and exit status. env goes in front of the binary.
  Pane(int cols, int rows, const std::string& env = "", bool interactive = false,
       const std::string& redirect = "") {
    static int serial = 0;
    socket = "ai-term-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    std::string script = dir.path + "/run.sh";
    std::ofstream(script) << "trap '' INT\n"
                             "cd " << Quote(dir.path) << "\n"
                             "stty -g > before\n"
                             "env " << env << " " << Quote(AI_BINARY) << " </dev/tty 2>err " << redirect << " &\n"
                             "echo $! > pid\n"
                             "wait $!\n"
                             "echo $? > rc.tmp; mv rc.tmp rc\n"
                             "stty -g > after\n"
                             "echo DONE\n"
                             "exec sleep 60\n";
    std::string command = interactive ? "env PS1='$ ' ENV= sh -i" : "sh " + Quote(script);
    Tmux("-f /dev/null new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " " +
         Quote(command));
  }
  ~Pane() { Tmux("kill-server"); }

  std::string Tmux(const std::string& args) {
    return Shell("timeout 10 tmux -L " + socket + " " + args + " 2>/dev/null");
  }
  void Keys(const std::string& keys) { Tmux("send-keys " + keys); }
  std::string Screen(bool colours = false) { return Tmux(std::string("capture-pane -p") + (colours ? " -e" : "")); }
  std::string Line(int row) {  // from 1
    std::istringstream in(Screen());
    std::string line;
    for (int i = 0; i < row && std::getline(in, line);) i++;
    return line;
  }
  std::string Format(const std::string& f) { return Tmux("display -p " + Quote(f)); }

  // Waits until the condition holds; false after 10 s.
  bool Until(const std::function<bool()>& ok) {
    for (int i = 0; i < 200; i++) {
      if (ok()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ok();
  }
  bool Shows(const std::string& text) {
    return Until([&] { return Screen().find(text) != std::string::npos; });
  }
  bool Ended() { return Until([&] { return dir.Exists("rc"); }); }
  std::string File(const std::string& name) { return dir.Read(name); }
  int Status() { return std::stoi("0" + File("rc")); }
  void Signal(const char* sig) { Shell(std::string("kill -") + sig + " " + File("pid")); }

  TempDir dir;
  std::string socket;
};

const std::string kTitle = "Методика диагностики показателей и форм агрессии";
const std::string kLeave = "Для выхода из программы нажмите ESC";

// The terminal as found: same modes, cursor shown, normal screen back.
void ExpectGivenBack(Pane& p) {
  ASSERT_TRUE(p.Shows("DONE"));
  EXPECT_FALSE(p.File("before").empty());
  EXPECT_EQ(p.File("before"), p.File("after"));
  EXPECT_EQ(p.Format("#{cursor_flag} #{alternate_on}"), "1 0\n");
}

TEST(Terminal, TitleInYellowOnBlueIgnoresKeysEscEnds) {
  Pane p(80, 25);
  ASSERT_TRUE(p.Shows(kTitle)) << p.Screen();
  std::string first = p.Screen(true);
  // Bright yellow on blue, from the frame's first corner on.
  EXPECT_EQ(first.rfind("\x1b[93m\x1b[44m╔═", 0), 0u) << first.substr(0, 40);
  EXPECT_EQ(p.Line(1), "╔" + [] { std::string s; for (int i = 0; i < 78; i++) s += "═"; return s; }() + "╗");
  EXPECT_NE(p.Line(7).find(kTitle), std::string::npos);
  EXPECT_NE(p.Line(24).find(kLeave), std::string::npos);
  EXPECT_EQ(p.Format("#{cursor_flag}"), "0\n");

  p.Keys("x 1 Up Down Tab BSpace F2 Space");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(p.dir.Exists("rc"));
  EXPECT_EQ(p.Screen(true), first);

  p.Keys("Escape");
  ASSERT_TRUE(p.Ended());
  EXPECT_EQ(p.Status(), 0);
  ExpectGivenBack(p);
  EXPECT_FALSE(p.dir.Exists("protokol.txt"));
  EXPECT_EQ(p.File("err"), "");
}

// Ctrl+C, SIGTERM, SIGHUP and a crash all end the program and give the
// terminal back; the exit status is the signal's.
TEST(Terminal, SignalsGiveTheTerminalBack) {
  struct {
    const char* how;
    int status;
  } cases[] = {{"C-c", 130}, {"TERM", 143}, {"HUP", 129}, {"SEGV", 139}, {"ABRT", 134}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.how);
    Pane p(80, 25);
    ASSERT_TRUE(p.Shows(kTitle));
    if (c.how[0] == 'C') p.Keys(c.how);
    else p.Signal(c.how);
    ASSERT_TRUE(p.Ended());
    EXPECT_EQ(p.Status(), c.status);
    ExpectGivenBack(p);
  }
}

TEST(Terminal, SmallTerminalWaitsUntilLargeEnough) {
  Pane p(70, 20);
  ASSERT_TRUE(p.Shows("Нужен терминал не меньше 80×25, сейчас 70×20")) << p.Screen();
  p.Keys("Escape");  // nobody can see what it would act on: dropped
  p.Tmux("resize-window -x 75 -y 30");
  ASSERT_TRUE(p.Shows("сейчас 75×30")) << p.Screen();
  p.Tmux("resize-window -x 100 -y 30");
  ASSERT_TRUE(p.Shows(kTitle)) << p.Screen();
  EXPECT_FALSE(p.dir.Exists("rc"));
  // The larger terminal has the screen at its top-left.
  EXPECT_EQ(p.Line(1).rfind("╔═", 0), 0u);
  EXPECT_NE(p.Line(24).find(kLeave), std::string::npos);
  p.Keys("Escape");
  ASSERT_TRUE(p.Ended());
  EXPECT_EQ(p.Status(), 0);
  ExpectGivenBack(p);
}

TEST(Terminal, CtrlZSuspendsAndFgRedraws) {
  Pane p(80, 25, "", true);
  ASSERT_TRUE(p.Shows("$"));
  p.Keys(Quote(std::string("cd ") + p.dir.path + " && " + AI_BINARY) + " Enter");
  ASSERT_TRUE(p.Shows(kTitle));
  p.Keys("C-z");
  ASSERT_TRUE(p.Shows("Stopped")) << p.Screen();
  EXPECT_EQ(p.Screen().find(kTitle), std::string::npos);
  EXPECT_EQ(p.Format("#{cursor_flag} #{alternate_on}"), "1 0\n");
  p.Keys("fg Enter");
  ASSERT_TRUE(p.Shows(kTitle)) << p.Screen();
  EXPECT_NE(p.Line(24).find(kLeave), std::string::npos);
  p.Keys("Escape");
  ASSERT_TRUE(p.Until([&] { return p.Screen().find(kTitle) == std::string::npos; }));
}

TEST(Terminal, UnknownOrDumbTerminalIsRefused) {
  for (const char* term : {"TERM=no-such-terminal", "TERM=dumb"}) {
    SCOPED_TRACE(term);
    Pane p(80, 25, term);
    ASSERT_TRUE(p.Ended());
    EXPECT_EQ(p.Status(), 1);
    std::string err = p.File("err");
    EXPECT_EQ(err.rfind("aggression-inventory: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    ExpectGivenBack(p);
  }
}

// Standard input or output not a terminal: one line, and nothing sent.
TEST(Terminal, NotATerminalIsRefused) {
  for (const char* redirect : {"</dev/null", ">out", "</dev/null >out"}) {
    SCOPED_TRACE(redirect);
    Pane p(80, 25, "", false, redirect);
    ASSERT_TRUE(p.Ended());
    EXPECT_EQ(p.Status(), 1);
    std::string err = p.File("err");
    EXPECT_NE(err.find("must be a terminal"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_EQ(p.File("out"), "");
    ExpectGivenBack(p);
  }
}

}  // namespace
