// The subject's registration data and answers, owned by the main loop, and
// the one table of the five fields that the form, its confirmation, the
// protocol header and the exporter read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/cp866.h"
#include "console/lineedit.h"
#include "data/form_texts.h"
#include "data/items.h"  // kItemCount

// Five NUL-terminated CP866 text fields; none is ever read as a number.
struct SubjectRecord {
  char subjectName[60 + 1];
  char birthYear[4 + 1];
  char sex[1 + 1];
  char testDate[10 + 1];
  char profession[50 + 1];
};

// 0 (no) or 1 (yes) per item, in item order.
struct AnswerSheet {
  int16_t answers[kItemCount];
};

// The fields in the order the form asks for them, which is also the order
// of the confirmation, the protocol header and the exporter's columns.
enum SubjectFieldId : int8_t { kFieldName, kFieldProfession, kFieldBirthYear, kFieldSex, kFieldTestDate };
constexpr int kSubjectFieldCount = 5;

struct SubjectField {
  size_t offset;        // of its buffer in SubjectRecord
  int16_t length;       // characters at most, without the NUL
  FieldKind kind;       // what the form lets in
  const char* prompt;   // on the form, on the row above the field
  int16_t formRow;      // window row of the field on the form
  int16_t confirmRow;   // window row on the confirmation screen
  const char* label;    // before the value on the confirmation and in the protocol
  const char* column;   // the exporter's column name
  const char* what;     // the exporter's word for it in a message
};

constexpr SubjectField kSubjectFields[kSubjectFieldCount] = {
    {offsetof(SubjectRecord, subjectName), 60, field::kText, form::kAskName, 2, 3, form::kName, "name",
     "subject's name"},
    {offsetof(SubjectRecord, profession), 50, field::kText, form::kAskProfession, 5, 5, form::kProfession,
     "profession", "profession"},
    {offsetof(SubjectRecord, birthYear), 4, field::kDigits, form::kAskBirthYear, 8, 7, form::kBirthYear,
     "birth_year", "birth year"},
    {offsetof(SubjectRecord, sex), 1, field::kSex, form::kAskSex, 11, 9, form::kSex, "sex", "sex"},
    {offsetof(SubjectRecord, testDate), 10, field::kDate, form::kAskTestDate, 14, 11, form::kTestDate,
     "test_date", "test date"},
};

static_assert(sizeof SubjectRecord::subjectName == 60 + 1 && sizeof SubjectRecord::profession == 50 + 1 &&
                  sizeof SubjectRecord::birthYear == 4 + 1 && sizeof SubjectRecord::sex == 1 + 1 &&
                  sizeof SubjectRecord::testDate == 10 + 1,
              "every buffer holds its field's length and the NUL");

inline char* FieldText(SubjectRecord& record, SubjectFieldId id) {
  return reinterpret_cast<char*>(&record) + kSubjectFields[id].offset;
}
inline const char* FieldText(const SubjectRecord& record, SubjectFieldId id) {
  return reinterpret_cast<const char*>(&record) + kSubjectFields[id].offset;
}

// The sex is shown and printed as a word: М and м are male, any other byte
// female.
constexpr const char* kMaleWord = "Мужской"_cp;
constexpr const char* kFemaleWord = "Женский"_cp;

inline const char* SexWord(const SubjectRecord& record) {
  unsigned char s = static_cast<unsigned char>(record.sex[0]);
  return (s == cp866::Code(U'М') || s == cp866::Code(U'м')) ? kMaleWord : kFemaleWord;
}

// A field as the confirmation and the protocol show it.
inline const char* FieldShown(const SubjectRecord& record, SubjectFieldId id) {
  return id == kFieldSex ? SexWord(record) : FieldText(record, id);
}
