// The one driver for tests of the built program on a real terminal: a tmux
// pane on a server of the test's own (never the default one). Every wait is
// bounded; the server dies with the driver.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/harness.h"

// Runs command in a shell; its standard output.
std::string Shell(const std::string& command, int* status = nullptr);

class TmuxPane;

// A fresh pane's program through a whole administration (the subject
// Иванов, every answer yes) up to the last answer, whose confirmation
// stays open: the next Enter hands the protocol to the file.
void AnswerAllButTheLastEnter(TmuxPane& p);

class TmuxPane {
 public:
  // Starts the program in a cols x rows pane, in a fresh temporary folder
  // (dir), as TERM=tmux-256color with env in front of it. The script notes
  // the terminal modes before and after, the program's pid and its exit
  // status, then prints DONE. interactive: an interactive shell instead,
  // for job control; redirect goes behind the program's command. program:
  // another command (shell words) in the built program's place.
  explicit TmuxPane(int cols = 80, int rows = 25, const std::string& env = "", bool interactive = false,
                    const std::string& redirect = "", const std::string& program = "");
  ~TmuxPane();

  // A tmux command line (shell words) against this server.
  std::string Tmux(const std::string& args);
  void Keys(const std::string& names);  // key names, as tmux send-keys takes them
  void Literal(const std::string& utf8);  // one burst, as a paste or a fast typist sends it

  std::string Screen(bool colours = false);
  // What the pane shows, one string per row of cells: each cell's
  // character and background, and its text colour and renditions only
  // where they show (on a character other than a blank, on an underlined
  // or struck-through blank, under the cursor while it is shown). A
  // blank's own text colour is never seen, and two renderers may leave it
  // as they like.
  std::vector<std::string> Cells();
  std::vector<std::string> Rows();  // one string per row, trailing blanks cut
  std::string Line(int row);        // from 1
  std::string Format(const std::string& format);
  std::string Cursor();  // "x y visible", from 0

  // Polls until ok holds; false after ms.
  bool Until(const std::function<bool()>& ok, int ms = 10000);
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& rows, int ms = 10000);
  bool Shows(const std::string& text, int ms = 10000);

  bool Ended();  // the program has ended (waits)
  std::string File(const std::string& name) { return dir.Read(name); }
  int Status() { return std::stoi("0" + File("rc")); }
  void Signal(const char* sig);

  TempDir dir;
  std::string socket;
  int rows;
};
