/*
 * Draws the title screen and turns the key pressed into the start or leave result. F1 shows a text
 * screen and then draws the title again; other keys are ignored.
 */
#include "admin/program.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "data/footer_texts.h"
#include "data/title_texts.h"
#include "scoring/textscreen.h"

#ifndef AI_CONTACT_EMAIL
#define AI_CONTACT_EMAIL "contact@example.org"
#endif

namespace {

void WriteAt(int16_t row, int16_t column, const char* text) {
  ConSetPos(row, column);
  ConWrite(text);
}

void DrawTitle() {
  WriteAt(6, 15, title::kMethod);
  WriteAt(7, 18, title::kAuthors);
  WriteAt(10, 13, title::kPreparedBy);
  WriteAt(11, 24, title::kEmailLabel);
  ConWrite(AI_CONTACT_EMAIL);  // a build setting, plain ASCII
  WriteAt(17, 33, title::kPlace);
  WriteAt(22, 2, footer::kContinue);
  WriteAt(23, 2, footer::kLeave);
}

}  // namespace

int16_t ShowTitleScreen() {
  for (;;) {
    DrawTitle();
    KeyCode k;
    do k = ReadKey();
    while (k != key::kEnter && k != key::kEsc && k != key::kF1);
    if (k == key::kF1) ShowTextScreen(kTextClear);
    // Cleared on each path: the caller gets an empty window, and after F1 the title is drawn on
    // one.
    ConClear(kClearWindow);
    if (k != key::kF1) return k == key::kEnter ? kTitleStart : kTitleLeave;
  }
}
