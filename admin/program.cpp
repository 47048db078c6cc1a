/*
 * Runs one administration after another until the operator leaves, then puts the cursor and
 * colours back. Each goes through title, registration, instruction, items and protocol in that
 * order, so leaving at the title or in the form writes no protocol.
 */
#include "admin/item.h"
#include "admin/program.h"
#include "admin/register.h"
#include "console/colours.h"
#include "console/frame.h"
#include "console/screen.h"
#include "console/textwindows.h"
#include "data/subject.h"
#include "scoring/protocol.h"
#include "scoring/textscreen.h"

namespace {

// One administration; false when the operator chose to leave.
bool Administer(SubjectRecord& record, AnswerSheet& sheet) {
  if (ShowTitleScreen() == kTitleLeave) return false;
  if (RegisterSubject(record) == kLeaveProgram) return false;
  ShowTextScreen(kTextInstruction);
  for (int16_t i = 0; i < kItemCount; i++) sheet.answers[i] = AskItem(i);
  WriteProtocol(record, sheet);
  return true;
}

}  // namespace

void RunProgram() {
  // Shared by successive administrations without a reset here; the item loop writes answers 0 to
  // kItemCount - 1 anew each time.
  SubjectRecord record{};
  AnswerSheet sheet{};

  ConSetMode(kModeColourText);
  int16_t cursor = ConSetCursor(kCursorHidden);
  int32_t background = ConSetBackground(Colours(kColourScreen).bg);
  int16_t foreground = ConSetForeground(Colours(kColourScreen).fg);
  ConClear(kClearScreen);
  DrawFrame(1, 1, 24, 80);
  ExtendFrameToBottom();
  ConSetWindow(kFormWindow);

  while (Administer(record, sheet)) {
  }

  ConSetBackground(background);
  ConSetForeground(foreground);
  ConSetCursor(cursor);
  ConClear(kClearScreen);
}
