#include "admin/register.h"

#include "console/dialog.h"
#include "console/lineedit.h"
#include "console/screen.h"
#include "data/footer_texts.h"
#include "data/form_texts.h"

namespace {

void WriteAt(int16_t row, int16_t column, const char* text) {
  ConSetPos(row, column);
  ConWrite(text);
}

// The five fields, asked in this order; each prompt stands on the row above its field.
bool FillForm(SubjectRecord& r) {
  return InputField(r.subjectName, form::kAskName, 60, 2, field::kText) == 0 &&
         InputField(r.profession, form::kAskProfession, 50, 5, field::kText) == 0 &&
         InputField(r.birthYear, form::kAskBirthYear, 4, 8, field::kDigits) == 0 &&
         InputField(r.sex, form::kAskSex, 1, 11, field::kSex) == 0 &&
         InputField(r.testDate, form::kAskTestDate, 10, 14, field::kDate) == 0;
}

}  // namespace

int16_t RegisterSubject(SubjectRecord& record) {
  for (;;) {
    WriteAt(23, 2, footer::kLeave);
    WriteAt(22, 2, footer::kContinue);
    if (!FillForm(record)) return -1;
    // A no starts the form again with every field empty.
    if (ConfirmSubject(record) == 1) return 1;
  }
}

int16_t ConfirmSubject(const SubjectRecord& record) {
  ConClear(2);
  WriteAt(3, 2, form::kName);
  ConWrite(record.subjectName);
  WriteAt(5, 2, form::kProfession);
  ConWrite(record.profession);
  WriteAt(7, 2, form::kBirthYear);
  ConWrite(record.birthYear);
  WriteAt(9, 2, form::kSex);
  ConWrite(SexWord(record));
  WriteAt(11, 2, form::kTestDate);
  ConWrite(record.testDate);
  int16_t answer = ConfirmDialog(form::kIsRight, 1);
  ConSetWindow(2, 3, 24, 78);
  ConClear(2);
  return answer;
}
