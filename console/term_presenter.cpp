// Placeholder terminal presenter: draws every cell, maps a few keys.
#include <curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>

#include "console/cp866.h"
#include "console/presenter.h"
#include "console/terminal.h"

namespace {

class CursesPresenter : public Presenter {
 public:
  void Show(const Screen& s) override {
    for (int r = 0; r < kScreenRows; r++)
      for (int c = 0; c < kScreenCols; c++) {
        wchar_t w[2] = {static_cast<wchar_t>(cp866::kGlyphs[s.cells[r][c].code]), 0};
        cchar_t cc;
        setcchar(&cc, w, 0, 0, nullptr);
        mvadd_wch(r, c, &cc);
      }
    curs_set(CursorVisible(s.cursor) ? 1 : 0);
    // Has to follow the cell loop, because each mvadd_wch moves the cursor too.
    move(s.top + s.row - 2, s.left + s.col - 2);
    refresh();
  }
  KeyCode ReadKey() override {
    // Keys without a mapping, and getch errors, are dropped and the wait goes on.
    for (;;) {
      int c = getch();
      // Tested before the general range, which would pass a line feed on as 10 instead of 13.
      if (c == '\n' || c == '\r') return key::kEnter;
      if (c == KEY_F(1)) return key::kF1;
      if (c == KEY_UP) return key::kUp;
      if (c == KEY_DOWN) return key::kDown;
      if (c > 0 && c < 256) return static_cast<KeyCode>(c);
    }
  }
  void Beep() override {
    fputs("\a", stdout);
    // Without the flush the bell could sit in the stdout buffer.
    fflush(stdout);
  }
  void Size(int* rows, int* cols) override { getmaxyx(stdscr, *rows, *cols); }
};

}  // namespace

int RunOnTerminal(void (*program)()) {
  if (!isatty(0) || !isatty(1)) {
    fputs("aggression-inventory: needs a terminal\n", stderr);
    return 1;
  }
  // Must precede initscr, so that curses writes wide characters in the user's encoding.
  setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  // Makes getch deliver arrows and F1 as the single KEY_ codes ReadKey tests for.
  keypad(stdscr, TRUE);
  set_escdelay(25);
  CursesPresenter presenter;
  AttachPresenter(&presenter);
  program();
  // Detached before the local presenter goes out of scope.
  AttachPresenter(nullptr);
  endwin();
  return 0;
}
