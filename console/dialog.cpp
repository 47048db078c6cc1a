#include "console/dialog.h"

#include "console/cp866.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace {

constexpr int16_t kRed = 4, kBlack = 0, kLightGrey = 7;

enum Action { kToggle, kAccept, kRefuse, kNone };

// What a key does in the dialog. In the Russian layout L shares its key
// with Д and Y with Н, so both letters of a key act alike.
Action KeyAction(KeyCode k) {
  switch (k) {
    case key::kTab: case key::kShiftTab: case key::kUp: case key::kDown:
    case key::kLeft: case key::kRight:
      return kToggle;
    case key::kEnter: case 'L': case 'l': case 132 /* Д */: case 164 /* д */:
      return kAccept;
    case key::kEsc: case 'Y': case 'y': case 141 /* Н */: case 173 /* н */:
      return kRefuse;
    default:
      return kNone;
  }
}

}  // namespace

void DrawYesNoButtons(int16_t selection) {
  ConSetForeground(selection ? kRed : kBlack);
  ConSetPos(4, 7);
  ConWrite("< ДА >"_cp);
  ConSetForeground(selection ? kBlack : kRed);
  ConSetPos(4, 18);
  ConWrite("< НЕТ >"_cp);
}

int16_t ChooseYesNo(int16_t selection) {
  for (;;) {
    DrawYesNoButtons(selection);
    switch (KeyAction(ReadKey())) {
      case kToggle: selection = selection ? 0 : 1; break;
      case kAccept: return selection;
      case kRefuse: return 0;
      case kNone: break;
    }
  }
}

int16_t ConfirmDialog(const char* question, int16_t selection) {
  ConSetWindow(15, 26, 19, 55);
  int32_t background = ConSetBackground(kLightGrey);
  int16_t foreground = ConSetForeground(kBlack);
  ConScroll(10);
  ConSetWindow(15, 26, 20, 55);
  DrawFrame(1, 1, 5, 30);
  ConSetPos(3, 2);
  ConWrite("────────────────────────────"_cp);
  ConSetForeground(kRed);
  ConSetPos(2, 10);
  ConWrite(question);
  int16_t result = ChooseYesNo(selection);
  ConSetBackground(background);
  ConSetForeground(foreground);
  ConScroll(10);
  return result;
}
