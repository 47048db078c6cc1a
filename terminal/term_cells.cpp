// How a model cell looks on the terminal: its PC glyph and its colours.
#include <curses.h>

#include <climits>
#include <cstdlib>
#include <cwchar>

#include "console/colours.h"
#include "console/cp866.h"
#include "terminal/term_caps.h"
#include "terminal/term_state.h"

namespace {

TermLook look;
cchar_t glyphs[256];

bool Representable(char32_t u) {
  char buf[MB_LEN_MAX];
  mbstate_t st{};
  return wcrtomb(buf, static_cast<wchar_t>(u), &st) != static_cast<size_t>(-1);
}

// A stand-in from the terminal's line-drawing set, or ASCII, for a glyph
// the locale's character set lacks.
const cchar_t* LineDrawing(char32_t u) {
  switch (u) {
    case 0x2500: case 0x2550: return WACS_HLINE;
    case 0x2502: case 0x2551: return WACS_VLINE;
    case 0x250C: case 0x2554: case 0x2552: case 0x2553: return WACS_ULCORNER;
    case 0x2510: case 0x2557: case 0x2555: case 0x2556: return WACS_URCORNER;
    case 0x2514: case 0x255A: case 0x2558: case 0x2559: return WACS_LLCORNER;
    case 0x2518: case 0x255D: case 0x255B: case 0x255C: return WACS_LRCORNER;
    case 0x251C: case 0x2560: case 0x255E: case 0x255F: return WACS_LTEE;
    case 0x2524: case 0x2563: case 0x2561: case 0x2562: return WACS_RTEE;
    case 0x252C: case 0x2566: case 0x2564: case 0x2565: return WACS_TTEE;
    case 0x2534: case 0x2569: case 0x2567: case 0x2568: return WACS_BTEE;
    case 0x253C: case 0x256C: case 0x256A: case 0x256B: return WACS_PLUS;
    case 0x2591: case 0x2592: case 0x2593: return WACS_CKBOARD;
    case 0x2588: case 0x2584: case 0x258C: case 0x2590: case 0x2580: case 0x25A0: return WACS_BLOCK;
    default: return nullptr;
  }
}

void SetGlyph(int code) {
  char32_t u = cp866::kGlyphs[code];
  if (code == 0) u = ' ';
  if (!look.utf8 && !Representable(u)) {
    if (const cchar_t* line = LineDrawing(u)) {
      glyphs[code] = *line;
      return;
    }
    u = u == 0x00A0 ? ' ' : '?';
  }
  wchar_t w[2] = {static_cast<wchar_t>(u), 0};
  setcchar(&glyphs[code], w, A_NORMAL, 0, nullptr);
}

short Pair(int fg, int bg) { return static_cast<short>(((fg ^ 7) << 3) + bg); }

}  // namespace

void TermSetLook(const TermLook& l) {
  look = l;
  for (int code = 0; code < 256; code++) SetGlyph(code);
  if (!look.colour) return;
  // Pair 0 is the terminal's own default colours; light grey on black gets
  // it. ncurses goes back to pair 0 after every update: as the defaults
  // that costs one short reset, not a reset and both colours again.
  use_default_colors();
  int fgs = look.bright ? 16 : 8;
  for (int fg = 0; fg < fgs; fg++)
    for (int bg = 0; bg < 8; bg++) {
      short p = Pair(fg, bg);
      if (p == 0) continue;
      short f = static_cast<short>(kCursesColour[fg & 7] + (fg & 8));
      init_pair(p, f, kCursesColour[bg]);
    }
}

void TermDrawCell(int r, int c, const Cell& cell) {
  int fg = cell.fg & 15, bg = cell.bg & 7;
  cchar_t cc = glyphs[cell.code];
  wchar_t w[CCHARW_MAX];
  attr_t attrs;
  short pair;
  getcchar(&cc, w, &attrs, &pair, nullptr);
  attrs &= A_ALTCHARSET;
  pair = 0;
  if (look.colour) {
    if (!look.bright && fg >= 8) attrs |= A_BOLD;
    pair = Pair(look.bright ? fg : fg & 7, bg);
  } else {
    // No colours: light grey backgrounds (bars, the dialog) in reverse
    // video, red text (the question, the chosen button) bold, underlined.
    if (bg == kLightGrey) attrs |= A_REVERSE;
    if ((fg & 7) == kRed) attrs |= A_BOLD | A_UNDERLINE;
  }
  setcchar(&cc, w, attrs, pair, nullptr);
  mvadd_wch(r, c, &cc);
}
