#include "console/dialog.h"

#include "console/colours.h"
#include "console/cp866.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/textwindows.h"

namespace {

// The box, blanked in its colours by a scroll; then one row more to draw
// in, so that writing the frame's bottom-right corner scrolls nothing.
constexpr TextWindow kDialogBox = {15, 26, 19, 55};
constexpr TextWindow kDialogDrawing = {15, 26, 20, 55};
constexpr int16_t kBlankRows = 10;  // more than the box has: a scroll that blanks it

enum Action { kToggle, kAccept, kRefuse, kNone };

// What a key does in the dialog. In the Russian layout L shares its key
// with Д and Y with Н, so both letters of a key act alike.
Action KeyAction(KeyCode k) {
  switch (k) {
    case key::kTab: case key::kShiftTab: case key::kUp: case key::kDown:
    case key::kLeft: case key::kRight:
      return kToggle;
    case key::kEnter: case 'L': case 'l': case cp866::Code(U'Д'): case cp866::Code(U'д'):
      return kAccept;
    case key::kEsc: case 'Y': case 'y': case cp866::Code(U'Н'): case cp866::Code(U'н'):
      return kRefuse;
    default:
      return kNone;
  }
}

}  // namespace

void DrawYesNoButtons(int16_t selection) {
  const PcColour chosen = Colours(kColourQuestion).fg, other = Colours(kColourDialog).fg;
  ConSetForeground(selection ? chosen : other);
  ConSetPos(4, 7);
  ConWrite("< ДА >"_cp);
  ConSetForeground(selection ? other : chosen);
  ConSetPos(4, 18);
  ConWrite("< НЕТ >"_cp);
}

int16_t ChooseYesNo(int16_t selection) {
  for (;;) {
    DrawYesNoButtons(selection);
    switch (KeyAction(ReadKey())) {
      case kToggle: selection = selection ? kNo : kYes; break;
      case kAccept: return selection;
      case kRefuse: return kNo;
      case kNone: break;
    }
  }
}

int16_t ConfirmDialog(const char* question, int16_t selection) {
  ConSetWindow(kDialogBox);
  int32_t background = ConSetBackground(Colours(kColourDialog).bg);
  int16_t foreground = ConSetForeground(Colours(kColourDialog).fg);
  ConScroll(kBlankRows);
  ConSetWindow(kDialogDrawing);
  DrawFrame(1, 1, 5, 30);
  ConSetPos(3, 2);
  ConWrite("────────────────────────────"_cp);
  ConSetForeground(Colours(kColourQuestion).fg);
  ConSetPos(2, 10);
  ConWrite(question);
  int16_t result = ChooseYesNo(selection);
  ConSetBackground(background);
  ConSetForeground(foreground);
  ConScroll(kBlankRows);
  return result;
}
