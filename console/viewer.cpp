#include "console/viewer.h"

#include "console/keyboard.h"
#include "console/screen.h"
#include "console/textwindows.h"

namespace {

constexpr int16_t kPage = 21;

// first and count are compared and moved in 16 bits, so that count - 43
// is negative for short lists instead of a huge unsigned value.
int16_t Add(int16_t a, int16_t b) { return static_cast<int16_t>(a + b); }

}  // namespace

void DrawViewerPage(int16_t first, int16_t count, const char* const lines[]) {
  for (int16_t i = 0; i < count && i < kPage; i++) {
    ConSetPos(Add(i, 1), 2);
    ConWrite(lines[Add(first, i)]);
  }
}

void ViewLines(int16_t count, const char* const lines[]) {
  int16_t first = 0;
  ViewLinesFrom(count, lines, 0, &first);
}

KeyCode ViewLinesFrom(int16_t count, const char* const lines[], KeyCode also, int16_t* at) {
  int16_t& first = *at;
  int16_t last = Add(count, -kPage);  // the highest first when count > 21
  DrawViewerPage(first, count, lines);
  for (;;) {
    KeyCode k = ReadKey();
    if (k == also && also != 0) return k;
    switch (k) {
      case key::kEsc:
        return k;
      case key::kUp:
        if (first == 0) {
          Beep();
          break;
        }
        // Scroll only the page rows: the line on row 21 leaves the screen
        // instead of moving onto the spare row 22.
        ConSetWindow(kViewerPage);
        ConScroll(-1);
        ConSetWindow(kViewerWindow);
        first = Add(first, -1);
        ConSetPos(1, 2);
        ConWrite(lines[first]);
        break;
      case key::kDown:
        if (first == last || count < kPage) {
          Beep();
          break;
        }
        // The spare blank row 22 moves up to row 21; the line feed of the
        // new line lands on row 22 and does not scroll.
        ConScroll(1);
        first = Add(first, 1);
        ConSetPos(kPage, 2);
        ConWrite(lines[Add(first, kPage - 1)]);
        break;
      case key::kPgUp:
        if (first == 0) {
          Beep();
          break;
        }
        first = first >= kPage + 1 ? Add(first, -kPage) : int16_t{0};
        ConClear(kClearWindow);
        DrawViewerPage(first, count, lines);
        break;
      case key::kPgDn:
        if (first == last || count < kPage) {
          Beep();
          break;
        }
        first = first <= Add(count, -2 * kPage - 1) ? Add(first, kPage) : last;
        ConClear(kClearWindow);
        DrawViewerPage(first, count, lines);
        break;
      default:
        break;
    }
  }
}
