/*
 * Fills a subject's record from the form and has the operator check it. RegisterSubject repeats
 * FillForm and ConfirmSubject on the same record until the data is confirmed, or returns early
 * when a field is cancelled. Both walk kSubjectFields, so the table sets the order of the fields.
 */
#include "admin/register.h"

#include "console/dialog.h"
#include "console/lineedit.h"
#include "console/screen.h"
#include "console/textwindows.h"
#include "data/footer_texts.h"
#include "data/form_texts.h"

namespace {

void WriteAt(int16_t row, int16_t column, const char* text) {
  ConSetPos(row, column);
  ConWrite(text);
}

// The five fields, asked in the table's order; false on Esc in one.
bool FillForm(SubjectRecord& r) {
  for (int i = 0; i < kSubjectFieldCount; i++) {
    const SubjectField& f = kSubjectFields[i];
    if (InputField(FieldText(r, SubjectFieldId(i)), f.prompt, f.length, f.formRow, f.kind) == kCancelled)
      return false;
  }
  return true;
}

}  // namespace

int16_t RegisterSubject(SubjectRecord& record) {
  for (;;) {
    // Written on each pass, since ConfirmSubject clears the window before and after its question.
    WriteAt(23, 2, footer::kLeave);
    WriteAt(22, 2, footer::kContinue);
    if (!FillForm(record)) return kLeaveProgram;
    // A no starts the form again with every field empty.
    if (ConfirmSubject(record) == kYes) return kRegistered;
  }
}

int16_t ConfirmSubject(const SubjectRecord& record) {
  ConClear(kClearWindow);
  for (int i = 0; i < kSubjectFieldCount; i++) {
    WriteAt(kSubjectFields[i].confirmRow, 2, kSubjectFields[i].label);
    // Goes on where the label ended, as no position is set in between.
    ConWrite(FieldShown(record, SubjectFieldId(i)));
  }
  int16_t answer = ConfirmDialog(form::kIsRight, kYes);
  ConSetWindow(kFormWindow);
  ConClear(kClearWindow);
  return answer;
}
