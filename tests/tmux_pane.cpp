#include "tests/tmux_pane.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "data/items.h"

// Returns standard output only. The status is -1 when the shell was ended by a signal, and stays
// untouched when popen fails.
std::string Shell(const std::string& command, int* status) {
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

TmuxPane::TmuxPane(int cols, int rowCount, const std::string& env, bool interactive,
                   const std::string& redirect, const std::string& program)
    : rows(rowCount) {
  static int serial = 0;
  // The process number separates test processes running at once, the serial number the panes
  // within one.
  socket = "ai-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  std::string script = dir.path + "/run.sh";
  // The script ignores INT so that Ctrl-C cannot end it before it records the exit code. The
  // program runs in the background to make its number known through $!, and so needs /dev/tty
  // named as its input. The rename makes rc appear only when complete; the file after is written
  // later than rc. The final sleep keeps the pane open for reading.
  std::ofstream(script) << "trap '' INT\n"
                           "cd " << Quote(dir.path) << "\n"
                           "stty -g > before\n"
                           "env TERM=tmux-256color " << env << " " << (program.empty() ? Quote(AI_BINARY) : program)
                        << " </dev/tty 2>err " << redirect << " &\n"
                           "echo $! > pid\n"
                           "wait $!\n"
                           "echo $? > rc.tmp; mv rc.tmp rc\n"
                           "stty -g > after\n"
                           "echo DONE\n"
                           "exec sleep 60\n";
  // An interactive pane gets a bare shell with a fixed prompt; the script is written but not
  // started.
  std::string command = interactive ? "env PS1='$ ' ENV= sh -i" : "sh " + Quote(script);
  Tmux("-f /dev/null new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " " +
       Quote(command));
}

namespace {

// A process as /proc shows it: its parent and its start time, which tells
// it from a later process given the same number.
struct Proc {
  pid_t pid, parent;
  unsigned long long started;
};

bool ReadProc(pid_t pid, Proc* out) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return false;
  size_t end = stat.rfind(')');  // the name may hold blanks and parentheses
  if (end == std::string::npos) return false;
  std::istringstream rest(stat.substr(end + 2));
  std::string field;
  char state = 0;
  rest >> state >> out->parent;
  // State and parent are fields 3 and 4, so this discards fields 5 to 21.
  for (int i = 5; i < 22 && rest >> field;) i++;  // on to field 22, the start time
  out->pid = pid;
  return state != 'Z' && static_cast<bool>(rest >> out->started);
}

// root and every process below it that is still running.
std::vector<Proc> Tree(pid_t root) {
  std::vector<Proc> all, tree;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    Proc p{};
    if (name.find_first_not_of("0123456789") == std::string::npos && ReadProc(std::stoi(name), &p)) all.push_back(p);
  }
  Proc r{};
  if (root <= 0 || !ReadProc(root, &r)) return tree;
  tree.push_back(r);
  // The tree grows while it is walked, so children appended here are searched for children of
  // their own. An index stays valid when push_back moves the elements.
  for (size_t i = 0; i < tree.size(); i++)
    for (const Proc& p : all)
      if (p.parent == tree[i].pid) tree.push_back(p);
  return tree;
}

// Still the same process, and not ended (a zombie has ended).
bool Running(const Proc& p) {
  Proc now{};
  return ReadProc(p.pid, &now) && now.started == p.started;
}

}  // namespace

// The server goes, and with it the pane's terminal, which ends the
// program; whatever of the pane's processes outlives that (a program that
// is stuck, or one a failed test left in a state that ignores the hang-up)
// is killed, and every one is waited for: none may outlive the test.
TmuxPane::~TmuxPane() {
  std::string pane = Tmux("display -p '#{pane_pid}'");
  // Taken before the server is killed, because orphaned processes get a new parent and could no
  // longer be found from the pane. Without a pane number atoi gives 0 and the tree is empty.
  std::vector<Proc> tree = Tree(atoi(pane.c_str()));
  Tmux("kill-server");
  auto allEnded = [&] {
    for (const Proc& p : tree)
      if (Running(p)) return false;
    return true;
  };
  if (Until(allEnded, 3000)) return;
  for (const Proc& p : tree)
    if (Running(p)) kill(p.pid, SIGKILL);
  if (!Until(allEnded, 10000)) ADD_FAILURE() << "a process the test started is still running";
}

std::string TmuxPane::Tmux(const std::string& args) {
  // The time limit keeps a hung tmux from blocking the test. Errors are discarded, so a failed
  // command usually looks like empty output.
  return Shell("timeout 10 tmux -L " + socket + " " + args + " 2>/dev/null");
}

// The names are not quoted, so the shell splits them: "1 Enter" sends two keys. Literal would type
// the letters of Enter.
void TmuxPane::Keys(const std::string& names) { Tmux("send-keys " + names); }

void TmuxPane::Literal(const std::string& utf8) { Tmux("send-keys -l " + Quote(utf8)); }

std::string TmuxPane::Screen(bool colours) { return Tmux(std::string("capture-pane -p") + (colours ? " -e" : "")); }

namespace {

// The renditions in force while reading capture-pane -e's text.
struct Pen {
  std::string fg = "d", bg = "d";
  bool bold = false, dim = false, italic = false, underline = false, blink = false, reverse = false,
       hidden = false, struck = false;
};

// Applies one SGR sequence's parameters ("1;38;5;12") to pen.
void ApplySgr(const std::string& params, Pen& pen) {
  std::vector<int> ps;
  std::istringstream in(params);
  for (std::string p; std::getline(in, p, ';');) ps.push_back(p.empty() ? 0 : std::atoi(p.c_str()));
  if (ps.empty()) ps.push_back(0);
  for (size_t i = 0; i < ps.size(); i++) {
    int p = ps[i];
    if (p == 0) pen = Pen{};
    else if (p == 1) pen.bold = true;
    else if (p == 2) pen.dim = true;
    else if (p == 3) pen.italic = true;
    else if (p == 4) pen.underline = true;
    else if (p == 5) pen.blink = true;
    else if (p == 7) pen.reverse = true;
    else if (p == 8) pen.hidden = true;
    else if (p == 9) pen.struck = true;
    else if (p == 22) pen.bold = pen.dim = false;
    else if (p == 23) pen.italic = false;
    else if (p == 24) pen.underline = false;
    else if (p == 25) pen.blink = false;
    else if (p == 27) pen.reverse = false;
    else if (p == 28) pen.hidden = false;
    else if (p == 29) pen.struck = false;
    else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) pen.fg = std::to_string(p >= 90 ? p - 90 + 8 : p - 30);
    else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) pen.bg = std::to_string(p >= 100 ? p - 100 + 8 : p - 40);
    else if (p == 39) pen.fg = "d";
    else if (p == 49) pen.bg = "d";
    else if (p == 38 || p == 48) {
      std::string colour;
      if (i + 2 < ps.size() && ps[i + 1] == 5) {
        colour = std::to_string(ps[i + 2]);
        i += 2;
      } else if (i + 4 < ps.size() && ps[i + 1] == 2) {
        colour = "#" + std::to_string(ps[i + 2]) + "," + std::to_string(ps[i + 3]) + "," + std::to_string(ps[i + 4]);
        i += 4;
      }
      (p == 38 ? pen.fg : pen.bg) = colour;
    }
  }
}

}  // namespace

std::vector<std::string> TmuxPane::Cells() {
  // One capture, and the cursor read right after it.
  const std::string text = Screen(true);
  int cursorX = -1, cursorY = -1;
  std::istringstream(Format("#{?cursor_flag,#{cursor_x} #{cursor_y},-1 -1}")) >> cursorX >> cursorY;
  const int cols = std::stoi("0" + Format("#{pane_width}"));
  std::vector<std::string> out;
  Pen pen;
  std::string row;
  int col = 0;
  auto cell = [&](const std::string& ch, const Pen& at) {
    const bool cursor = static_cast<int>(out.size()) == cursorY && col == cursorX;
    const bool blank = ch == " " || at.hidden;
    const std::string& fg = at.reverse ? at.bg : at.fg;
    const std::string& bg = at.reverse ? at.fg : at.bg;
    row += (blank ? std::string(" ") : ch) + "[" + bg;
    if (!blank || at.underline || at.struck || cursor) {
      row += "/" + fg + (at.bold ? "b" : "") + (at.dim ? "d" : "") + (at.underline ? "u" : "") +
             (at.struck ? "s" : "");
      if (!blank) row += std::string(at.italic ? "i" : "") + (at.blink ? "k" : "");
    }
    row += "]";
    col++;
  };
  auto endRow = [&] {
    // What capture-pane leaves off the end is blank in the default colours.
    while (col < cols) cell(" ", Pen{});
    out.push_back(row);
    row.clear();
    col = 0;
  };
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      endRow();
      i++;
    } else if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = text.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
      if (end == std::string::npos) break;
      if (text[end] == 'm') ApplySgr(text.substr(i + 2, end - i - 2), pen);
      i = end + 1;
    } else {
      size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      cell(text.substr(i, n), pen);
      i += n;
    }
  }
  if (col > 0) endRow();
  while (static_cast<int>(out.size()) < rows) endRow();
  out.resize(static_cast<size_t>(rows));
  return out;
}

std::vector<std::string> TmuxPane::Rows() {
  std::vector<std::string> out;
  std::istringstream in(Screen());
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.push_back(line);
  }
  // Pads or cuts to the pane's height, so callers can index any row even after an empty capture.
  out.resize(static_cast<size_t>(rows));
  return out;
}

std::string TmuxPane::Line(int row) {
  std::istringstream in(Screen());
  std::string line;
  // Rows count from 1 here, while the vector from Rows starts at 0.
  for (int i = 0; i < row && std::getline(in, line);) i++;
  return line;
}

std::string TmuxPane::Format(const std::string& format) { return Tmux("display -p " + Quote(format)); }

std::string TmuxPane::Cursor() {
  std::string s = Format("#{cursor_x} #{cursor_y} #{cursor_flag}");
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

bool TmuxPane::Until(const std::function<bool()>& ok, int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    if (ok()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < until);
  // One last check, for a condition that came true during the final sleep.
  return ok();
}

bool TmuxPane::WaitFor(const std::function<bool(const std::vector<std::string>&)>& pred, int ms) {
  return Until([&] { return pred(Rows()); }, ms);
}

bool TmuxPane::Shows(const std::string& text, int ms) {
  // The capture has a line feed between rows, so text that wraps onto the next row is not found.
  return Until([&] { return Screen().find(text) != std::string::npos; }, ms);
}

bool TmuxPane::Ended() { return Until([&] { return dir.Exists("rc"); }); }

void TmuxPane::Signal(const char* sig) { Shell(std::string("kill -") + sig + " " + File("pid")); }

void AnswerAllButTheLastEnter(TmuxPane& p) {
  ASSERT_TRUE(p.Shows("МОСКВА, 1999")) << p.Screen();
  p.Keys("Enter");
  ASSERT_TRUE(p.Shows("Фамилию")) << p.Screen();
  p.Keys("Иванов Enter Врач Enter 1970 Enter М Enter 01.02.2003 Enter");
  ASSERT_TRUE(p.Shows("ПРАВИЛЬНО ?")) << p.Screen();
  p.Keys("Enter");
  ASSERT_TRUE(p.Shows("ИНСТРУКЦИЯ")) << p.Screen();
  p.Keys("Escape");
  // The answers must wait until the instructions are gone, or that screen could take the first
  // keys.
  ASSERT_TRUE(p.Until([&] { return p.Screen().find("ИНСТРУКЦИЯ") == std::string::npos; })) << p.Screen();
  std::string answers;
  // Starts at 1 to give one answer fewer than there are items; the last "1" is sent without Enter,
  // which leaves its confirmation open. Three items would give " 1 Enter 1 Enter 1".
  for (int i = 1; i < kItemCount; i++) answers += " 1 Enter";
  p.Keys(answers + " 1");
  ASSERT_TRUE(p.Until([&] {
    // Both texts are sought in one capture, so they are known to be on screen together.
    std::string s = p.Screen();
    return s.find(std::to_string(kItemCount) + ". ") != std::string::npos && s.find("ВЫ УВЕРЕНЫ ?") != std::string::npos;
  }, 30000)) << p.Screen();
}
