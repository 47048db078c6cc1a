#include "scoring/protocol.h"

#include <cstdarg>
#include <cstdio>

#include "console/cp866.h"
#include "scoring/score.h"
#include "scoring/textscreen.h"

namespace {

// Adds printf-style output to text with every "\n" as CR LF: the line ends
// are made here, not by a text-mode stream, so the file is the same on every
// platform. What would not fit is cut off.
void PutProtocol(ProtocolText& text, const char* format, ...) {
  char out[kProtocolMax];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(out, sizeof out, format, args);
  va_end(args);
  if (n < 0) return;
  if (n >= static_cast<int>(sizeof out)) n = sizeof out - 1;
  for (int i = 0; i < n; i++) {
    bool crlf = out[i] == '\n';
    if (text.length + (crlf ? 2 : 1) > kProtocolMax) return;
    if (crlf) text.bytes[text.length++] = '\r';
    text.bytes[text.length++] = out[i];
  }
}

}  // namespace

void WriteScoreTable(ProtocolText& text, const AnswerSheet& sheet) {
  ScaleTotals totals{};
  char cell[5];

  for (int k = 0; k < kScaleCount; k++) PutProtocol(text, " %s    ", ScaleLabels[k]);
  PutProtocol(text, "\n");
  int16_t item = 0;
  for (int r = 1; r <= kTableRows; r++) {
    for (int16_t k = 0; k < kScaleCount; k++) {
      if (item < kItemCount && ItemPlaces[item].row == r && ItemPlaces[item].scale == k) {
        PutProtocol(text, "%s   ", ScoreItem(cell, k, totals, item, sheet.answers[item]));
        item++;
      } else {
        PutProtocol(text, "       ");
      }
    }
    PutProtocol(text, "\n");
  }
  for (int k = 0; k < kScaleCount; k++) PutProtocol(text, " %s    ", ScaleLabels[k]);
  PutProtocol(text, "\n");
  for (int k = 0; k < kScaleCount; k++) PutProtocol(text, " %2d    ", totals.raw[k]);
  PutProtocol(text, "\n");
  for (int k = 0; k < kScaleCount; k++) PutProtocol(text, " %2d    ", totals.count[k]);
  PutProtocol(text, "\n\n");
  int16_t percent[kScaleCount];
  for (int k = 0; k < kScaleCount; k++) {
    percent[k] = ScalePercent(totals.raw[k], totals.count[k]);
    PutProtocol(text, "%3d    ", percent[k]);
  }
  int16_t ia = IndexIA(percent[0], percent[1], percent[6]);
  int16_t iv = IndexIV(percent[4], percent[5]);
  PutProtocol(text, "\n\nIA (%d+%d+%d)/3 = %d\nIV (%d+%d)/2 = %d", percent[0], percent[1], percent[6],
              ia, percent[4], percent[5], iv);
  PutProtocol(text, "\n%c\n", 12);
}

void ComposeProtocol(ProtocolText& text, const SubjectRecord& record, const AnswerSheet& sheet) {
  text.length = 0;
  PutProtocol(text, "Заключение по методике диагностики показателей\n"_cp);
  PutProtocol(text, "и форм агрессии А.Басса и Д.Арки (адаптация А.К.Осницкого)\n"_cp);
  PutProtocol(text, "Испытуемый: %s\n"_cp, record.subjectName);
  PutProtocol(text, "Профессия (род занятий): %s\n"_cp, record.profession);
  PutProtocol(text, "Год рождения: %s             Пол: %s\n"_cp, record.birthYear, SexWord(record));
  PutProtocol(text, "Дата тестирования: %s\n\n"_cp, record.testDate);
  WriteScoreTable(text, sheet);
}

void WriteProtocol(const SubjectRecord& record, const AnswerSheet& sheet) {
  ProtocolText text;
  ComposeProtocol(text, record, sheet);
  AppendResult appended = AppendProtocol(text);
  if (appended.fault == AppendFault::kNone) {
    protocolStart = appended.start;
    ShowProtocolScreen(nullptr);
  } else {
    ShowProtocolScreen(&text);
  }
}
