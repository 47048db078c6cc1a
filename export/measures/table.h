// The protocol table: one row per protocol, in the columns that the CSV,
// the workbook and the SPSS file share, and the names of the measures.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/subject.h"
#include <vector>

#include "export/measures/groupstats.h"
#include "export/measures/levels.h"
#include "export/measures/norms.h"
#include "export/read/protocol_reader.h"
#include "scoring/scalekey.h"

// What a column holds. Text columns are the file, the subject's fields and
// the test date as yyyy-mm-dd; every other one is a whole number, or none
// (an age that cannot be told).
enum class ColumnKind : int8_t {
  kFile, kProtocol, kLine, kField, kAnswer, kRaw, kPercent, kIA, kIV, kDate, kAge,
  kT, kLevel  // against the norms, of a measure (NormColumns)
};

struct Column {
  ColumnKind kind;
  int8_t index;  // the field (SubjectFieldId), the item from 0, the scale, or the measure
};

constexpr int kColumnCount = 3 + kSubjectFieldCount + kItemCount + 2 * kScaleCount + 2 + 2;

// file, protocol, line, name, profession, birth_year, sex, test_date,
// q1-q75, the eight raw scores by scale label, the eight percentages
// (FA_pct ...), IA, IV, then the test date read (test_date_iso) and the
// age at testing: those two came later, after the columns that scripts
// read by their place.
constexpr std::array<Column, kColumnCount> MakeColumns() {
  std::array<Column, kColumnCount> c{};
  int n = 0;
  auto add = [&](ColumnKind kind, int index) { c[n++] = Column{kind, static_cast<int8_t>(index)}; };
  add(ColumnKind::kFile, 0);
  add(ColumnKind::kProtocol, 0);
  add(ColumnKind::kLine, 0);
  for (int f = 0; f < kSubjectFieldCount; f++) add(ColumnKind::kField, f);
  for (int i = 0; i < kItemCount; i++) add(ColumnKind::kAnswer, i);
  for (int k = 0; k < kScaleCount; k++) add(ColumnKind::kRaw, k);
  for (int k = 0; k < kScaleCount; k++) add(ColumnKind::kPercent, k);
  add(ColumnKind::kIA, 0);
  add(ColumnKind::kIV, 0);
  add(ColumnKind::kDate, 0);
  add(ColumnKind::kAge, 0);
  return c;
}

constexpr std::array<Column, kColumnCount> kColumns = MakeColumns();

constexpr bool IsText(Column c) {
  return c.kind == ColumnKind::kFile || c.kind == ColumnKind::kField || c.kind == ColumnKind::kDate;
}

// The column's name in the header row (ASCII, a valid variable name).
std::string ColumnName(Column c);

// The workbook and the SPSS files have the test date as a date of theirs
// (kDate's column) beside the date as typed, where the text is one.
constexpr int kTypedDateColumn = [] {
  for (int i = 0; i < kColumnCount; i++)
    if (kColumns[i].kind == ColumnKind::kField && kColumns[i].index == kFieldTestDate) return i;
  return -1;
}();
static_assert(kTypedDateColumn >= 0);
constexpr char kDateColumn[] = "test_date_value";

// What a column is, in Russian, one wording for every output: a short head
// for a sheet's column, a label (the SPSS variable label, the «Переменные»
// sheet's), and its unit or values. Each says whether a figure is a raw
// score, a percentage or an index.
struct ColumnText {
  std::string head, label, unit;
};
ColumnText DescribeColumn(Column c);

// A subject field's label as the protocol has it, without its ": ", in UTF-8.
std::string FieldLabel(const SubjectField& f);

// The value of a number column; kNoNumber where there is none.
constexpr long kNoNumber = -2147483647L - 1;
long NumberIn(Column c, const Protocol& p);

// The value of a text column as UTF-8, appended to out.
void AppendTextIn(std::string& out, Column c, std::string_view file, const Protocol& p);

// With norms (--norms, --levels) every table has each measure's T-score and
// level after kColumns: FA_T ... IV_T, then FA_level ... IV_level, empty
// where no norm row covers the subject.
struct TableNorms {
  const Norms* norms = nullptr;  // none: no such columns
  LevelCuts cuts;
};
std::vector<Column> NormColumns(const TableNorms& n);

// The columns in the order a person reads a row in (the workbook): the
// name, the subject's other fields and age, the date as typed and read,
// the percentages and indices, their T-scores and levels with norms, then
// the raw scores, the answers and where the protocol came from.
std::vector<Column> PersonColumns(const TableNorms& n);

// The protocol's standings against the norms.
void RowStandings(const TableNorms& n, const Protocol& p, Standing (&s)[kMeasures]);

// A kT column's T-score, a kLevel one's level from 1 (low) to 4 (high);
// kNoNumber where no norm covers the subject.
long NormNumberIn(Column c, const Standing (&s)[kMeasures]);

// The measures of a profile: the scale percentages in scale order, then
// the two indices (groupstats.h numbers them).
struct IndexInfo {
  const char* label;
  const char* name;
  const char* formula;
};
constexpr const char* kScaleNames[kScaleCount] = {
    "физическая агрессия", "косвенная агрессия",  "раздражение",  "негативизм", "обида",
    "подозрительность",    "вербальная агрессия", "чувство вины",
};
constexpr IndexInfo kIndices[] = {
    {"IA", "индекс агрессивности", "(FA + KA + VA) / 3"},
    {"IV", "индекс враждебности", "(Ob + Po) / 2"},
};

inline const char* MeasureLabel(int m) {
  return m < kScaleCount ? ScaleLabels[m] : kIndices[m - kScaleCount].label;
}
inline const char* MeasureName(int m) { return m < kScaleCount ? kScaleNames[m] : kIndices[m - kScaleCount].name; }

// The protocol's measures in that order.
inline void MeasureValues(int16_t (&v)[kMeasures], const Protocol& p) {
  for (int k = 0; k < kScaleCount; k++) v[k] = p.percent[k];
  v[kMeasureIA] = p.ia;
  v[kMeasureIV] = p.iv;
}

// A statement's text as UTF-8 on one line, without its number.
std::string ItemStatement(int item);
