// Putting the screen model on the terminal. Only cells that differ from
// what was shown last go out: directly where the terminal allows it
// (term_direct.cpp), else through ncurses, which sends only what the
// terminal lacks. The terminal's size, from the one newterm starts with, and
// the first frame ncurses draws are this file's alone.
#include <curses.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "console/toosmall.h"
#include "terminal/term_caps.h"
#include "terminal/term_presenter.h"
#include "terminal/term_state.h"

namespace {

// The terminal's size, bounded; false when it has none.
bool BoundedSize(int* rows, int* cols) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  *rows = ws.ws_row < kTermMaxRows ? ws.ws_row : kTermMaxRows;
  *cols = ws.ws_col < kTermMaxCols ? ws.ws_col : kTermMaxCols;
  return true;
}

}  // namespace

namespace {

void SetSize(const char* name, int value) {
  char text[8];
  snprintf(text, sizeof text, "%d", value);
  setenv(name, text, 1);
}

// A size given in the environment, held to what the presenter can hold.
void BoundEnvironment(const char* name, int most) {
  const char* value = getenv(name);
  if (value && atoi(value) > most) SetSize(name, most);
}

}  // namespace

// newterm takes LINES and COLUMNS over the terminal's own size, and a
// shell may have left them behind from another window: they are set to the
// terminal's size here. A terminal with no size of its own (a serial line)
// has only them to say it: they stay, bounded. (Without them,
// use_env(FALSE), ncurses would take the description's size, which the
// linux console's lacks; use_tioctl would take the size unbounded.)
void TermSizeForStart() {
  int rows, cols;
  if (!BoundedSize(&rows, &cols)) {
    BoundEnvironment("LINES", kTermMaxRows);
    BoundEnvironment("COLUMNS", kTermMaxCols);
    return;
  }
  SetSize("LINES", rows);
  SetSize("COLUMNS", cols);
}

void TermFollowSize() {
  int rows, cols;
  if (BoundedSize(&rows, &cols)) resize_term(rows, cols);
}

TermPresenter::TermPresenter(const char32_t* highBytes) { KeyDecoderInit(decoder, highBytes); }

bool TermPresenter::TooSmall() { return LINES < kScreenRows || COLS < kScreenCols; }

namespace {

// Until ncurses has once been left and resumed it sends out every cursor
// move on its own: a frame it draws went out in some fifty writes. Left
// and resumed before the first frame it draws, a frame goes out in one;
// that costs leaving the alternate screen and entering it again, which a
// terminal that takes direct output at 80x25 is spared.
void BeforeCursesDraws() {
  static bool resumed = false;
  if (resumed) return;
  resumed = true;
  if (!isendwin()) endwin();
  refresh();
}

// In place of a screen that would not fit: what size is needed.
void ShowTooSmall() {
  TooSmallText text;
  LayOutTooSmall(COLS, LINES, MB_CUR_MAX > 1 ? L'×' : L'x', &text);
  BeforeCursesDraws();
  erase();
  curs_set(0);
  leaveok(stdscr, TRUE);
  for (int y = 0; y < text.count; y++) mvaddwstr(y, 0, text.row[y]);
  refresh();
}

// The cursor's shape where terminfo can set it (Ss; Se, in the reset,
// sets the description's default): DECSCUSR 3, a blinking underline, for a shape
// low in the cell as the edit cursor's 0x0607 is, else 1, a blinking block.
// Elsewhere the terminal's own cursor stays.
int ShapeStyle(int16_t shape) { return (shape >> 8 & 0x1F) >= 4 ? 3 : 1; }

void SendShape(int16_t shape, int* sent) {
  static const char* ss = TermCap("Ss");
  if (!ss || !CursorVisible(shape) || ShapeStyle(shape) == *sent) return;
  *sent = ShapeStyle(shape);
  const char* out = tiparm(ss, *sent);
  if (!out) return;
  ssize_t n = write(STDOUT_FILENO, out, strlen(out));
  (void)n;
}

// Marks output under way: a signal that ends the program then acts at
// once, since the write may wait for ever on a terminal that reads nothing.
struct Writing {
  Writing() { termWriting = 1; }
  ~Writing() { termWriting = 0; }
};

}  // namespace

namespace {

void Bell() {
  ssize_t n = write(STDOUT_FILENO, "\a", 1);
  (void)n;
}

}  // namespace

void TermPresenter::Show(const Screen& s) {
  Writing writing;
  model = &s;
  if (bellDue) Bell(), bellDue = false;
  if (TooSmall()) {
    if (!small) {
      TermDirectRelease();
      ShowTooSmall();
    }
    small = true;
    return;
  }
  if (small) {
    small = false;
    shownValid = false;
    erase();
  }
  // Only the rows changed since they were shown are looked at.
  uint32_t rows = 0;
  for (int r = 0; r < kScreenRows; r++)
    if (!shownValid || s.rowChanges[r] != shown.rowChanges[r]) rows |= 1u << r;
  if (TermDirectShow(s, !shownValid, rows)) {
    SendShape(s.cursor, &shownShape);
    shownCursor = s.cursor;
    Keep(s, rows);
    return;
  }
  BeforeCursesDraws();
  for (int r = 0; r < kScreenRows; r++)
    for (int c = 0; c < kScreenCols && (rows >> r & 1); c++) {
      const Cell& a = s.cells[r][c];
      const Cell& b = shown.cells[r][c];
      if (shownValid && a.code == b.code && a.fg == b.fg && a.bg == b.bg) continue;
      TermDrawCell(r, c, a);
    }
  if (!shownValid || s.cursor != shownCursor) {
    bool visible = CursorVisible(s.cursor);
    curs_set(visible ? 1 : 0);
    // A hidden cursor may stay wherever the last change left it.
    leaveok(stdscr, visible ? FALSE : TRUE);
    shownCursor = s.cursor;
  }
  if (CursorVisible(s.cursor)) {
    CellPos at = CursorCell(s);
    move(at.row, at.col);
  }
  refresh();
  SendShape(s.cursor, &shownShape);
  Keep(s, rows);
}

void TermPresenter::Keep(const Screen& s, uint32_t rows) {
  for (int r = 0; r < kScreenRows; r++)
    if (rows >> r & 1) {
      memcpy(shown.cells[r], s.cells[r], sizeof shown.cells[r]);
      shown.rowChanges[r] = s.rowChanges[r];
    }
  shownValid = true;
}

void TermPresenter::Redraw() {
  clearok(curscr, TRUE);
  shownValid = false;
  shownCursor = -1;
  shownShape = 0;  // the terminal may have its own again (after Ctrl+Z)
  small = false;  // the message, if still needed, shows the new size
  erase();
  if (model) Show(*model);
}

void TermPresenter::Beep() {
  if (KeyWaiting()) {
    bellDue = true;
    return;
  }
  Writing writing;
  bellDue = false;
  Bell();
}

