// The layout of a protocol: what each of its 30 lines holds, the fixed
// texts and the formats of its cells. The writer composes from it and the
// exporter reads against it; the header's labels are the subject fields'.
#pragma once

#include <cstdint>

#include "console/cp866.h"
#include "data/subject.h"
#include "scoring/scalekey.h"

enum class LineKind : int8_t {
  kTitle1,
  kTitle2,
  kField,       // a subject field's label and value
  kYearAndSex,  // the birth year, a gap, the sex word
  kEmpty,
  kLabels,      // the eight scale labels
  kItemRow,     // one row of the answer table
  kRawScores,
  kItemCounts,
  kPercents,
  kIndexIA,
  kIndexIV,
  kFormFeed,    // ends the protocol
};

struct ProtocolLine {
  LineKind kind;
  int8_t field = -1;  // kField: its SubjectFieldId
};

constexpr int kProtocolLineCount = 30;
constexpr int kFirstItemRowLine = 9;  // the table's rows 1-13 are lines 9-21

// Line n of a protocol is kProtocolLayout[n - 1].
constexpr ProtocolLine kProtocolLayout[kProtocolLineCount] = {
    {LineKind::kTitle1}, {LineKind::kTitle2}, {LineKind::kField, kFieldName},
    {LineKind::kField, kFieldProfession}, {LineKind::kYearAndSex}, {LineKind::kField, kFieldTestDate},
    {LineKind::kEmpty}, {LineKind::kLabels}, {LineKind::kItemRow},
    {LineKind::kItemRow}, {LineKind::kItemRow}, {LineKind::kItemRow},
    {LineKind::kItemRow}, {LineKind::kItemRow}, {LineKind::kItemRow},
    {LineKind::kItemRow}, {LineKind::kItemRow}, {LineKind::kItemRow},
    {LineKind::kItemRow}, {LineKind::kItemRow}, {LineKind::kItemRow},
    {LineKind::kLabels}, {LineKind::kRawScores}, {LineKind::kItemCounts},
    {LineKind::kEmpty}, {LineKind::kPercents}, {LineKind::kEmpty},
    {LineKind::kIndexIA}, {LineKind::kIndexIV}, {LineKind::kFormFeed},
};

static_assert(kProtocolLayout[kFirstItemRowLine - 2].kind == LineKind::kLabels &&
                  kProtocolLayout[kFirstItemRowLine - 1 + kTableRows].kind == LineKind::kLabels,
              "the answer table's rows stand between the two label rows");

namespace layout {
constexpr const char* kTitle1 = "Заключение по методике диагностики показателей"_cp;
constexpr const char* kTitle2 = "и форм агрессии А.Басса и Д.Арки (адаптация А.К.Осницкого)"_cp;
constexpr const char* kYearSexGap = "             ";  // 13 blanks

// Every table line is eight cells of 7 characters, one per scale.
constexpr int kCellWidth = 7;
constexpr int kRowWidth = kScaleCount * kCellWidth;
constexpr const char* kLabelCell = " %s    ";
constexpr const char* kItemCell = "%s   ";  // the 4-character cell of ScoreItem
constexpr const char* kEmptyCell = "       ";
constexpr const char* kScoreCell = " %2d    ";  // raw scores and item counts
constexpr const char* kPercentCell = "%3d    ";
constexpr const char* kIndexIA = "IA (%d+%d+%d)/3 = %d";  // FA, KA, VA percentages; IA
constexpr const char* kIndexIV = "IV (%d+%d)/2 = %d";     // Ob, Po percentages; IV
constexpr char kFormFeed = 12;
}  // namespace layout
