// A subject of the given name with the sample's other fields, and the
// sample's answers (odd items yes): what the protocol file tests append;
// and protocols that differ, for the exporter's tests.
// Header-only, for the helper programs of those tests too.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "console/cp866.h"
#include "data/subject.h"
#include "scoring/protocol.h"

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

// n protocols of the sample subject that differ in their answers, as a
// copy of a protocol counts once.
inline std::string DistinctProtocols(int n) {
  std::string s;
  for (int i = 0; i < n; i++) {
    AnswerSheet answers = OddYes();
    for (int b = 0; b < 16; b++) answers.answers[b] = (i >> b) & 1;
    ProtocolText t;
    ComposeProtocol(t, Subject("Пробная Запись"_cp), answers);
    s.append(t.bytes, t.length);
  }
  return s;
}
