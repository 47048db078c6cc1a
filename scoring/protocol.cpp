#include "scoring/protocol.h"

#include <cstdarg>
#include <cstdio>

#include "console/cp866.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "data/textscreen_texts.h"
#include "scoring/protolayout.h"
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

// The running state of a protocol's table while its lines are written in
// order: the items score as their rows go out.
struct TableState {
  ScaleTotals totals;
  int16_t item;  // the next item to place
  int16_t percent[kScaleCount];
};

void PutItemRow(ProtocolText& text, int16_t r, const AnswerSheet& sheet, TableState& t) {
  char cell[5];
  for (int16_t k = 0; k < kScaleCount; k++) {
    if (t.item < kItemCount && ItemPlaces[t.item].row == r && ItemPlaces[t.item].scale == k) {
      PutProtocol(text, layout::kItemCell, ScoreItem(cell, k, t.totals, t.item, sheet.answers[t.item]));
      t.item++;
    } else {
      PutProtocol(text, layout::kEmptyCell);
    }
  }
}

// Line n (1-30), with its line end. record is only read for header lines.
void PutLine(ProtocolText& text, int n, const SubjectRecord* record, const AnswerSheet& sheet, TableState& t) {
  const ProtocolLine& line = kProtocolLayout[n - 1];
  switch (line.kind) {
    case LineKind::kTitle1:
      PutProtocol(text, "%s", layout::kTitle1);
      break;
    case LineKind::kTitle2:
      PutProtocol(text, "%s", layout::kTitle2);
      break;
    case LineKind::kField: {
      SubjectFieldId id = SubjectFieldId(line.field);
      PutProtocol(text, "%s%s", kSubjectFields[id].label, FieldShown(*record, id));
      break;
    }
    case LineKind::kYearAndSex:
      PutProtocol(text, "%s%s%s%s%s", kSubjectFields[kFieldBirthYear].label, record->birthYear,
                  layout::kYearSexGap, kSubjectFields[kFieldSex].label, SexWord(*record));
      break;
    case LineKind::kEmpty:
      break;
    case LineKind::kLabels:
      for (int k = 0; k < kScaleCount; k++) PutProtocol(text, layout::kLabelCell, ScaleLabels[k]);
      break;
    case LineKind::kItemRow:
      PutItemRow(text, static_cast<int16_t>(n - kFirstItemRowLine + 1), sheet, t);
      break;
    case LineKind::kRawScores:
      for (int k = 0; k < kScaleCount; k++) PutProtocol(text, layout::kScoreCell, t.totals.raw[k]);
      break;
    case LineKind::kItemCounts:
      for (int k = 0; k < kScaleCount; k++) PutProtocol(text, layout::kScoreCell, t.totals.count[k]);
      break;
    case LineKind::kPercents:
      for (int k = 0; k < kScaleCount; k++) {
        t.percent[k] = ScalePercent(t.totals.raw[k], t.totals.count[k]);
        PutProtocol(text, layout::kPercentCell, t.percent[k]);
      }
      break;
    case LineKind::kIndexIA:
      PutProtocol(text, layout::kIndexIA, t.percent[kFA], t.percent[kKA], t.percent[kVA],
                  IndexIA(t.percent[kFA], t.percent[kKA], t.percent[kVA]));
      break;
    case LineKind::kIndexIV:
      PutProtocol(text, layout::kIndexIV, t.percent[kOb], t.percent[kPo], IndexIV(t.percent[kOb], t.percent[kPo]));
      break;
    case LineKind::kFormFeed:
      PutProtocol(text, "%c", layout::kFormFeed);
      break;
  }
  PutProtocol(text, "\n");
}

constexpr int kFirstTableLine = kFirstItemRowLine - 1;  // the label row above the table

// The protocol being appended, and its recovery copy once there is one.
struct Appending {
  const ProtocolText* text;
  RecoveryCopy copy;
  bool copied;
};
Appending appending;

void KeepCopy() {
  if (appending.copied) return;
  appending.copy = SaveRecoveryCopy(*appending.text);
  appending.copied = true;
}

// The lock is held elsewhere: say so at once where the help line will
// stand, as a failed save is reported, and keep the screen answering
// while the append waits. A signal or a closed console may end the
// program during the wait, so the answers go to the recovery copy first.
void ShowWaiting(int32_t waitedMs) {
  if (waitedMs == 0) {
    KeepCopy();
    ConSetPos(23, 2);  // screen row 24, column 4, in the window the last item left
    WriteWarning(textscreen::kWaiting);
  }
  Present();
}

}  // namespace

int32_t protocolLockWaitMs = kLockWaitSilent.boundMs;

void WriteScoreTable(ProtocolText& text, const AnswerSheet& sheet) {
  TableState t{};
  for (int n = kFirstTableLine; n <= kProtocolLineCount; n++) PutLine(text, n, nullptr, sheet, t);
}

void ComposeProtocol(ProtocolText& text, const SubjectRecord& record, const AnswerSheet& sheet) {
  text.length = 0;
  TableState t{};
  for (int n = 1; n < kFirstTableLine; n++) PutLine(text, n, &record, sheet, t);
  WriteScoreTable(text, sheet);
}

void WriteProtocol(const SubjectRecord& record, const AnswerSheet& sheet) {
  ProtocolText text;
  ComposeProtocol(text, record, sheet);
  const LockWait wait{protocolLockWaitMs, ShowWaiting};
  appending = Appending{&text, {}, false};
  AppendResult appended = AppendProtocol(text, wait);
  if (appended.fault != AppendFault::kNone) {
    // Kept in the user's own folder meanwhile, and tried again as often as
    // the operator asks: the answers exist nowhere else.
    KeepCopy();
    int16_t first = 0;
    while (ShowUnsavedProtocol(text, AppendCause(appended), appending.copy, &first) == key::kF2) {
      appended = AppendProtocol(text, wait);
      if (appended.fault == AppendFault::kNone) break;
    }
    if (appended.fault != AppendFault::kNone) return;  // left unsaved, as confirmed
  }
  if (appending.copied) WithdrawRecoveryCopy(text, appending.copy);
  protocolStart = appended.start;
  ShowProtocolScreen(&text);
}
