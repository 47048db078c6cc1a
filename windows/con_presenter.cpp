// Putting the screen model into the console's screen buffer, and reading
// keys from its input events. Only the cells that differ from what was
// shown last are written, a call per run of them (see con_runs.h), in the
// rows that changed since.
#include "windows/con_presenter.h"

#include <cstring>
#include <cwchar>

#include "console/cp866.h"
#include "console/toosmall.h"
#include "windows/con_keyevent.h"
#include "windows/con_runs.h"
#include "windows/con_state.h"

static_assert(keystate::kRightAlt == RIGHT_ALT_PRESSED && keystate::kLeftAlt == LEFT_ALT_PRESSED &&
              keystate::kRightCtrl == RIGHT_CTRL_PRESSED && keystate::kLeftCtrl == LEFT_CTRL_PRESSED &&
              keystate::kShift == SHIFT_PRESSED && keystate::kEnhanced == ENHANCED_KEY);
static_assert(vk::kEscape == VK_ESCAPE && vk::kPrior == VK_PRIOR && vk::kF12 == VK_F12 &&
              vk::kOemMinus == VK_OEM_MINUS && vk::kOemPlus == VK_OEM_PLUS && vk::kMenu == VK_MENU);

namespace {

// A resize that the console reports by no event (conhost with a buffer
// larger than its window) is seen by looking this often while waiting.
constexpr DWORD kSizeLookMs = 500;

// A console attribute is the PC colour byte: background in the high four
// bits, foreground in the low four, both in the PC's bit order.
WORD Attribute(const Cell& c) { return static_cast<WORD>((c.fg & 15) | (c.bg & 7) << 4); }

// The cursor's size in percent of the cell, from its scan lines (of 8).
DWORD CursorPercent(int16_t shape) {
  int start = (shape >> 8) & 31, end = shape & 31;
  int lines = end >= start ? end - start + 1 : 8;
  return static_cast<DWORD>(lines >= 8 ? 100 : lines * 100 / 8);
}

}  // namespace

ConsolePresenter::ConsolePresenter(HANDLE input, HANDLE buffer) : in(input), out(buffer) { Measure(); }

bool ConsolePresenter::Measure() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return false;
  int c = info.srWindow.Right - info.srWindow.Left + 1, r = info.srWindow.Bottom - info.srWindow.Top + 1;
  // The buffer as large as the window and the window at its origin: the
  // model's top-left corner is then the window's, and there is no
  // scroll-back to wander into.
  if (info.dwSize.X != c || info.dwSize.Y != r || info.srWindow.Left != 0 || info.srWindow.Top != 0) {
    SMALL_RECT window{0, 0, static_cast<SHORT>(c - 1), static_cast<SHORT>(r - 1)};
    SetConsoleWindowInfo(out, TRUE, &window);
    SetConsoleScreenBufferSize(out, COORD{static_cast<SHORT>(c), static_cast<SHORT>(r)});
  }
  bool changed = c != cols || r != rows;
  cols = c, rows = r;
  return changed;
}

void ConsolePresenter::Blank() { ConBlank(out, static_cast<DWORD>(rows) * static_cast<DWORD>(cols)); }

// In place of a screen that would not fit: what size is needed.
void ConsolePresenter::ShowTooSmall() {
  TooSmallText text;
  LayOutTooSmall(cols, rows, L'×', &text);
  Blank();
  CONSOLE_CURSOR_INFO hidden{1, FALSE};
  SetConsoleCursorInfo(out, &hidden);
  shownCursor = -1;
  for (int y = 0; y < text.count && y < rows; y++) {
    DWORD done;
    WriteConsoleOutputCharacterW(out, text.row[y], static_cast<DWORD>(wcslen(text.row[y])),
                                 COORD{0, static_cast<SHORT>(y)}, &done);
  }
}

void ConsolePresenter::Show(const Screen& s) {
  model = &s;
  if (bellDue) Ring(), bellDue = false;
  if (rows < kScreenRows || cols < kScreenCols) {
    if (!small) ShowTooSmall();
    small = true;
    return;
  }
  if (small) small = false, shownValid = false;
  uint32_t changed = 0;  // rows
  for (int r = 0; r < kScreenRows; r++)
    if (!shownValid || s.rowChanges[r] != shown.rowChanges[r]) changed |= 1u << r;
  if (!shownValid) {
    // Blanked, the buffer holds no cell of the model: every one is written.
    Blank();
    for (auto& row : shown.cells)
      for (Cell& c : row) c = Cell{0, 0, 0xFF};
  }

  static Areas areas;
  static CHAR_INFO cells[kScreenRows * kScreenCols];
  ChangedAreas(shown, s, changed, &areas);
  for (int i = 0; i < areas.count; i++) {
    const Area& a = areas.area[i];
    int w = a.right - a.left + 1, h = a.bottom - a.top + 1;
    for (int r = 0; r < h; r++)
      for (int c = 0; c < w; c++) {
        const Cell& m = s.cells[a.top + r][a.left + c];
        CHAR_INFO& ci = cells[r * w + c];
        ci.Char.UnicodeChar = static_cast<WCHAR>(cp866::kGlyphs[m.code]);
        ci.Attributes = Attribute(m);
      }
    SMALL_RECT area{a.left, a.top, a.right, a.bottom};
    WriteConsoleOutputW(out, cells, COORD{static_cast<SHORT>(w), static_cast<SHORT>(h)}, COORD{0, 0}, &area);
  }

  bool visible = CursorVisible(s.cursor);
  if (s.cursor != shownCursor) {
    CONSOLE_CURSOR_INFO info{CursorPercent(s.cursor), visible ? TRUE : FALSE};
    SetConsoleCursorInfo(out, &info);
    shownCursor = s.cursor;
  }
  if (visible) {
    CellPos at = CursorCell(s);
    COORD pos{static_cast<SHORT>(at.col), static_cast<SHORT>(at.row)};
    if (!shownValid || pos.X != shownPos.X || pos.Y != shownPos.Y) SetConsoleCursorPosition(out, pos);
    shownPos = pos;
  }
  for (int r = 0; r < kScreenRows; r++)
    if (changed >> r & 1) {
      memcpy(shown.cells[r], s.cells[r], sizeof shown.cells[r]);
      shown.rowChanges[r] = s.rowChanges[r];
    }
  shownValid = true;
}

void ConsolePresenter::Redraw() {
  shownValid = false;
  shownCursor = -1;
  shownPos = COORD{-1, -1};
  small = false;  // the message, if still needed, shows the new size
  if (model) Show(*model);
}

void ConsolePresenter::Take(const INPUT_RECORD& record, bool* resized) {
  if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
    *resized = true;
    return;
  }
  if (record.EventType != KEY_EVENT) return;
  const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
  KeyCode code = MapKeyEvent(KeyEvent{k.bKeyDown != FALSE, k.wVirtualKeyCode,
                                      static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState});
  if (!code) return;
  for (int i = 0; i < (k.wRepeatCount ? k.wRepeatCount : 1) && keyCount < kKeyRoom; i++)
    keys[(keyHead + keyCount++) % kKeyRoom] = code;
}

KeyCode ConsolePresenter::ReadKey() {
  for (;;) {
    ConEndIfAsked();
    if (keyCount > 0) {
      KeyCode k = keys[keyHead];
      keyHead = (keyHead + 1) % kKeyRoom, keyCount--;
      if (!small) return k;
      continue;  // the screen cannot be seen: a key would act blind
    }
    HANDLE wait[2] = {in, conWake};
    DWORD got = WaitForMultipleObjects(2, wait, FALSE, kSizeLookMs);
    if (got == WAIT_TIMEOUT) {
      if (Measure()) Redraw();
      continue;
    }
    if (got == WAIT_OBJECT_0 + 1) continue;
    if (got != WAIT_OBJECT_0) ConLost();
    INPUT_RECORD records[16];
    DWORD n = 0;
    if (!ReadConsoleInputW(in, records, 16, &n)) ConLost();
    bool resized = false;
    for (DWORD i = 0; i < n; i++) Take(records[i], &resized);
    if (resized && Measure()) Redraw();
  }
}

// A wait that is not a key wait (a file held by another program): a
// control event ends the program here too, which is safe, since the
// protocol's recovery copy is made before the append waits; a resize
// redraws.
void ConsolePresenter::Poll() {
  ConEndIfAsked();
  // Keys typed meanwhile are dropped: this screen takes none, and they
  // would act unseen on the next one (an Esc would leave the protocol
  // screen at once, a protocol that was not saved with it).
  DWORD pending = 0;
  bool resized = false;
  while (GetNumberOfConsoleInputEvents(in, &pending) && pending > 0) {
    INPUT_RECORD records[16];
    DWORD n = 0;
    if (!ReadConsoleInputW(in, records, 16, &n) || n == 0) break;
    for (DWORD i = 0; i < n; i++) Take(records[i], &resized);
  }
  keyHead = keyCount = 0;
  if (Measure()) Redraw();
}

bool ConsolePresenter::KeyWaiting() {
  DWORD pending = 0;
  while (keyCount == 0 && GetNumberOfConsoleInputEvents(in, &pending) && pending > 0) {
    INPUT_RECORD records[16];
    DWORD n = 0;
    if (!ReadConsoleInputW(in, records, 16, &n) || n == 0) break;
    bool resized = false;
    for (DWORD i = 0; i < n; i++) Take(records[i], &resized);
    if (resized && Measure()) Redraw();
  }
  return keyCount > 0;
}

void ConsolePresenter::Ring() {
  DWORD done;
  WriteConsoleW(out, L"\a", 1, &done, nullptr);
}

void ConsolePresenter::Beep() {
  if (KeyWaiting()) {
    bellDue = true;
    return;
  }
  bellDue = false;
  Ring();
}
