/*
 * Puts one item on the screen and returns the operator's answer as 1 or 0. AskItem draws the item,
 * waits for one of the two digits, blanks the answer not chosen and asks for confirmation. A
 * refusal goes round the loop again, and the full redraw brings the blanked answer back.
 */
#include "admin/item.h"

#include "console/cp866.h"
#include "console/dialog.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/textwindows.h"
#include "data/items.h"

namespace {

constexpr const char* kRule =
    "══════════════════════════════════════════════════════════════════"_cp;  // 66
constexpr const char* kYesLabel = "1 - ДА"_cp;
constexpr const char* kNoLabel = "0 - НЕТ"_cp;
// Seven spaces, enough to cover the longer label, "0 - НЕТ"; the other has six characters.
constexpr const char* kBlank = "       ";
constexpr int16_t kYesCol = 25, kNoCol = 45;
// The item's text: screen rows 3-4, from its left edge to column 74.
constexpr int16_t kItemTop = 3, kItemBottom = 4, kItemRight = 74;
constexpr int16_t kItemCentre = 41;  // screen column

// Screen column where the item starts: centred on kItemCentre by its first line.
int16_t ItemLeft(const char* text) {
  int16_t n = 0;
  while (text[n] != '\0' && text[n] != '\n') n++;
  // Halves round down, so the two cases differ for an even length: with n = 40 a text of several
  // lines starts at column 21, a single line at 22.
  if (text[n] == '\n') return static_cast<int16_t>(kItemCentre - n / 2);
  return static_cast<int16_t>(kItemCentre - (n - 1) / 2);
}

void DrawItem(const char* text) {
  ConSetWindow(kWorkWindow);
  ConClear(kClearWindow);
  ConSetPos(1, 1);
  ConSetWindow(kItemTop, ItemLeft(text), kItemBottom, kItemRight);
  ConWrite(text);
  ConSetWindow(kWorkWindow);
  ConSetPos(5, 6);
  ConWrite(kRule);
  ConSetPos(6, kYesCol);
  ConWrite(kYesLabel);
  ConSetPos(6, kNoCol);
  ConWrite(kNoLabel);
}

}  // namespace

int16_t AskItem(int16_t index) {
  const char* text = itemTexts[index];
  for (;;) {
    DrawItem(text);
    KeyCode k;
    do k = ReadKey();
    while (k != '0' && k != '1');
    int16_t answer = static_cast<int16_t>(k - '0');
    ConSetPos(6, answer == 1 ? kNoCol : kYesCol);
    ConWrite(kBlank);
    if (ConfirmDialog("ВЫ УВЕРЕНЫ ?"_cp, kYes) == kYes) {
      ConSetWindow(kWorkWindow);
      ConClear(kClearWindow);
      return answer;
    }
  }
}
