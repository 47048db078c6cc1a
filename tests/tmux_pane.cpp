/*
 * Runs a program in a tmux server of its own, so that a test can type keys and read the terminal
 * as text. The constructor writes a shell script that starts the program and leaves its process
 * number, exit code and terminal settings as files in the temporary folder. Commands go through
 * Shell, and since the program draws in its own time, the waiting methods poll with Until instead
 * of reading once. The destructor ends the server and what ran in it.
 */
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
