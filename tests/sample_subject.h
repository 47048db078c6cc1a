// A subject of the given name with the sample's other fields, and the
// sample's answers (odd items yes): what the protocol file tests append.
// Header-only, for the helper programs of those tests too.
#pragma once

#include <cstdio>
#include <cstring>

#include "console/cp866.h"
#include "data/subject.h"

inline SubjectRecord Subject(const char* name) {
  SubjectRecord r{};
  std::snprintf(r.subjectName, sizeof r.subjectName, "%s", name);
  std::strcpy(r.profession, "инженер-технолог"_cp);
  std::strcpy(r.birthYear, "1961");
  std::strcpy(r.sex, "М"_cp);
  std::strcpy(r.testDate, "15.04.1999");
  return r;
}

inline AnswerSheet OddYes() {
  AnswerSheet s{};
  for (int i = 0; i < kItemCount; i++) s.answers[i] = (i + 1) % 2;
  return s;
}
