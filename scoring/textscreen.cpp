// Placeholder until the instruction and protocol screens arrive: every kind
// clears the window as kind 0 does.
#include "scoring/textscreen.h"

#include "console/screen.h"

int32_t protocolStart = 0;

void ShowTextScreen(int16_t) {
  ConClear(2);
  ConSetPos(23, 2);
  ConSetWindow(2, 3, 24, 79);
  ConClear(2);
}
