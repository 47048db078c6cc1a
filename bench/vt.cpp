#include "bench/vt.h"

#include <vterm.h>

#include <string>

namespace {

// Packs a colour into one number: -1 for the default, the palette index as it is, and RGB from 256
// up, so that RGB black (256) stays apart from index 0.
int32_t Colour(VTermColor c, bool bg) {
  // Tested first, because a default colour also carries an indexed or RGB value.
  if (bg ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return 256 + (c.rgb.red << 16 | c.rgb.green << 8 | c.rgb.blue);
}

int Bell(void* user) {
  static_cast<Vt*>(user)->bells++;
  return 1;
}

int SetProp(VTermProp prop, VTermValue* val, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Vt*>(user)->cursorVisible = val->boolean;
  return 1;
}

// Set by name on an empty structure: libvterm 0.3 has more members than 0.1
// (sb_clear), and g++ warns of members a designated initialiser leaves out.
VTermScreenCallbacks MakeCallbacks() {
  VTermScreenCallbacks c{};
  c.settermprop = SetProp;
  c.bell = Bell;
  return c;
}

// libvterm keeps the pointer, not a copy, so this must outlive each Vt.
const VTermScreenCallbacks kCallbacks = MakeCallbacks();

}  // namespace

Vt::Vt() : vt_(vterm_new(kRows, kCols)) {
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, Output, this);
  VTermScreen* screen = vterm_obtain_screen(vt_);
  // Gives the screen a second buffer; without it a switch to the alternate screen is not honoured.
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_set_callbacks(screen, &kCallbacks, this);
  // The callbacks are set before this, so the reset already reports the cursor's state to SetProp.
  vterm_screen_reset(screen, 1);
}

Vt::~Vt() { vterm_free(vt_); }

void Vt::Output(const char* s, size_t len, void* user) { static_cast<Vt*>(user)->out_.append(s, len); }

void Vt::Feed(const char* bytes, size_t n) {
  vterm_input_write(vt_, bytes, n);
  vterm_screen_flush_damage(vterm_obtain_screen(vt_));
}

// libvterm gives the cells a resize adds the colours and attributes in
// force, and 0.3 every blank cell of both screens too, the shell's
// included, as it reflows them. tmux keeps its own colours there: so does
// this terminal, with the pen back to normal for the resize and put back
// after it. Otherwise the colours a program keeps between updates would
// paint the shell's screen, which ncurses, resetting after each update,
// never has in force then.
void Vt::Resize(int rows, int cols) {
  Pen pen = Snapshot().pen;
  static const char kNormal[] = "\033[m";
  vterm_input_write(vt_, kNormal, sizeof kNormal - 1);
  vterm_set_size(vt_, rows, cols);
  struct Attr {
    uint8_t bit;
    const char* code;
  };
  static constexpr Attr kAttrs[] = {{kBold, "1"}, {kItalic, "3"}, {kUnderline, "4"}, {kBlink, "5"}, {kReverse, "7"}};
  std::string sgr = "\033[0";
  for (const Attr& a : kAttrs)
    if (pen.attrs & a.bit) sgr += std::string(";") + a.code;
  const int32_t colours[] = {pen.fg, pen.bg};
  for (int i = 0; i < 2; i++) {
    int32_t c = colours[i];
    std::string base = i == 0 ? ";38" : ";48";
    if (c >= 256)
      sgr += base + ";2;" + std::to_string((c - 256) >> 16 & 255) + ";" + std::to_string((c - 256) >> 8 & 255) + ";" +
             std::to_string((c - 256) & 255);
    else if (c >= 0)
      sgr += base + ";5;" + std::to_string(c);
  }
  sgr += "m";
  vterm_input_write(vt_, sgr.data(), sgr.size());
  vterm_screen_flush_damage(vterm_obtain_screen(vt_));
}

std::string Vt::TakeReplies() {
  std::string s;
  s.swap(out_);
  return s;
}

std::string Vt::Encode(Key key) {
  // Drops replies not yet taken, so that the result holds this key's bytes alone.
  out_.clear();
  VTermKey k = VTERM_KEY_NONE;
  VTermModifier mod = VTERM_MOD_NONE;
  switch (key) {
    case Key::kEnter: k = VTERM_KEY_ENTER; break;
    case Key::kTab: k = VTERM_KEY_TAB; break;
    case Key::kBacktab: k = VTERM_KEY_TAB, mod = VTERM_MOD_SHIFT; break;
    case Key::kBackspace: k = VTERM_KEY_BACKSPACE; break;
    case Key::kEsc: k = VTERM_KEY_ESCAPE; break;
    case Key::kUp: k = VTERM_KEY_UP; break;
    case Key::kDown: k = VTERM_KEY_DOWN; break;
    case Key::kLeft: k = VTERM_KEY_LEFT; break;
    case Key::kRight: k = VTERM_KEY_RIGHT; break;
    case Key::kPgUp: k = VTERM_KEY_PAGEUP; break;
    case Key::kPgDn: k = VTERM_KEY_PAGEDOWN; break;
    case Key::kF1: k = static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)); break;
  }
  // The bytes depend on modes the program has set: Up is ESC [ A normally, but ESC O A with
  // application cursor keys.
  vterm_keyboard_key(vt_, k, mod);
  return TakeReplies();
}

std::string Vt::Encode(uint32_t character) {
  out_.clear();
  vterm_keyboard_unichar(vt_, character, VTERM_MOD_NONE);
  return TakeReplies();
}

Grid Vt::Snapshot() const {
  Grid g;
  VTermScreen* screen = vterm_obtain_screen(vt_);
  VTermState* state = vterm_obtain_state(vt_);
  int rows, cols;
  vterm_get_size(vt_, &rows, &cols);
  for (int r = 0; r < kRows && r < rows; r++)
    for (int c = 0; c < kCols && c < cols; c++) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
      GridCell& out = g.cells[r][c];
      // An empty cell holds 0; as a blank it compares equal to a written space.
      out.ch = cell.chars[0] ? cell.chars[0] : ' ';
      out.pen.fg = Colour(cell.fg, false);
      out.pen.bg = Colour(cell.bg, true);
      out.pen.attrs = (cell.attrs.bold ? kBold : 0) | (cell.attrs.underline ? kUnderline : 0) |
                      (cell.attrs.blink ? kBlink : 0) | (cell.attrs.reverse ? kReverse : 0) |
                      (cell.attrs.italic ? kItalic : 0);
    }
  // Looks outside the kRows by kCols area for the first background that is not the default:
  // columns from kCols on in the upper rows, whole rows below them. At kRows + 3 by kCols + 10
  // that is 10 extra columns, then 3 full rows.
  for (int r = 0; r < rows && g.beyondBg < 0; r++)
    for (int c = r < kRows ? kCols : 0; c < cols && g.beyondBg < 0; c++) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
      g.beyondBg = Colour(cell.bg, true);
    }
  VTermPos pos;
  vterm_state_get_cursorpos(state, &pos);
  g.row = pos.row, g.col = pos.col;
  g.cursorVisible = cursorVisible;
  VTermValue v;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &v);
  g.pen.fg = Colour(v.color, false);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &v);
  g.pen.bg = Colour(v.color, true);
  uint8_t attrs = 0;
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &v);
  attrs |= v.boolean ? kBold : 0;
  vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &v);
  // Underline is a number, as it has several styles; each style but 0 counts.
  attrs |= v.number ? kUnderline : 0;
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &v);
  attrs |= v.boolean ? kBlink : 0;
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &v);
  attrs |= v.boolean ? kReverse : 0;
  vterm_state_get_penattr(state, VTERM_ATTR_ITALIC, &v);
  attrs |= v.boolean ? kItalic : 0;
  g.pen.attrs = attrs;
  return g;
}

std::string Vt::Text() const {
  std::string s;
  VTermScreen* screen = vterm_obtain_screen(vt_);
  char buf[kCols * 4 + 1];
  int rows, cols;
  vterm_get_size(vt_, &rows, &cols);
  for (int r = 0; r < kRows && r < rows; r++) {
    // The rectangle is start row, end row, start column, end column, with the ends exclusive, so
    // this reads one row.
    size_t n = vterm_screen_get_text(screen, buf, sizeof buf - 1, VTermRect{r, r + 1, 0, kCols});
    s.append(buf, n);
    s += '\n';
  }
  return s;
}
