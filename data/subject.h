// The subject's registration data and answers, owned by the main loop.
#pragma once

#include <cstdint>

#include "console/cp866.h"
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

// "М" (140) and "м" (172) are male; any other byte female.
inline const char* SexWord(const SubjectRecord& record) {
  unsigned char s = static_cast<unsigned char>(record.sex[0]);
  return (s == 140 || s == 172) ? "Мужской"_cp : "Женский"_cp;
}
