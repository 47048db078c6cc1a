// Running the program on the terminal it was started from: refuse early,
// touching nothing, when there is no usable terminal; otherwise take the
// terminal, run, and give it back as found.
#include <curses.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "console/presenter.h"
#include "terminal/term_caps.h"
#include "terminal/term_locale.h"
#include "terminal/term_presenter.h"
#include "terminal/term_run.h"
#include "terminal/term_state.h"

namespace {

// One line: why, the value it is about, what to do.
int Refuse(const char* why, const char* detail = nullptr, const char* hint = nullptr) {
  fprintf(stderr, "aggression-inventory: %s", why);
  if (detail) fprintf(stderr, " \"%s\"", detail);
  if (hint) fprintf(stderr, "; %s", hint);
  fputc('\n', stderr);
  return 1;
}

// What to install for a terminal type a minimal Debian does not know: kitty
// and foot ship their descriptions in packages of their own, ncurses-term
// has the rest (alacritty, st, ...). They all take xterm's as well.
const char* UnknownTerminalHint(const char* term) {
  static constexpr struct {
    const char* prefix;
    const char* package;
  } kPackages[] = {{"xterm-kitty", "kitty-terminfo"}, {"foot", "foot-terminfo"}};
  const char* package = "ncurses-term";
  for (const auto& p : kPackages)
    if (strncmp(term, p.prefix, strlen(p.prefix)) == 0) package = p.package;
  static char hint[160];
  snprintf(hint, sizeof hint,
           "its description may be in the package %s (apt-get install %s), or start the program with "
           "TERM=xterm-256color",
           package, package);
  return hint;
}

bool Has(const char* cap) { return TermCap(cap) != nullptr; }

// Can ncurses drive this terminal? Asked without sending it anything.
const char* Unusable(const char** hint) {
  const char* term = getenv("TERM");
  if (!term || !*term) return "needs the terminal type in TERM, and it is not set";
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) {
    if (err == -1) return "finds no terminal descriptions (terminfo) for TERM";
    *hint = UnknownTerminalHint(term);
    return "does not know the terminal type TERM";
  }
  const char* why = Has("cup") && Has("clear") ? nullptr : "cannot place the cursor on the terminal TERM";
  del_curterm(cur_term);
  return why;
}

// Appends a terminal capability, without its padding, to out.
void AddCap(const char* cap, char* out, size_t* n, size_t size) {
  for (char c : TermUnpadded(TermCap(cap)))
    if (*n < size) out[(*n)++] = c;
}

// Raw keys, except that Ctrl+C and Ctrl+Z stay signals; Ctrl+\ is a key.
void SetModes() {
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  typeahead(-1);
  termios t;
  if (tcgetattr(STDOUT_FILENO, &t) == 0) {
    t.c_lflag |= ISIG;
    t.c_cc[VQUIT] = _POSIX_VDISABLE;
    tcsetattr(STDOUT_FILENO, TCSADRAIN, &t);
  }
  def_prog_mode();
}

}  // namespace

int RunOnTerminal(void (*program)()) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return Refuse("standard input and output must be a terminal");
  static char32_t high[128];
  bool utf8 = true;
  if (const char* why = TermSetLocale(high, &utf8)) return Refuse(why);
  const char* term = getenv("TERM");
  const char* hint = nullptr;
  if (const char* why = Unusable(&hint)) return Refuse(why, term && *term ? term : nullptr, hint);
  if (!TermSaveModes()) return Refuse("cannot read the terminal's modes");

  TermCatchSignals();
  TermSizeForStart();
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (!screen) {
    TermRestoreModes();
    return Refuse("cannot start on the terminal", term ? term : "");
  }
  TermTaken();
  termWriting = 1;  // until the program runs: the start writes to the terminal
  SetModes();
  const char* noColor = getenv("NO_COLOR");
  TermLook look{};
  look.utf8 = utf8;
  look.colour = has_colors() && !(noColor && *noColor) && start_color() == OK;
  // A direct-colour description takes the colour numbers past 7 as red,
  // green and blue (11 is all but black): bright text goes as bold there,
  // as on 8 colours.
  bool direct = COLORS > 256 || tigetflag("RGB") > 0;
  look.bright = look.colour && COLORS >= 16 && COLOR_PAIRS >= 128 && !direct;
  TermSetLook(look);
  TermDirectStart(look);
  idlok(stdscr, TRUE);

  char reset[256];
  size_t n = 0;
  // Cleared first: a terminal without an alternate screen would go on
  // showing the last screen, with the shell writing into it.
  for (const char* cap : {"sgr0", "clear", "cnorm", "rmcup"}) AddCap(cap, reset, &n, sizeof reset);
  if (Has("Ss")) AddCap("Se", reset, &n, sizeof reset);  // the description's cursor shape back
  TermArmCrashReset(reset, n);

  TermPresenter presenter(utf8 ? nullptr : high);
  Presenter* previous = AttachPresenter(&presenter);
  termWriting = 0;
  program();
  AttachPresenter(previous);
  TermLeave();
  delscreen(screen);
  return 0;
}
