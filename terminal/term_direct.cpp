// Direct output, with the sequences of the terminal's description
// (terminfo), for every terminal that places the cursor and sets colours in
// a UTF-8 locale: the changed cells go out with the shortest moves and only
// the colour that changes, and the terminal keeps its colours between
// updates. ncurses puts them back to normal after every update and sets
// both colours of a pair each time; for a typed character that was 26 bytes
// where 2 do. Erases, scrolls and repeats are used where the description
// has them; erases only where it says they leave the background colour
// (bce), and without it the rows a scroll brings in are written again.
// Other terminals keep going through ncurses.
#include <curses.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "console/colours.h"
#include "console/cp866.h"
#include "terminal/term_caps.h"
#include "terminal/term_state.h"

namespace {

struct Caps {
  const char *cup, *hpa, *vpa, *cuf, *cub, *cuu, *cud, *ech, *el, *csr, *indn, *rin, *sgr0, *setaf, *setab, *clear,
      *cr, *bold, *ind, *ri;
};

Caps caps;
// The capabilities worked out once for every value in use: tiparm is slow
// beside the rest of an update.
struct Table {
  std::string cup[kScreenRows][kScreenCols], hpa[kScreenCols], vpa[kScreenRows], cuf[kScreenCols],
      cub[kScreenCols], cuu[kScreenRows], cud[kScreenRows], lf[kScreenRows], ech[kScreenCols + 1],
      rep[kScreenCols], setaf[16], setab[8], bold, sgr0, cr, wholeRegion;
};
Table* table = nullptr;
bool on = false;
bool valid = false;    // shown matches the terminal
bool dirty = false;    // the terminal differs from what ncurses believes
int cursorShown = -1;
Cell shown[kScreenRows][kScreenCols];
int row = -1, col = -1;  // the terminal's cursor; -1 unknown
// Row after whose last column the cursor waits to wrap, -1 none: the next
// character goes to the start of the row below (am and xenl).
int wrapRow = -1;
bool wrapWrites = false;
int endRow = -1, endCol = -1;  // where the cursor is to stand once drawn; -1 hidden
int fg = -1, bg = -1;    // the terminal's colours; -1 unknown
// Eight colours: the bright text colours (8-15) are their dark ones in
// bold, and only a reset ends bold. With 16, setaf has them all.
bool eight = false;
// Erases and scrolls fill with the colour in force (bce); without it with
// the terminal's own, which the cells they leave are taken not to show.
bool bce = false;
// A terminal larger than the screen: beyond it the terminal's own colours
// stay, so nothing that reaches past the screen's cells goes out in ours
// (a line erase; a clear or a scroll only after a reset, also without bce:
// tmux, whose description lacks it, fills in the colour in force).
bool wide = false;
constexpr uint8_t kUnknownBg = 0xFF;
bool cursorSetsPen = true;  // hiding or showing the cursor may change the colours
std::string out;

// A control sequence with the parameters that are 1, their default, left
// out, as ECMA-48 lets them be: "\e[1;5H" as "\e[;5H", "\e[1S" as "\e[S".
std::string Shortest(const std::string& s) {
  if (s.size() < 3 || s.compare(0, 2, "\033[") != 0 || !strchr("HABCDGdSTXb", s.back())) return s;
  std::string params = s.substr(2, s.size() - 3);
  if (params.find_first_not_of("0123456789;") != std::string::npos) return s;
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t end = params.find(';', start);
    std::string p = params.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (start > 0) out += ';';
    if (p != "1") out += p;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  while (!out.empty() && out.back() == ';') out.pop_back();
  return "\033[" + out + s.back();
}

// A capability with its parameters, without padding, at its shortest.
std::string Param(const char* cap, int a = 0, int b = 0) {
  return cap ? Shortest(TermUnpadded(tiparm(cap, a, b))) : "";
}

bool Blank(const Cell& c) { return c.code == 0 || c.code == ' '; }

// Whether the terminal would show a and b alike: a blank's text colour
// does not show.
bool Same(const Cell& a, const Cell& b) {
  if (Blank(a) || Blank(b)) return Blank(a) && Blank(b) && a.bg == b.bg;
  return a.code == b.code && a.fg == b.fg && a.bg == b.bg;
}

// What the terminal shows for a cell: code 0 is a blank.
char32_t Glyph(const Cell& c) { return c.code == 0 ? U' ' : cp866::kGlyphs[c.code]; }

int Utf8Length(const Cell& c) { return cp866::Utf8Length(Glyph(c)); }

// The shortest way from the cursor to (r, c): CUP, or a move down or up
// and one along the row (each of them none, absolute or relative).
std::string MoveText(int r, int c) {
  static const std::string backspaces[5] = {"", "\b", "\b\b", "\b\b\b", "\b\b\b\b"};
  static const std::string none;
  std::string& cup = table->cup[r][c];
  if (cup.empty()) cup = Param(caps.cup, r, c);
  if (row < 0 || col < 0) return cup;
  // The shorter of a and b, where an empty b is a move the terminal lacks.
  auto pick = [](const std::string* a, const std::string& b) {
    return !b.empty() && (!a || b.size() < a->size()) ? &b : a;
  };
  const std::string* down = r == row ? &none : nullptr;
  if (r != row) {
    down = pick(down, table->vpa[r]);
    down = pick(down, r > row ? table->cud[r - row] : table->cuu[row - r]);
    if (r > row) down = pick(down, table->lf[r - row]);
  }
  const std::string* along = c == col ? &none : nullptr;
  if (c != col) {
    along = pick(along, table->hpa[c]);
    if (c == 0) along = pick(along, table->cr);
    if (c > col) along = pick(along, table->cuf[c - col]);
    if (c < col) along = pick(along, col - c <= 4 ? backspaces[col - c] : table->cub[col - c]);
  }
  if (!down || !along || down->size() + along->size() >= cup.size()) return cup;
  return *down + *along;
}

void MoveTo(int r, int c) {
  if (row == r && col == c) return;
  out += MoveText(r, c);
  row = r, col = c;
  wrapRow = -1;
}

// Before a character at (r, c): a cursor waiting to wrap into it needs no move.
void MoveToWrite(int r, int c) {
  if (c == 0 && wrapRow == r - 1 && wrapRow >= 0) row = r, col = 0, wrapRow = -1;
  MoveTo(r, c);
}

// After writing up to column c - 1 of row r.
void WroteUpTo(int r, int c) {
  col = c;
  // Past the last column the cursor waits to wrap: say nothing about it
  // but that the next character goes to the row below. On a wider
  // terminal it stands beyond the screen.
  if (col == kScreenCols) row = col = -1, wrapRow = wrapWrites && !wide ? r : -1;
}

// The parameters of a sequence that only sets graphic renditions (CSI
// Ps;... m), "0" for none; false for any other sequence.
bool SgrParams(const std::string& s, std::string* params) {
  if (s.size() < 3 || s.compare(0, 2, "\033[") != 0 || s.back() != 'm') return false;
  *params = s.substr(2, s.size() - 3);
  if (params->find_first_not_of("0123456789;") != std::string::npos) return false;
  if (params->empty()) *params = "0";
  return true;
}

// The sequences in turn, as one where every one of them only sets
// renditions: "\e[30m\e[47m" as "\e[30;47m", which ECMA-48 lets them be.
void AddRenditions(std::initializer_list<const std::string*> parts) {
  std::string joined, params;
  size_t n = 0;
  for (const std::string* p : parts) {
    if (p->empty()) continue;
    if (!SgrParams(*p, &params)) {
      for (const std::string* q : parts) out += *q;
      return;
    }
    joined += (n++ ? ";" : "") + params;
  }
  if (n == 1)
    for (const std::string* q : parts) out += *q;
  else if (n > 1)
    out += "\033[" + joined + "m";
}

// Sets text colour f (-1: any, the one in force stays, even unknown) and
// background b.
void Pen(int f, int b) {
  static const std::string none;
  if (f < 0) f = fg;
  if (f == fg && b == bg) return;
  if (eight && f >= 0 && (fg < 0 || (fg >= 8 && f < 8))) {
    // Bold ends only with a reset, which takes the colours with it.
    AddRenditions({&table->sgr0, f >= 8 ? &table->bold : &none, &table->setaf[f], &table->setab[b]});
  } else {
    AddRenditions({eight && f >= 8 && fg < 8 ? &table->bold : &none, f >= 0 && f != fg ? &table->setaf[f] : &none,
                   b != bg ? &table->setab[b] : &none});
  }
  fg = f, bg = b;
}

void Put(int r, int c, const Cell& cell, bool exact = false) {
  // A blank shows no text colour: the one in force stays, but where the
  // cursor is to stand (some terminals draw it in that colour).
  exact = exact || (r == endRow && c == endCol);
  Pen(Blank(cell) && !exact ? -1 : cell.fg & 15, cell.bg & 7);
  char utf8[4];
  out.append(utf8, cp866::EncodeUtf8(Glyph(cell), utf8));
  shown[r][c] = Cell{cell.code, static_cast<uint8_t>(fg), static_cast<uint8_t>(bg)};  // as the terminal has it
  WroteUpTo(r, c + 1);
}

// Bytes for n cells of a character of len bytes: written out, or the first
// and REP for the rest.
size_t RunBytes(int n, int len) {
  size_t plain = static_cast<size_t>(n) * static_cast<size_t>(len);
  if (n < 2 || len != 1 || table->rep[n - 1].empty()) return plain;
  return std::min(plain, static_cast<size_t>(len) + table->rep[n - 1].size());
}

// Cells r, from c up to end, take blanks in the pen's colours, or in the
// terminal's own (inPen false).
void Erased(int r, int c, int end, bool inPen = true) {
  uint8_t b = inPen ? static_cast<uint8_t>(bg) : kUnknownBg;
  for (; c < end; c++) shown[r][c] = Cell{' ', static_cast<uint8_t>(fg), b};
}

// Clears and scrolls fill the whole width: with the pen's colours only
// where it is the screen's.
bool FillsInPen() { return bce && !wide; }

// Back to the terminal's own colours, before a fill that must leave them.
void PenReset() {
  out += table->sgr0;
  fg = bg = -1;
}

// Bytes of the terminal's commands, about as xterm's description gives them:
// what an erase or a scroll must save to be worth sending.
constexpr int kMoveBytes = 6;         // a cursor move to a changed run
constexpr int kMovePastErase = 4;     // the move behind an erase that leaves the cursor
constexpr int kEraseBytes = 5;        // an erase of a run of blanks
constexpr int kEraseRun = 4;          // blanks: a shorter run is written out
constexpr int kScrollBytes = 18;      // scroll region, scroll, region back

// A run of blanks in one background from column c, over cells that need
// it, goes by one erase when that is shorter than writing the blanks.
// Returns the columns done, 0 when they are to be written.
int EraseRun(const Cell* want, int r, int c) {
  int k = 0, last = 0;
  for (; c + k < kScreenCols && Blank(want[c + k]) && want[c + k].bg == want[c].bg; k++)
    if (!Same(shown[r][c + k], want[c + k])) last = k + 1;
  if (!bce || !Blank(want[c]) || last < kEraseRun) return 0;
  bool toEnd = c + k == kScreenCols && !wide;
  // An erase needs only the background; the blanks get their own text
  // colour only for a cursor that is to stand on them.
  int f = endRow == r && endCol >= c && endCol < c + k ? want[c].fg & 15 : -1;
  std::string erase = toEnd ? Param(caps.el) : table->ech[last];
  // An erase leaves the cursor: a move follows if more of the row changes;
  // writing the blanks needs a move back if the cursor is to stand on the first.
  bool more = false;
  for (int j = c + last; j < kScreenCols && !more; j++) more = !Same(shown[r][j], want[j]);
  size_t write = RunBytes(last, 1) + (!more && endRow == r && endCol == c ? kMovePastErase : 0);
  // Both take the same colours. Even, the erase: a cursor left at the
  // start of a run is often where the next row's run starts too.
  if (erase.empty() || erase.size() + (more ? kMovePastErase : 0) > write) return 0;
  MoveTo(r, c);
  Pen(f, want[c].bg & 7);
  out += erase;
  int end = toEnd ? kScreenCols : c + last;
  Erased(r, c, end);
  return end - c;
}

// Behind a written cell at column c - 1: rewrites the few unchanged cells
// up to the next change when that is shorter than moving over them.
// Returns the column to go on from.
int BridgeGap(const Cell* want, int r, int c) {
  int g = c;
  while (g < kScreenCols && Same(shown[r][g], want[g])) g++;
  if (g == kScreenCols || row < 0) return c;
  size_t rewrite = 0;
  bool samePen = true;
  for (int j = c; j < g; j++) {
    rewrite += Utf8Length(want[j]);
    samePen = samePen && (Blank(want[j]) ? (want[j].bg & 7) == bg : (want[j].fg & 15) == fg && (want[j].bg & 7) == bg);
  }
  if (!samePen || rewrite > MoveText(r, g).size()) return c;
  for (; c < g; c++) Put(r, c, want[c]);
  return c;
}

// Behind the character just written at column c - 1: the same character in
// the same colours on the following cells, up to the last that needs it,
// goes by REP (repeat the preceding graphic character) when that is
// shorter. Right behind the character, with no control in between, and
// within the row: only there do terminals agree on what REP repeats (xterm
// repeats the last character it printed whatever came after, ECMA-48
// leaves that undefined). Only for ASCII: tmux, also when it passes for
// xterm, repeats nothing after a character of more than one byte, and
// ncurses itself sends REP in a UTF-8 locale never.
// Returns the column to go on from.
int Repeat(const Cell* want, int r, int c) {
  if (row < 0) return c;
  const Cell written = shown[r][c - 1];
  int last = -1;
  for (int j = c; j < kScreenCols && Same(written, want[j]); j++)
    if (!Same(shown[r][j], want[j])) last = j;
  // libvterm takes a REP that ends on the last column but one as ending
  // on the last: it goes on to the end, or stops a cell earlier.
  if (last == kScreenCols - 2) last = Same(written, want[kScreenCols - 1]) ? kScreenCols - 1 : last - 1;
  if (last < c) return c;
  int n = last - c + 1, len = Utf8Length(written);
  if (len != 1 || table->rep[n].empty() || table->rep[n].size() >= static_cast<size_t>(n * len)) return c;
  out += table->rep[n];
  for (int j = c; j <= last; j++) shown[r][j] = written;
  WroteUpTo(r, last + 1);
  return last + 1;
}

void Row(const Screen& s, int r) {
  const Cell* want = s.cells[r];
  for (int c = 0; c < kScreenCols;) {
    if (Same(shown[r][c], want[c])) {
      c++;
    } else if (int erased = EraseRun(want, r, c)) {
      c += erased;
    } else {
      MoveToWrite(r, c);
      Put(r, c, want[c]);
      c = BridgeGap(want, r, Repeat(want, r, c + 1));
    }
  }
}

bool RowSame(const Cell* a, const Cell* b) {
  for (int c = 0; c < kScreenCols; c++)
    if (!Same(a[c], b[c])) return false;
  return true;
}

// Equal for rows that look alike.
uint32_t RowHash(const Cell* a) {
  uint32_t h = 2166136261u;
  for (int c = 0; c < kScreenCols; c++) {
    uint32_t v = Blank(a[c]) ? 0x10000u | a[c].bg : a[c].code | a[c].fg << 8 | a[c].bg << 12;
    h = (h ^ v) * 16777619u;
  }
  return h;
}

// About what turning row a into row b costs, in bytes: a move per changed
// run, then its text, or one erase for blanks.
int RowCost(const Cell* a, const Cell* b) {
  int cost = 0;
  for (int c = 0; c < kScreenCols;) {
    if (Same(a[c], b[c])) {
      c++;
      continue;
    }
    cost += kMoveBytes;
    if (Blank(b[c])) {
      int start = c;
      while (c < kScreenCols && Blank(b[c]) && b[c].bg == b[start].bg) c++;
      cost += c - start >= kEraseRun && bce ? kEraseBytes : c - start;
      continue;
    }
    for (; c < kScreenCols && !Same(a[c], b[c]) && !Blank(b[c]); c++) cost += Utf8Length(b[c]);
  }
  return cost;
}

// The rows as shown and as wanted, and what it costs to turn one into the
// other, worked out when first needed.
struct RowMoves {
  explicit RowMoves(const Screen& screen) : s(screen) {
    for (int r = 0; r < kScreenRows; r++) {
      was[r] = RowHash(shown[r]), now[r] = RowHash(s.cells[r]);
      changed += was[r] != now[r] || !RowSame(shown[r], s.cells[r]);
    }
    memset(cost, -1, sizeof cost);
    uint8_t b = !FillsInPen() ? kUnknownBg : bg < 0 ? static_cast<uint8_t>(kBlack) : static_cast<uint8_t>(bg);
    for (Cell& c : blank) c = Cell{' ', kYellow, b};
  }
  // Shown row from stands as wanted row to.
  bool Moved(int from, int to) const { return was[from] == now[to] && RowSame(shown[from], s.cells[to]); }
  // From shown row from, or a blank one (kScreenRows), to wanted row to.
  int Cost(int from, int to) {
    if (cost[from][to] < 0) cost[from][to] = RowCost(from == kScreenRows ? blank : shown[from], s.cells[to]);
    return cost[from][to];
  }

  const Screen& s;
  uint32_t was[kScreenRows], now[kScreenRows];
  int changed = 0;
  int cost[kScreenRows + 1][kScreenRows];
  Cell blank[kScreenCols];
};

struct ScrollPlan {
  int top = 0, bottom = 0;  // the region
  int shift = 0;            // rows up (> 0) or down (< 0); 0 none
  int gain = 0;             // bytes saved
};

// What scrolling rows top..bottom by shift saves over writing them again:
// the rows scrolled out of the region come in blank.
int ScrollGain(RowMoves& m, int top, int bottom, int shift) {
  int before = 0, then = kScrollBytes;
  for (int j = top; j <= bottom; j++) {
    before += m.Cost(j, j);
    int from = j + shift;
    then += m.Cost(from >= top && from <= bottom ? from : kScreenRows, j);
  }
  return before - then;
}

// Every run of at least two changed rows that moved together by shift is a
// candidate; the best so far stays in best.
void ConsiderRuns(RowMoves& m, int shift, ScrollPlan& best) {
  for (int r = 0; r < kScreenRows;) {
    int first = r, moved = 0;
    for (; r < kScreenRows && r + shift >= 0 && r + shift < kScreenRows && m.Moved(r + shift, r); r++)
      moved += m.was[r] != m.now[r];
    if (moved >= 2) {
      int top = shift > 0 ? first : first + shift, bottom = shift > 0 ? r - 1 + shift : r - 1;
      int gain = ScrollGain(m, top, bottom, shift);
      if (gain > best.gain) best = ScrollPlan{top, bottom, shift, gain};
    }
    if (r == first) r++;
  }
}

// Sends the scroll and moves what the terminal shows along with it.
void Scroll(const Screen& s, const ScrollPlan& plan) {
  int top = plan.top, bottom = plan.bottom, k = plan.shift > 0 ? plan.shift : -plan.shift;
  int freed = plan.shift > 0 ? bottom : top;
  if (FillsInPen())
    Pen(-1, s.cells[freed][kScreenCols / 2].bg & 7);
  else if (wide)
    PenReset();
  out += Param(caps.csr, top, bottom);
  if (caps.indn && caps.rin) {
    out += Param(plan.shift > 0 ? caps.indn : caps.rin, k);
  } else {
    // A line at a time from the region's edge, as the Linux console has it.
    out += Param(caps.cup, plan.shift > 0 ? bottom : top, 0);
    std::string line = TermUnpadded(plan.shift > 0 ? caps.ind : caps.ri);
    for (int i = 0; i < k; i++) out += line;
  }
  out += table->wholeRegion;
  row = col = -1, wrapRow = -1;  // a scroll region homes the cursor on most terminals
  if (plan.shift > 0) {
    for (int r = top; r <= bottom; r++)
      if (r + k <= bottom)
        memcpy(shown[r], shown[r + k], sizeof shown[r]);
      else
        Erased(r, 0, kScreenCols, FillsInPen());
  } else {
    for (int r = bottom; r >= top; r--)
      if (r - k >= top)
        memcpy(shown[r], shown[r - k], sizeof shown[r]);
      else
        Erased(r, 0, kScreenCols, FillsInPen());
  }
}

// Rows that moved up or down together go by one scroll of a region, when
// that is cheaper than writing them again. Looked for only when at least
// three rows changed; returns the rows scrolled.
uint32_t ScrollIfMoved(const Screen& s, uint32_t rows) {
  if (!caps.csr || !((caps.indn && caps.rin) || (caps.ind && caps.ri)) || __builtin_popcount(rows) < 3) return 0;
  RowMoves moves(s);
  if (moves.changed < 3) return 0;
  ScrollPlan best;
  for (int k = 1; k < kScreenRows - 2; k++)
    for (int shift : {-k, k}) ConsiderRuns(moves, shift, best);
  if (best.shift == 0) return 0;
  Scroll(s, best);
  return (2u << best.bottom) - (1u << best.top);
}

void Flush() {
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = write(STDOUT_FILENO, out.data() + done, out.size() - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n < 0 && errno != EINTR && errno != EAGAIN)
      break;
  }
  out.clear();
}

}  // namespace

void TermDirectStart(const TermLook& look) {
  caps = Caps{TermCap("cup"),   TermCap("hpa"),  TermCap("vpa"),  TermCap("cuf"),   TermCap("cub"),
              TermCap("cuu"),   TermCap("cud"),  TermCap("ech"),  TermCap("el"),    TermCap("csr"),
              TermCap("indn"),  TermCap("rin"),  TermCap("sgr0"), TermCap("setaf"), TermCap("setab"),
              TermCap("clear"), TermCap("cr"),   TermCap("bold"), TermCap("ind"),   TermCap("ri")};
  // The last cell must take a character without scrolling.
  bool lastCell = tigetflag("am") <= 0 || tigetflag("xenl") > 0;
  wrapWrites = tigetflag("am") > 0 && tigetflag("xenl") > 0;
  bce = tigetflag("bce") > 0;
  eight = !look.bright;
  // The user may ask for ncurses alone, for a terminal that does not do
  // what its description says.
  const char* curses = getenv("AGGRESSION_INVENTORY_NCURSES");
  on = look.utf8 && look.colour && lastCell && caps.cup && caps.setaf && caps.setab && caps.sgr0 && caps.clear &&
       (!eight || caps.bold) && !(curses && *curses);
  valid = false;
  if (!on) return;
  static Table t;
  for (int r = 0; r < kScreenRows; r++) {
    t.vpa[r] = Param(caps.vpa, r);  // cup as needed: most are never used
    t.cuu[r] = r ? Param(caps.cuu, r) : std::string();
    t.cud[r] = r ? Param(caps.cud, r) : std::string();
  }
  // Line feeds down the rows where the description moves down by one and
  // the terminal's driver sends a line feed as it is (ncurses' modes).
  termios modes;
  const char* cud1 = TermCap("cud1");
  if (cud1 && !strcmp(cud1, "\n") && tcgetattr(STDOUT_FILENO, &modes) == 0 &&
      !((modes.c_oflag & OPOST) && (modes.c_oflag & (ONLCR | OCRNL | ONLRET))))
    for (int r = 1; r < kScreenRows; r++) t.lf[r] = std::string(static_cast<size_t>(r), '\n');
  for (int c = 0; c < kScreenCols; c++) {
    t.hpa[c] = Param(caps.hpa, c);
    t.cuf[c] = c ? Param(caps.cuf, c) : std::string();
    t.cub[c] = c ? Param(caps.cub, c) : std::string();
  }
  for (int n = 1; n <= kScreenCols; n++) t.ech[n] = Param(caps.ech, n);
  // REP where the description's rep is the character and CSI n b: the
  // character is then written as UTF-8 here, and REP alone sent after it.
  if (const char* rep = TermCap("rep"); rep && TermUnpadded(tiparm(rep, 'x', 5)) == "x\033[4b")
    for (int n = 1; n < kScreenCols; n++) t.rep[n] = Shortest("\033[" + std::to_string(n) + "b");
  t.cr = caps.cr ? TermUnpadded(caps.cr) : std::string();
  // Setting the whole screen as the region: its parameters are the defaults.
  t.wholeRegion = Param(caps.csr, 0, kScreenRows - 1);
  if (t.wholeRegion == "\033[1;" + std::to_string(kScreenRows) + "r") t.wholeRegion = "\033[r";
  for (int f = 0; f < 16; f++) t.setaf[f] = Param(caps.setaf, kCursesColour[f & 7] + (eight ? 0 : f & 8));
  for (int b = 0; b < 8; b++) t.setab[b] = Param(caps.setab, kCursesColour[b]);
  t.bold = Param(caps.bold);
  // Whether civis or cnorm hold a CSI ... m, which would set renditions.
  cursorSetsPen = false;
  for (const char* cap : {"civis", "cnorm"})
    for (const char* p = TermCap(cap); p && (p = strstr(p, "\033[")); p += 2) {
      size_t n = strspn(p + 2, "0123456789;?");
      cursorSetsPen = cursorSetsPen || p[2 + n] == 'm';
    }
  // The reset without what it does to the character sets (ESC ( B, SI):
  // they are never switched here, and it joins the colours after it.
  t.sgr0 = Param(caps.sgr0);
  if (t.sgr0.compare(0, 3, "\033(B") == 0) t.sgr0.erase(0, 3);
  if (!t.sgr0.empty() && t.sgr0.back() == '\017') t.sgr0.pop_back();
  table = &t;
}

bool TermDirectShow(const Screen& s, bool fresh, uint32_t rows) {
  if (!on) return false;
  if (LINES < kScreenRows || COLS < kScreenCols) {
    TermDirectRelease();
    return false;
  }
  bool larger = LINES > kScreenRows || COLS > kScreenCols;
  if (larger != wide) fresh = true;
  wide = larger;
  if (isendwin()) {
    // Back from a stop: ncurses takes the terminal again first.
    clearok(curscr, TRUE);
    erase();
    refresh();
    fresh = true;
  }
  // The cursor is shown and hidden through ncurses, which keeps track of
  // it; where the description's civis or cnorm set renditions, that puts
  // the colours back to the defaults on the way.
  bool visible = CursorVisible(s.cursor);
  CellPos end = CursorCell(s);
  endRow = visible ? end.row : -1, endCol = visible ? end.col : -1;
  bool all = fresh || !valid;
  if (all) cursorShown = -1;
  if (!visible && cursorShown != 0) {
    curs_set(0);
    if (cursorSetsPen) fg = bg = -1;
  }
  if (all) {
    fg = bg = -1;
    if (FillsInPen()) {
      // With the text colour of the first character, which follows.
      const Cell* first = &s.cells[0][0];
      while (first < &s.cells[kScreenRows - 1][kScreenCols - 1] && Blank(*first)) first++;
      Pen(first->fg & 15, s.cells[kScreenRows / 2][kScreenCols / 2].bg & 7);
    }
    else if (wide)
      PenReset();  // the colours in force are not known
    out += Param(caps.clear);
    row = col = 0, wrapRow = -1;
    for (int r = 0; r < kScreenRows; r++) Erased(r, 0, kScreenCols, FillsInPen());
    valid = true;
  } else {
    rows |= ScrollIfMoved(s, rows);
  }
  for (int r = 0; r < kScreenRows; r++)
    if (all || rows >> r & 1) Row(s, r);
  if (visible) {
    auto [r, c] = CursorCell(s);
    // Some terminals draw the cursor in the text colour of its cell.
    if (Blank(s.cells[r][c]) && shown[r][c].fg != s.cells[r][c].fg) {
      MoveTo(r, c);
      Put(r, c, s.cells[r][c], true);
    }
    MoveTo(r, c);
  }
  Flush();
  if (visible && cursorShown != 1) {
    curs_set(1);
    if (cursorSetsPen) fg = bg = -1;
  }
  cursorShown = visible;
  dirty = true;
  return true;
}

void TermDirectRelease() {
  if (!on || !dirty) return;
  // Give ncurses the terminal as it believes it to be: normal colours, the
  // cursor where it left it, and a screen it must clear before it draws.
  out += Param(caps.sgr0);
  int y, x;
  getyx(curscr, y, x);
  out += Param(caps.cup, y < 0 ? 0 : y, x < 0 ? 0 : x);
  Flush();
  row = col = fg = bg = -1;
  wrapRow = -1;
  clearok(curscr, TRUE);
  dirty = false;
  valid = false;
}
