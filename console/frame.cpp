/*
 * Draws double-line frames with console writes, positioned in the current text window.
 */
#include "console/frame.h"

#include "console/cp866.h"
#include "console/screen.h"
#include "console/textwindows.h"

namespace {
constexpr char kTopLeft = static_cast<char>(cp866::Code(U'╔')), kTopRight = static_cast<char>(cp866::Code(U'╗'));
constexpr char kBottomLeft = static_cast<char>(cp866::Code(U'╚')), kBottomRight = static_cast<char>(cp866::Code(U'╝'));
constexpr char kHorizontal = static_cast<char>(cp866::Code(U'═')), kVertical = static_cast<char>(cp866::Code(U'║'));
}  // namespace

// Blanks the inside as well. The width must be from 2 to kScreenCols, or the row buffers do not
// fit. For height 5 and width 30 at row 1, inner is 28, the middle goes to rows 2-4 and the bottom
// border to row 5.
void DrawFrame(int16_t top, int16_t left, int16_t height, int16_t width) {
  char border[kScreenCols + 1], middle[kScreenCols + 1];
  int inner = width - 2;
  border[0] = kTopLeft, middle[0] = kVertical;
  for (int i = 1; i <= inner; i++) border[i] = kHorizontal, middle[i] = ' ';
  border[inner + 1] = kTopRight, middle[inner + 1] = kVertical;
  border[width] = middle[width] = '\0';

  ConSetPos(top, left);
  ConWrite(border);
  for (int row = top + 1; row <= top + height - 2; row++) {
    ConSetPos(static_cast<int16_t>(row), left);
    ConWrite(middle);
  }
  border[0] = kBottomLeft, border[inner + 1] = kBottomRight;
  ConSetPos(static_cast<int16_t>(top + height - 1), left);
  ConWrite(border);
}

void ExtendFrameToBottom() {
  ConSetWindow(kFrameFoot);
  ConScroll(-1);
  ConSetPos(1, 1);
  ConWrite("║"_cp);
  ConSetPos(1, 80);
  ConWrite("║"_cp);
  // The caller's window is not restored: the whole screen is current afterwards.
  ConSetWindow(kWholeScreen);
}
