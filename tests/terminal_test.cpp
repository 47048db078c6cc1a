// The built program on a real terminal: its start, its looks, the signals
// and the terminals and locales it meets.
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/harness.h"
#include "tests/tmux_pane.h"

namespace {

// The program on a pseudo-terminal of the test's own, 80x25 unless told,
// started in dir with env set: the test plays the terminal through master.
class Pty {
 public:
  Pty(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& env,
      unsigned short rows = 25, unsigned short cols = 80) {
    winsize ws{};
    ws.ws_row = rows, ws.ws_col = cols;
    pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(99);
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      execl(AI_BINARY, AI_BINARY, static_cast<char*>(nullptr));
      _exit(98);
    }
  }
  ~Pty() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    if (master >= 0) close(master);
  }
  // Reads what the program sends until want shows up, for 10 s at most;
  // with no want, until 300 ms pass without output.
  bool Until(const std::string& want) {
    for (int i = 0; i < 100 && (want.empty() || out.find(want) == std::string::npos); i++) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, want.empty() ? 300 : 100) <= 0) {
        if (want.empty()) break;
        continue;
      }
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, n);
    }
    return out.find(want) != std::string::npos;
  }
  // Waits 5 s at most for the program to end, reading its output
  // meanwhile unless drain is false; its wait status, or -1.
  int Ended(bool drain = true) {
    int st = 0;
    for (int i = 0; i < 50; i++) {
      if (waitpid(pid, &st, WNOHANG) == pid) return st;
      if (drain) Until("");  // returns at once once the terminal has closed
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }
  pid_t pid = -1;
  int master = -1;
  std::string out;
};

const std::string kTitle = "Методика диагностики показателей и форм агрессии";
const std::string kLeave = "Для выхода из программы нажмите ESC";

// The terminal as found: same modes, cursor shown, normal screen back.
void ExpectGivenBack(TmuxPane& p) {
  ASSERT_TRUE(p.Shows("DONE"));
  EXPECT_FALSE(p.File("before").empty());
  EXPECT_EQ(p.File("before"), p.File("after"));
  EXPECT_EQ(p.Format("#{cursor_flag} #{alternate_on}"), "1 0\n");
}

TEST(Terminal, TitleInYellowOnBlueIgnoresKeysEscEnds) {
  TmuxPane p(80, 25);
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
// terminal back, without the screen, also on a terminal that has no
// alternate screen; the exit status is the signal's.
TEST(Terminal, SignalsGiveTheTerminalBack) {
  struct {
    const char* how;
    int status;
    const char* env;
  } cases[] = {{"C-c", 130, ""},   {"TERM", 143, ""},          {"HUP", 129, ""},
               {"SEGV", 139, ""}, {"SEGV", 139, "TERM=linux"}, {"ABRT", 134, ""}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + c.env);
    TmuxPane p(80, 25, c.env);
    ASSERT_TRUE(p.Shows(kTitle));
    if (c.how[0] == 'C') p.Keys(c.how);
    else p.Signal(c.how);
    ASSERT_TRUE(p.Ended());
    EXPECT_EQ(p.Status(), c.status);
    ExpectGivenBack(p);
    EXPECT_EQ(p.Screen().find(kTitle), std::string::npos) << p.Screen();
  }
}

// Every other signal whose default action ends the process: the timers,
// limits, user and real-time signals too.
TEST(Terminal, EverySignalThatEndsGivesTheTerminalBack) {
  std::vector<int> signals = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
                              SIGPWR,  SIGIO,   SIGPIPE, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
  for (int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    TmuxPane p(80, 25, "", false, "2>/dev/null");
    ASSERT_TRUE(p.Shows(kTitle));
    p.Signal(std::to_string(sig).c_str());
    ASSERT_TRUE(p.Ended());
    EXPECT_EQ(p.Status(), 128 + sig);
    ExpectGivenBack(p);
  }
}

// A terminal that stops reading (a stalled SSH session) holds the program
// in a write; a signal still ends it, and the modes come back.
TEST(Terminal, EndsWhenTheTerminalStopsReading) {
  TempDir dir;
  Pty pty(dir.path, {{"TERM", "xterm-256color"}});
  ASSERT_GE(pty.pid, 0);
  EXPECT_TRUE(pty.Until("ESC"));  // the title's last line
  // Nobody reads from here on; each resize redraws the whole screen until
  // the terminal's buffers are full.
  winsize ws{};
  ws.ws_row = 25;
  for (int i = 0; i < 400; i++) {
    ws.ws_col = static_cast<unsigned short>(80 + i % 2);
    ioctl(pty.master, TIOCSWINSZ, &ws);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(waitpid(pty.pid, nullptr, WNOHANG), 0) << "ended before the signal";
  kill(pty.pid, SIGTERM);
  int st = pty.Ended(false);
  EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM) << "still running 5 s after SIGTERM: " << st;
  termios after{};
  tcgetattr(pty.master, &after);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), tcflag_t(ICANON | ECHO));  // the line modes back
}

// An administration up to its last answer, while another program holds
// the lock on protokol.txt: the screen says that the program waits for the
// file.
void AnswerAllWhileLocked(TmuxPane& p) {
  ASSERT_NO_FATAL_FAILURE(AnswerAllButTheLastEnter(p));
  p.Keys("Enter");
  EXPECT_TRUE(p.Shows("ОЖИДАНИЕ protokol.txt: файл занят другой программой")) << p.Screen();
}

// Ctrl+C, SIGTERM and a hang-up end the wait for the lock at once, the
// terminal given back, and the answers kept in the recovery copy.
TEST(Terminal, SignalsEndTheWaitForALockedFile) {
  struct {
    const char* how;
    int status;
  } cases[] = {{"C-c", 130}, {"TERM", 143}, {"HUP", 129}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.how);
    std::filesystem::remove(RecoveryFile());
    TmuxPane p(80, 25);
    pid_t holder = HoldWriteLock(p.dir.path + "/protokol.txt", 60000);
    ASSERT_GT(holder, 0);
    AnswerAllWhileLocked(p);
    auto begin = std::chrono::steady_clock::now();
    if (c.how[0] == 'C') p.Keys(c.how);
    else p.Signal(c.how);
    ASSERT_TRUE(p.Ended());
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3)) << "it waited for the lock";
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(p.Status(), c.status);
    ExpectGivenBack(p);
    EXPECT_EQ(p.File("protokol.txt"), "");
    EXPECT_EQ(Recovered().size(), 1330u) << "the answers are lost";
  }
}

// The first protocol of a new protokol.txt reaches the disk before the
// program goes on: the file's data flushed after its write, and then the
// folder that holds the file's new name, as strace sees the calls.
TEST(Terminal, FirstProtocolIsFlushedWithItsFolder) {
  int status = -1;
  Shell("strace -o /dev/null true 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "strace cannot trace here";
  TempDir traces;
  const std::string trace = traces.path + "/trace";
  TmuxPane p(80, 25, "", false, "",
             "strace -f -y -o " + Quote(trace) + " -e trace=openat,write,fsync,fdatasync,rename " + Quote(AI_BINARY));
  ASSERT_NO_FATAL_FAILURE(AnswerAllButTheLastEnter(p));
  p.Keys("Enter");
  ASSERT_TRUE(p.Shows("Испытуемый: Иванов")) << p.Screen();
  p.Keys("Escape");
  ASSERT_TRUE(p.Shows(kTitle)) << p.Screen();
  p.Keys("Escape");
  ASSERT_TRUE(p.Ended());
  ASSERT_EQ(p.File("protokol.txt").size(), 1330u);
  // The calls on the file and on its folder, in their order.
  const std::string file = "<" + p.dir.path + "/protokol.txt>", folder = "<" + p.dir.path + ">)";
  std::vector<std::string> calls;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    size_t call = line.find_first_not_of(' ', line.find(' '));  // behind the pid, which strace pads
    if (call == std::string::npos) continue;
    line = line.substr(call);
    if (line.rfind("write(", 0) == 0 && line.find(file) != std::string::npos) calls.push_back("write file");
    if ((line.rfind("fsync(", 0) == 0 || line.rfind("fdatasync(", 0) == 0) && line.find(" = 0") != std::string::npos) {
      if (line.find(file) != std::string::npos) calls.push_back("flush file");
      if (line.find(folder) != std::string::npos) calls.push_back("flush folder");
    }
  }
  std::string seen;
  for (const std::string& c : calls) seen += c + "; ";
  EXPECT_EQ(seen, "write file; flush file; flush folder; ") << "in " << file << ", " << folder << ":\n"
                                                          << Shell("grep -e protokol -e fsync " + Quote(trace));
}

// A protocol that a real file would not take (held by another program,
// read-only): the screen says why, names its recovery copy, asks before it
// is left, and F2 saves it once the file takes it.
TEST(Terminal, UnsavedProtocolIsKeptAndSavedByF2) {
  struct {
    const char* what;
    const char* why;
    bool needsUser;  // permissions stop no root
  } cases[] = {{"busy", "файл занят", false}, {"read-only", "только чтение", true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsUser && geteuid() == 0) {
      std::printf("skipped \"%s\": permissions stop no root\n", c.what);
      continue;
    }
    std::filesystem::remove(RecoveryFile());
    TmuxPane p(80, 25);
    pid_t holder = -1;
    if (c.needsUser) {
      WriteFile(p.dir.path + "/protokol.txt", "");
      chmod((p.dir.path + "/protokol.txt").c_str(), 0444);
      ASSERT_NO_FATAL_FAILURE(AnswerAllButTheLastEnter(p));
      p.Keys("Enter");
    } else {
      holder = HoldWriteLock(p.dir.path + "/protokol.txt", 60000);
      ASSERT_GT(holder, 0);
      ASSERT_NO_FATAL_FAILURE(AnswerAllWhileLocked(p));
    }
    ASSERT_TRUE(p.Shows(std::string("ПРОТОКОЛ НЕ ЗАПИСАН в protokol.txt: ") + c.why + ". F2 - повтор, ESC - выход", 20000))
        << p.Screen();
    EXPECT_NE(p.Screen().find("Копия протокола записана в файл"), std::string::npos) << p.Screen();
    // The name is broken behind its folder where it is longer than a row.
    const std::string copy = RecoveryFile();
    EXPECT_NE(p.Screen().find(copy.substr(0, copy.rfind('/') + 1)), std::string::npos) << p.Screen();
    EXPECT_NE(p.Screen().find(copy.substr(copy.rfind('/') + 1)), std::string::npos) << p.Screen();
    EXPECT_EQ(Recovered().size(), 1330u);
    p.Keys("Escape");
    ASSERT_TRUE(p.Shows("ВЫЙТИ БЕЗ ЗАПИСИ ?")) << p.Screen();
    p.Keys("Enter");  // No, chosen first
    ASSERT_TRUE(p.Until([&] { return p.Screen().find("ВЫЙТИ") == std::string::npos; })) << p.Screen();
    EXPECT_NE(p.Screen().find("ПРОТОКОЛ НЕ ЗАПИСАН"), std::string::npos) << p.Screen();
    if (holder > 0) {
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
    } else {
      chmod((p.dir.path + "/protokol.txt").c_str(), 0644);
    }
    p.Keys("F2");
    ASSERT_TRUE(p.Shows("Для продолжения работы нажмите ESC")) << p.Screen();
    EXPECT_NE(p.Screen().find("Испытуемый: Иванов"), std::string::npos) << p.Screen();
    EXPECT_EQ(p.File("protokol.txt").size(), 1330u);
    EXPECT_EQ(Recovered(), "") << "the copy stayed behind the saved protocol";
    p.Keys("Escape");
    ASSERT_TRUE(p.Shows(kTitle)) << p.Screen();
    p.Keys("Escape");
    ASSERT_TRUE(p.Ended());
    EXPECT_EQ(p.Status(), 0);
  }
}

// Keys typed at the waiting screen are dropped, not left for the protocol
// screen: an Esc among them would leave it before anyone saw it.
TEST(Terminal, KeysTypedDuringTheLockWaitAreDropped) {
  TmuxPane p(80, 25);
  pid_t holder = HoldWriteLock(p.dir.path + "/protokol.txt", 60000);
  ASSERT_GT(holder, 0);
  AnswerAllWhileLocked(p);
  p.Keys("PageDown Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  p.Keys("Enter");
  p.Literal("\x1b");  // a lone Esc last, still open in the key decoder
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  ASSERT_TRUE(p.Shows("Испытуемый: Иванов")) << p.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_NE(p.Screen().find("Испытуемый: Иванов"), std::string::npos) << "the protocol screen was left unseen";
  EXPECT_NE(p.Line(2).find("Заключение"), std::string::npos) << "the page moved: " << p.Screen();
  p.Keys("Escape");
  ASSERT_TRUE(p.Shows(kTitle)) << p.Screen();
  p.Keys("Escape");
  ASSERT_TRUE(p.Ended());
  EXPECT_EQ(p.Status(), 0);
  EXPECT_EQ(p.File("protokol.txt").size(), 1330u);
}

// A window dragged by its edge sends a resize about every 16 ms. A lone Esc
// must still settle after its short wait, and not wait for the next key:
// the two would merge into Alt+key and both be lost (at an item, the Esc
// that takes back an answer and the answer that replaces it).
TEST(Terminal, LoneEscSettlesWhileResizesKeepComing) {
  for (int everyMs : {2, 16}) {
    SCOPED_TRACE(testing::Message() << "a resize every " << everyMs << " ms");
    TmuxPane p(80, 25);
    ASSERT_TRUE(p.Shows("МОСКВА, 1999")) << p.Screen();
    p.Keys("Enter Иванов Enter Врач Enter 1970 Enter М Enter 01.02.2003 Enter");
    ASSERT_TRUE(p.Shows("ПРАВИЛЬНО ?")) << p.Screen();
    p.Keys("Enter");
    ASSERT_TRUE(p.Shows("ИНСТРУКЦИЯ")) << p.Screen();
    pid_t pid = std::stoi(p.File("pid"));
    std::atomic<bool> storm{true};
    std::thread resizes([&] {
      for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
           storm && std::chrono::steady_clock::now() < end;) {
        kill(pid, SIGWINCH);
        std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
      }
    });
    // Each step must happen while the resizes go on.
    auto during = [&](const std::function<bool()>& ok) { return p.Until(ok, 2000); };
    p.Keys("Escape");
    EXPECT_TRUE(during([&] { return p.Screen().find("ИНСТРУКЦИЯ") == std::string::npos; }))
        << "Esc did not leave the instruction: " << p.Screen();
    EXPECT_TRUE(during([&] { return p.Screen().find("1. ") != std::string::npos; })) << p.Screen();
    p.Keys("1");
    EXPECT_TRUE(during([&] { return p.Screen().find("ВЫ УВЕРЕНЫ ?") != std::string::npos; })) << p.Screen();
    p.Keys("Escape");
    EXPECT_TRUE(during([&] { return p.Screen().find("ВЫ УВЕРЕНЫ ?") == std::string::npos; }))
        << "Esc did not take the answer back: " << p.Screen();
    // The answer that replaces it is asked about as itself: "1 - ДА" gone.
    p.Keys("0");
    EXPECT_TRUE(during([&] {
      std::string s = p.Screen();
      return s.find("ВЫ УВЕРЕНЫ ?") != std::string::npos && s.find("0 - НЕТ") != std::string::npos &&
             s.find("1 - ДА") == std::string::npos;
    })) << "the new answer was lost: " << p.Screen();
    storm = false;
    resizes.join();
  }
}

// The size is the terminal's own, whatever LINES and COLUMNS a shell left
// behind from another window.
TEST(Terminal, SizeIsTheTerminalsNotTheEnvironments) {
  struct {
    int rows;
    const char* env;
    const char* shows;
  } cases[] = {{25, "LINES=24 COLUMNS=80", "нажмите ESC"}, {24, "LINES=25 COLUMNS=80", "сейчас 80×24"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.env);
    TmuxPane p(80, c.rows, c.env);
    ASSERT_TRUE(p.Shows(c.shows)) << p.Screen();
    EXPECT_EQ(p.Screen().find(c.rows == 25 ? "сейчас" : kTitle), std::string::npos) << p.Screen();
    p.Keys("Escape");
    if (c.rows == 25) {
      ASSERT_TRUE(p.Ended());
    }
  }
}

// Peak memory of a running process, in kB (VmHWM), or -1.
long PeakKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// A terminal that tells no size of its own (a serial line: 0x0) has only
// LINES and COLUMNS to say it, bounded as a real size is.
TEST(Terminal, TerminalWithoutASizeTakesTheEnvironments) {
  struct {
    const char* term;
    const char* lines;
    const char* columns;
  } cases[] = {{"xterm", "25", "80"}, {"linux", "25", "80"}, {"xterm-256color", "40000", "40000"}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " LINES=" + c.lines);
    TempDir dir;
    Pty pty(dir.path, {{"TERM", c.term}, {"LINES", c.lines}, {"COLUMNS", c.columns}}, 0, 0);
    ASSERT_GE(pty.pid, 0);
    EXPECT_TRUE(pty.Until(kTitle)) << pty.out;
    EXPECT_EQ(pty.out.find("сейчас"), std::string::npos) << pty.out;
    EXPECT_LT(PeakKb(pty.pid), 200 * 1024) << "peak memory in kB";
    ASSERT_EQ(write(pty.master, "\x1b", 1), 1);
    int st = pty.Ended();
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  }
}

// A terminal larger than any screen needs (up to the 65535 a size can
// say), at the start or by a resize: the screen shows at its top-left as
// on any larger terminal, keys still work, and the memory stays small.
TEST(Terminal, HugeTerminalShowsTheScreenInBoundedMemory) {
  struct {
    unsigned short startRows, startCols, rows, cols;
  } cases[] = {{10000, 10000, 10000, 10000}, {40000, 40000, 40000, 40000}, {25, 80, 65535, 32768}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
    TempDir dir;
    Pty pty(dir.path, {{"TERM", "xterm-256color"}}, c.startRows, c.startCols);
    ASSERT_GE(pty.pid, 0);
    ASSERT_TRUE(pty.Until("ESC")) << pty.out.size();  // the title's last line
    if (c.rows != c.startRows) {
      winsize ws{};
      ws.ws_row = c.rows, ws.ws_col = c.cols;
      ioctl(pty.master, TIOCSWINSZ, &ws);
      pty.out.clear();
      ASSERT_TRUE(pty.Until("ESC"));  // drawn again
    }
    pty.Until("");
    EXPECT_EQ(waitpid(pty.pid, nullptr, WNOHANG), 0) << "ended";
    long kb = PeakKb(pty.pid);
    EXPECT_GT(kb, 0);
    EXPECT_LT(kb, 200 * 1024) << "peak memory in kB";
    ASSERT_EQ(write(pty.master, "\x1b", 1), 1);  // Esc leaves the title: the program ends
    int st = pty.Ended();
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  }
}

TEST(Terminal, SmallTerminalWaitsUntilLargeEnough) {
  TmuxPane p(70, 20);
  ASSERT_TRUE(p.Shows("Нужен терминал не меньше 80×25, сейчас 70×20")) << p.Screen();
  p.Keys("Escape");  // nobody can see what it would act on: dropped
  p.Tmux("resize-window -x 75 -y 30");
  ASSERT_TRUE(p.Shows("сейчас 75×30")) << p.Screen();
  // Narrower than either half: broken between words, nothing written over.
  p.Tmux("resize-window -x 25 -y 10");
  ASSERT_TRUE(p.Shows("сейчас 25×10")) << p.Screen();
  EXPECT_EQ(p.Screen().rfind("Нужен терминал не меньше\n80×25,\nсейчас 25×10\n", 0), 0u) << p.Screen();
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
  TmuxPane p(80, 25, "", true);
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

// Under a wrapper (sh -c, time, env) the wrapper stops at once on Ctrl+Z
// and the shell takes the terminal back while the program is still on its
// way to stopping: fg must bring it back every time all the same.
TEST(Terminal, CtrlZAndFgUnderAWrapper) {
  const std::string bin = AI_BINARY;
  const std::string wrappers[] = {Quote(bin), "sh -c " + Quote(Quote(bin) + "; echo ended"),
                                  "/usr/bin/time " + Quote(bin), "env " + Quote(bin)};
  for (const std::string& w : wrappers) {
    SCOPED_TRACE(w);
    TmuxPane p(80, 25, "", true);
    ASSERT_TRUE(p.Shows("$"));
    p.Keys(Quote("cd " + p.dir.path + " && clear && " + w) + " Enter");
    ASSERT_TRUE(p.Shows(kTitle));
    // The program's state letter, from the processes of the pane's session.
    std::string session = p.Format("#{pane_pid}");
    session.pop_back();
    auto state = [&] {
      for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        if (!isdigit(static_cast<unsigned char>(e.path().filename().string()[0]))) continue;
        // A process may end while it is read: plain reads, no stream errors.
        char buf[1024] = {};
        FILE* f = fopen((e.path() / "stat").c_str(), "r");
        if (!f) continue;
        size_t n = fread(buf, 1, sizeof buf - 1, f);
        fclose(f);
        std::string stat(buf, n);
        size_t close = stat.rfind(')');
        if (stat.find("(aggression-inv") == std::string::npos || close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string st, ppid, pgrp, sid;
        fields >> st >> ppid >> pgrp >> sid;
        if (sid == session) return st;
      }
      return std::string("gone");
    };
    for (int cycle = 0; cycle < 8; cycle++) {
      SCOPED_TRACE(cycle);
      p.Keys("C-z");
      // The shell's "Stopped" may land on the program's screen before it
      // leaves it: the process tells.
      ASSERT_TRUE(p.Until([&] { return state() == "T" && p.Format("#{alternate_on}") == "0\n"; }))
          << state() << "\n" << p.Screen();
      p.Keys(Quote("clear; fg") + " Enter");
      ASSERT_TRUE(p.Shows(kTitle)) << state() << "\n" << p.Screen();
    }
    p.Keys("Escape");
    ASSERT_TRUE(p.Until([&] { return p.Screen().find(kTitle) == std::string::npos; }));
    EXPECT_EQ(p.Format("#{cursor_flag} #{alternate_on}"), "1 0\n");
  }
}

// Stopped and continued from outside, with the modes changed meanwhile (as
// a shell may do): the program takes its modes again and goes on.
TEST(Terminal, ContinuedAfterAStopFromOutside) {
  TmuxPane p(80, 25);
  ASSERT_TRUE(p.Shows(kTitle));
  p.Signal("STOP");
  p.Tmux("send-keys -l 'x'");  // typed while stopped: waits in the terminal
  Shell("stty sane < " + p.Format("#{pane_tty}"));
  p.Signal("CONT");
  ASSERT_TRUE(p.Shows(kTitle));
  p.Keys("Escape");
  ASSERT_TRUE(p.Ended());
  EXPECT_EQ(p.Status(), 0);
  ExpectGivenBack(p);
}

// Killed while stopped by Ctrl+Z: it ends as soon as it runs again, on fg
// or on the SIGCONT that bash's kill %1 sends, and leaves the terminal to
// the shell.
TEST(Terminal, KilledWhileStoppedEnds) {
  for (bool fg : {true, false}) {
    SCOPED_TRACE(fg ? "fg" : "SIGCONT");
    TmuxPane p(80, 25, "", true);
    ASSERT_TRUE(p.Shows("$"));
    p.Keys(Quote("cd " + p.dir.path + " && stty -g > before && " + AI_BINARY) + " Enter");
    ASSERT_TRUE(p.Shows(kTitle));
    p.Keys("C-z");
    ASSERT_TRUE(p.Shows("Stopped")) << p.Screen();
    p.Keys(Quote("jobs -p > pid") + " Enter");
    ASSERT_TRUE(p.Until([&] { return !p.File("pid").empty(); }));
    p.Signal("TERM");
    if (!fg) p.Signal("CONT");
    p.Keys(Quote("fg; echo rc=$?; stty -g > after") + " Enter");
    ASSERT_TRUE(p.Shows(fg ? "rc=143" : "rc=")) << p.Screen();
    EXPECT_EQ(p.Screen().find(kTitle), std::string::npos);
    ASSERT_TRUE(p.Until([&] { return !p.File("after").empty(); }));
    EXPECT_EQ(p.File("before"), p.File("after"));
    EXPECT_EQ(p.Format("#{cursor_flag} #{alternate_on}"), "1 0\n");
  }
}

TEST(Terminal, UnknownOrDumbTerminalIsRefused) {
  struct {
    const char* env;
    const char* why;
  } cases[] = {{"TERM=no-such-terminal",
                "does not know the terminal type TERM \"no-such-terminal\"; its description may be in the package "
                "ncurses-term (apt-get install ncurses-term), or start the program with TERM=xterm-256color\n"},
               {"TERM=xterm-kitty", "\"xterm-kitty\"; its description may be in the package kitty-terminfo "
                                    "(apt-get install kitty-terminfo), or start the program with TERM=xterm-256color\n"},
               {"TERM=dumb", "cannot place the cursor"},
               {"TERM=", "TERM, and it is not set"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.env);
    if (std::string(c.env) == "TERM=xterm-kitty" && !Shell("infocmp xterm-kitty 2>/dev/null").empty())
      continue;  // installed here
    TmuxPane p(80, 25, c.env);
    ASSERT_TRUE(p.Ended());
    EXPECT_EQ(p.Status(), 1);
    std::string err = p.File("err");
    EXPECT_EQ(err.rfind("aggression-inventory: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    ExpectGivenBack(p);
  }
}

// Cyrillic typed in a UTF-8 terminal reaches the field; 8-colour terminals
// show bright yellow as bold, and so do direct-colour ones, whose colour
// numbers past 7 are red-green-blue values (11 would be all but black); the grey editing bar, the grey dialog and its
// red question and chosen button stay visible without colours too. The C
// locale falls back to UTF-8. tmux taken for xterm-256color (a common
// default-terminal) gets its frame whole: tmux repeats no box character.
TEST(Terminal, TypingAndLooks) {
  struct {
    const char* env;
    const char* frame;   // rendition of the frame
    const char* bar;     // rendition just before the typed name
    const char* chosen;  // rendition of the chosen button
  } cases[] = {
      {"LC_ALL=C", "\x1b[93m\x1b[44m", "\x1b[30m\x1b[47m", "\x1b[31m"},
      {"TERM=xterm", "\x1b[1m\x1b[33m\x1b[44m", "\x1b[30m\x1b[47m", "\x1b[31m"},
      {"TERM=xterm-direct", "\x1b[1m\x1b[33m\x1b[44m", "\x1b[30m\x1b[47m", "\x1b[31m"},
      {"TERM=xterm-direct AGGRESSION_INVENTORY_NCURSES=1", "\x1b[1m\x1b[33m\x1b[44m", "\x1b[30m\x1b[47m", "\x1b[31m"},
      {"TERM=xterm-256color", "\x1b[93m\x1b[44m", "\x1b[30m\x1b[47m", "\x1b[31m"},
      {"NO_COLOR=1", "", "\x1b[7m", "\x1b[1;4m"},
      {"TERM=vt100", "", "\x1b[7m", "\x1b[1;4m"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.env);
    TmuxPane p(80, 25, c.env);
    ASSERT_TRUE(p.Shows(kTitle));
    EXPECT_EQ(p.Screen(true).rfind(std::string(c.frame) + "╔═", 0), 0u) << p.Screen(true).substr(0, 30);
    std::string top = "╔", bottom = "╚";
    for (int i = 0; i < 78; i++) top += "═", bottom += "═";
    EXPECT_EQ(p.Line(1), top + "╗");
    EXPECT_EQ(p.Line(25), bottom + "╝");
    p.Keys("Enter");
    ASSERT_TRUE(p.Shows("Фамилию"));  // the first prompt
    p.Keys("Иванов");
    ASSERT_TRUE(p.Shows("Иванов"));
    EXPECT_NE(p.Screen(true).find(std::string(c.bar) + "Иванов"), std::string::npos) << p.Screen(true);
    // The cursor stands behind the name: screen column 17, row 4.
    EXPECT_EQ(p.Format("#{cursor_flag} #{cursor_x} #{cursor_y}"), "1 16 3\n");
    p.Keys("Enter Врач Enter 1970 Enter М Enter 01.02.2003 Enter");
    ASSERT_TRUE(p.Shows("ПРАВИЛЬНО ?")) << p.Screen();
    EXPECT_NE(p.Screen(true).find(std::string(c.chosen) + "< ДА >"), std::string::npos) << p.Screen(true);
    EXPECT_NE(p.Screen(true).find("Иванов"), std::string::npos);
    p.Keys("Escape Escape Escape");
    ASSERT_TRUE(p.Ended());
    EXPECT_EQ(p.Status(), 0);
    ExpectGivenBack(p);
  }
}

// The line editor's beep reaches the terminal as a bell and leaves the
// screen alone.
TEST(Terminal, BeepRingsTheBell) {
  TmuxPane p(80, 25);
  ASSERT_TRUE(p.Shows(kTitle));
  p.Keys("Enter");
  ASSERT_TRUE(p.Shows("Фамилию"));
  std::string before = p.Screen(true);
  p.Tmux("new-window -d");  // the bell is flagged on a window not in view
  EXPECT_EQ(p.Format("#{window_bell_flag}"), "0\n");
  p.Keys("-t :0 BSpace");  // nothing to delete
  EXPECT_TRUE(p.Until([&] { return p.Format("#{window_bell_flag}") == "1\n"; }));
  EXPECT_EQ(p.Screen(true), before);
}

// The write calls a process has made so far.
long WritesOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("syscw:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// A paste arrives in pieces a millisecond or so apart. The program reads
// it all before it draws, and draws once: a few writes, whatever its
// length, and one bell for the letters the full field refuses, on a
// terminal written to directly and on one left to ncurses alike.
TEST(Terminal, PasteIsDrawnOnceWithOneBell) {
  constexpr int kPieces = 12, kPiece = 5;  // the 60 letters the name field takes
  constexpr int kRefused = 40;             // and 40 more in the last piece
  constexpr long kFewWrites = 6;           // a piece late now and then under load is drawn
  // The program ends a burst after 5 ms of quiet; a paste whose pieces were
  // not all written within that (this process descheduled under load) is no
  // burst, so it is pasted again, a few times at most.
  constexpr auto kBurstGap = std::chrono::milliseconds(3);
  constexpr int kTries = 5;
  std::string pasted;
  for (int i = 0; i < kPieces * kPiece + kRefused; i++) pasted += static_cast<char>('a' + i * 7 % 26);
  for (const char* term : {"xterm-256color", "xterm"}) {
    SCOPED_TRACE(term);
    for (int attempt = 1;; attempt++) {
      TempDir dir;
      Pty pty(dir.path, {{"TERM", term}, {"LC_ALL", "C.UTF-8"}});
      ASSERT_GE(pty.pid, 0);
      ASSERT_TRUE(pty.Until("ESC"));
      ASSERT_EQ(write(pty.master, "\r", 1), 1);
      ASSERT_TRUE(pty.Until("Фамилию"));
      pty.Until("");  // the form drawn whole
      size_t before = pty.out.size();
      long writes = WritesOf(pty.pid);
      ASSERT_GE(writes, 0);
      auto widest = std::chrono::steady_clock::duration::zero();
      auto last = std::chrono::steady_clock::now();
      for (int i = 0; i <= kPieces; i++) {
        int n = i < kPieces ? kPiece : kRefused;
        ASSERT_EQ(write(pty.master, pasted.data() + i * kPiece, n), n);
        auto now = std::chrono::steady_clock::now();
        widest = std::max(widest, now - last);
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      pty.Until("");
      writes = WritesOf(pty.pid) - writes;
      std::string sent = pty.out.substr(before);
      ASSERT_EQ(write(pty.master, "\x1b", 1), 1);
      ASSERT_EQ(write(pty.master, "\x1b", 1), 1);
      if (widest > kBurstGap && attempt < kTries) continue;
      std::printf("paste of %zu letters on %s: %ld writes, %zu bytes, try %d\n", pasted.size(), term, writes,
                  sent.size(), attempt);
      if (widest <= kBurstGap) {
        EXPECT_LE(writes, kFewWrites) << "the paste was drawn as it came";
      }
      EXPECT_EQ(std::count(sent.begin(), sent.end(), '\a'), 1) << "bells for the 40 letters refused";
      // Drawn once, the 60 letters go out in one run; a piece late under
      // load may split them, but the last one taken goes out whole.
      EXPECT_NE(sent.find(pasted.substr((kPieces - 1) * kPiece, kPiece)), std::string::npos)
          << "the field does not show the last letters it takes";
      break;
    }
  }
}

std::string Encode(const char* charset, const std::string& utf8) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  std::string in = utf8, out(utf8.size(), '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t left = in.size(), room = out.size();
  iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  out.resize(out.size() - room);
  return out;
}

void ShowInLocale(const char* charset, const std::string& frame) {
  TempDir dir;
  std::string name = std::string("ru_RU.") + charset;
  Shell("localedef -i ru_RU -f " + std::string(charset) + " " + dir.path + "/" + name + " >/dev/null 2>&1; echo");
  if (!std::ifstream(dir.path + "/" + name + "/LC_CTYPE")) GTEST_SKIP() << "localedef cannot make " << name;
  Pty pty(dir.path, {{"LOCPATH", dir.path}, {"LC_ALL", name}, {"TERM", "xterm"}});
  ASSERT_GE(pty.pid, 0);
  int master = pty.master;
  pid_t pid = pty.pid;
  std::string out;
  // Reads until want shows up; at most tenths tenths of a second.
  auto until = [&](const std::string& want, int tenths = 100) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100 * tenths);
    while (std::chrono::steady_clock::now() < end) {
      if (out.find(want) != std::string::npos) return true;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 100) > 0) {
        char buf[4096];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, n);
      }
    }
    return out.find(want) != std::string::npos;
  };
  auto type = [&](const std::string& bytes) { ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size())); };
  auto in = [&](const std::string& utf8) { return Encode(charset, utf8); };
  EXPECT_TRUE(until(in("Методика диагностики")));
  EXPECT_NE(out.find(frame), std::string::npos);
  type("\r");
  EXPECT_TRUE(until(in("Фамилию")));
  type(in("Жуков"));
  // Drawn letter by letter, with renditions between them.
  auto text = [&] {
    std::string t;
    for (size_t i = 0; i < out.size(); i++) {
      if (out[i] != '\x1b') {
        t += out[i];
      } else if (i + 1 < out.size() && out[i + 1] == '[') {
        for (i += 2; i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7e);) i++;
      } else {
        i += out[i + 1] == '(' ? 2 : 1;
      }
    }
    return t;
  };
  until("\x01", 3);
  EXPECT_NE(text().find(in("Жуков")), std::string::npos);
  type("\x1b");
  int st = -1;
  for (int i = 0; i < 100 && waitpid(pid, &st, WNOHANG) == 0; i++) {
    until("\x01", 1);  // drains what the program writes meanwhile
  }
  if (waitpid(pid, &st, WNOHANG) == 0) kill(pid, SIGKILL), waitpid(pid, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
}

// A single-byte Cyrillic terminal: the screen goes out in its character
// set, frame lines in it too or else in the terminal's line drawing, and
// letters typed in it reach the field.
TEST(Terminal, SingleByteCyrillicLocales) {
  struct {
    const char* charset;
    std::string frame;
  } cases[] = {{"KOI8-R", Encode("KOI8-R", "╔══")}, {"CP1251", "\x1b(0"}};  // ESC ( 0: line drawing
  for (auto& c : cases) {
    SCOPED_TRACE(c.charset);
    ShowInLocale(c.charset, c.frame);
  }
}

// Where terminfo can set the cursor's shape (Ss, Se), a field being edited
// shows an underline, as the screen has it, and the user's cursor comes
// back at the end; elsewhere nothing of the kind is sent.
TEST(Terminal, EditCursorIsAnUnderline) {
  struct {
    const char* term;
    bool shapes;
  } cases[] = {{"xterm-256color", true}, {"tmux-256color", true}, {"linux", false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.term);
    TempDir dir;
    Pty pty(dir.path, {{"TERM", c.term}, {"LC_ALL", "C.UTF-8"}});
    ASSERT_GE(pty.pid, 0);
    EXPECT_TRUE(pty.Until("ESC"));  // the title's last line
    EXPECT_EQ(pty.out.find(" q"), std::string::npos) << "a shape while the cursor is hidden";
    ASSERT_EQ(write(pty.master, "\r", 1), 1);
    pty.Until("");  // the form, its cursor on the name field
    size_t underline = pty.out.find("\x1b[3 q");
    EXPECT_EQ(underline != std::string::npos, c.shapes);
    ASSERT_EQ(write(pty.master, "\x1b", 1), 1);
    int st = pty.Ended();
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    size_t back = pty.out.rfind("\x1b[2 q");
    EXPECT_EQ(back != std::string::npos && underline != std::string::npos && back > underline, c.shapes);
    if (!c.shapes) {
      EXPECT_EQ(pty.out.find(" q"), std::string::npos);
    }
  }
}

// A locale whose character set has no Cyrillic cannot show the program.
TEST(Terminal, LocaleWithoutCyrillicIsRefused) {
  TempDir locales;
  Shell("localedef -i en_US -f ISO-8859-1 " + locales.path + "/en_US.ISO-8859-1 >/dev/null 2>&1; echo");
  if (!std::ifstream(locales.path + "/en_US.ISO-8859-1/LC_CTYPE")) GTEST_SKIP() << "localedef cannot make a Latin-1 locale";
  TmuxPane p(80, 25, "LOCPATH=" + locales.path + " LC_ALL=en_US.ISO-8859-1");
  ASSERT_TRUE(p.Ended());
  EXPECT_EQ(p.Status(), 1);
  EXPECT_EQ(p.File("err"),
            "aggression-inventory: the locale's character set ISO-8859-1 has no Cyrillic letters (LANG=ru_RU.UTF-8)\n");
  ExpectGivenBack(p);
}

// No UTF-8 locale installed at all (the compiled locales hidden in a mount
// namespace of its own): setting LANG cannot help, so the line says what to
// install.
TEST(Terminal, NoLocaleInstalledSaysWhatToInstall) {
  // Root needs no user namespace (and inside a chroot may not make one).
  std::string hide = std::string(geteuid() == 0 ? "unshare -m" : "unshare -r -m") +
                     " sh -c 'mount -t tmpfs none /usr/lib/locale && exec \"$0\"'";
  if (Shell(hide + " true 2>/dev/null && echo yes") != "yes\n")
    GTEST_SKIP() << "cannot hide /usr/lib/locale in a mount namespace";
  TmuxPane p(80, 25, "LC_ALL=C " + hide);
  ASSERT_TRUE(p.Ended());
  EXPECT_EQ(p.Status(), 1);
  EXPECT_EQ(p.File("err"),
            "aggression-inventory: needs a UTF-8 locale, and none is installed (on Debian: apt-get install "
            "locales, then dpkg-reconfigure locales and choose ru_RU.UTF-8)\n");
  ExpectGivenBack(p);
}

// Standard input or output not a terminal: one line, and nothing sent.
TEST(Terminal, NotATerminalIsRefused) {
  for (const char* redirect : {"</dev/null", ">out", "</dev/null >out"}) {
    SCOPED_TRACE(redirect);
    TmuxPane p(80, 25, "", false, redirect);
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
