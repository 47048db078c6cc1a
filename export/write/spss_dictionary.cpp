#include "export/write/spss_dictionary.h"

#include <algorithm>

#include "export/measures/table.h"
#include "export/read/utf8.h"

namespace {

// A number variable's format: its width and decimals. The scores are
// whole numbers, but their means and deviations want decimals, and SPSS
// and PSPP show those in the variable's format: two, as the report has.
struct NumberFormat {
  int width, decimals;
};

NumberFormat FormatOf(Column c) {
  switch (c.kind) {
    case ColumnKind::kProtocol: return {8, 0};
    case ColumnKind::kLine: return {10, 0};
    case ColumnKind::kField: {
      const SubjectField& f = kSubjectFields[c.index];
      return {f.kind == field::kDigits ? f.length : 1, 0};
    }
    case ColumnKind::kAnswer: return {1, 0};
    case ColumnKind::kAge: return {3, 0};
    case ColumnKind::kLevel: return {1, 0};
    case ColumnKind::kRaw: return {5, 2};
    case ColumnKind::kFile:
    case ColumnKind::kDate:
    case ColumnKind::kT:
    case ColumnKind::kPercent:
    case ColumnKind::kIA:
    case ColumnKind::kIV: break;
  }
  return {6, 2};
}

// The variable label: the one wording of measures/table.h.
std::string Label(Column c) { return DescribeColumn(c).label; }

SpssLevel LevelOf(Column c) {
  switch (c.kind) {
    case ColumnKind::kProtocol:
    case ColumnKind::kLine:
    case ColumnKind::kLevel: return SpssLevel::kOrdinal;
    case ColumnKind::kField: return c.index == kFieldBirthYear ? SpssLevel::kScale : SpssLevel::kNominal;
    case ColumnKind::kFile:
    case ColumnKind::kAnswer: return SpssLevel::kNominal;
    case ColumnKind::kDate:
    case ColumnKind::kAge:
    case ColumnKind::kT:
    case ColumnKind::kRaw:
    case ColumnKind::kPercent:
    case ColumnKind::kIA:
    case ColumnKind::kIV: break;
  }
  return SpssLevel::kScale;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Days since 1 January of year 0 of the proleptic Gregorian calendar.
long DayNumber(int y, int m, int d) {
  if (m < 3) {
    y--;
    m += 12;
  }
  return 365L * y + y / 4 - y / 100 + y / 400 + (153 * (m - 3) + 2) / 5 + d;
}

}  // namespace

// The column's name, but a raw score's gets _raw, since NE (the scale Ne)
// is a reserved word of the syntax; the date read is the typed date's.
std::string SpssName(Column c) {
  if (c.kind == ColumnKind::kDate) return kDateColumn;
  return ColumnName(c) + (c.kind == ColumnKind::kRaw ? "_raw" : "");
}

std::vector<SpssVariable> SpssVariables(size_t fileWidth, const TableNorms& norms) {
  std::vector<SpssVariable> v;
  std::vector<Column> columns(kColumns.begin(), kColumns.end());
  for (Column c : NormColumns(norms)) columns.push_back(c);
  for (size_t i = 0; i < columns.size(); i++) {
    Column c = columns[i];
    if (c.kind == ColumnKind::kDate) continue;  // beside the date as typed
    SpssVariable var{SpssName(c), Label(c), 0, 0, "", LevelOf(c), SpssLabelSet::kNone};
    if (c.kind == ColumnKind::kFile) {
      var.width = static_cast<int>(fileWidth);
    } else if (c.kind == ColumnKind::kField && kSubjectFields[c.index].kind != field::kDigits &&
               kSubjectFields[c.index].kind != field::kSex) {
      // Up to three bytes of UTF-8 for each of the CP866 characters.
      var.width = 3 * kSubjectFields[c.index].length;
    }
    if (var.width > 0) {
      var.format = "A" + std::to_string(var.width);
    } else {
      NumberFormat f = FormatOf(c);
      var.decimals = f.decimals;
      var.format = "F" + std::to_string(f.width) + "." + std::to_string(f.decimals);
    }
    if (c.kind == ColumnKind::kAnswer) var.labels = SpssLabelSet::kAnswer;
    if (c.kind == ColumnKind::kField && c.index == kFieldSex) var.labels = SpssLabelSet::kSex;
    if (c.kind == ColumnKind::kLevel) var.labels = SpssLabelSet::kLevel;
    v.push_back(var);
    if (i == static_cast<size_t>(kTypedDateColumn))
      v.push_back(
          {kDateColumn, Label(Column{ColumnKind::kDate, 0}), 0, 0, "EDATE10", SpssLevel::kScale, SpssLabelSet::kNone});
  }
  return v;
}

std::vector<SpssValueLabel> SpssValueLabels(SpssLabelSet set) {
  switch (set) {
    case SpssLabelSet::kSex: return {{1, "мужской"}, {2, "женский"}};
    case SpssLabelSet::kAnswer: return {{1, "да"}, {0, "нет"}};
    case SpssLabelSet::kLevel: {
      std::vector<SpssValueLabel> l;
      for (int level = 0; level < kNormLevels; level++)
        l.push_back({level + 1, NormLevelName(static_cast<NormLevel>(level))});
      return l;
    }
    case SpssLabelSet::kNone: break;
  }
  return {};
}

size_t SpssFileWidth(const std::vector<std::string>& files) {
  size_t width = 1;
  std::string text;
  for (const std::string& f : files) {
    text.clear();
    AppendWellFormed(text, f, kReplacementCharacter);
    width = std::max(width, text.size());
  }
  return width;
}

void SpssCase(std::vector<SpssValue>& values, std::string_view file, const Protocol& p, const TableNorms& norms) {
  size_t n = 0;
  auto next = [&]() -> SpssValue& {
    if (n == values.size()) values.emplace_back();
    SpssValue& v = values[n++];
    v.text.clear();
    return v;
  };
  for (int i = 0; i < kColumnCount; i++) {
    Column c = kColumns[i];
    if (c.kind == ColumnKind::kDate) continue;
    SpssValue& v = next();
    if (!IsText(c)) {
      v.number = NumberIn(c, p);
      v.kind = v.number == kNoNumber ? SpssValue::kMissing : SpssValue::kNumber;
      continue;
    }
    AppendTextIn(v.text, c, file, p);
    FieldKind kind = c.kind == ColumnKind::kFile ? field::kText : kSubjectFields[c.index].kind;
    if (kind == field::kDigits) {
      v.kind = AllDigits(v.text) ? SpssValue::kNumber : SpssValue::kMissing;
      v.number = v.kind == SpssValue::kNumber ? std::stol(v.text) : 0;
    } else if (kind == field::kSex) {
      v.kind = SpssValue::kNumber;
      v.number = p.male ? 1 : 2;
    } else {
      v.kind = SpssValue::kText;
    }
    if (i != kTypedDateColumn) continue;
    SpssValue& date = next();
    date.kind = p.dated ? SpssValue::kDate : SpssValue::kMissing;
    date.date = p.dated ? p.date : CalendarDate{};
  }
  if (norms.norms) {
    Standing s[kMeasures];
    RowStandings(norms, p, s);
    for (Column c : NormColumns(norms)) {
      SpssValue& v = next();
      v.number = NormNumberIn(c, s);
      v.kind = v.number == kNoNumber ? SpssValue::kMissing : SpssValue::kNumber;
    }
  }
  values.resize(n);
}

double SpssSeconds(const CalendarDate& d) {
  return 86400.0 * static_cast<double>(DayNumber(d.year, d.month, d.day) - DayNumber(1582, 10, 14));
}
