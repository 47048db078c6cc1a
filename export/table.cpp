#include "export/table.h"

#include "data/items.h"
#include "export/utf8.h"

std::string ColumnName(Column c) {
  switch (c.kind) {
    case ColumnKind::kFile: return "file";
    case ColumnKind::kProtocol: return "protocol";
    case ColumnKind::kLine: return "line";
    case ColumnKind::kField: return kSubjectFields[c.index].column;
    // The index counts from 0, the names from 1: index 0 is q1, 74 is q75.
    case ColumnKind::kAnswer: return "q" + std::to_string(c.index + 1);
    case ColumnKind::kRaw: return ScaleLabels[c.index];
    case ColumnKind::kPercent: return std::string(ScaleLabels[c.index]) + "_pct";
    case ColumnKind::kIA: return "IA";
    case ColumnKind::kIV: return "IV";
  }
  return "";
}

long NumberIn(Column c, const Protocol& p) {
  switch (c.kind) {
    case ColumnKind::kProtocol: return p.number;
    case ColumnKind::kLine: return p.line;
    case ColumnKind::kAnswer: return p.answers[c.index];
    case ColumnKind::kRaw: return p.raw[c.index];
    case ColumnKind::kPercent: return p.percent[c.index];
    case ColumnKind::kIA: return p.ia;
    case ColumnKind::kIV: return p.iv;
    case ColumnKind::kFile:
    case ColumnKind::kField: break;
  }
  // A text column has no number and gives 0.
  return 0;
}

// Adds to what out holds, so a caller reusing a buffer clears it first; a number column adds
// nothing.
void AppendTextIn(std::string& out, Column c, std::string_view file, const Protocol& p) {
  // A file name is bytes, in UTF-8 or not; the tables are UTF-8 text, and
  // the name reads as it does in the report.
  if (c.kind == ColumnKind::kFile)
    AppendWellFormed(out, file, kReplacementCharacter);
  else if (c.kind == ColumnKind::kField)
    AppendUtf8(out, *SubjectFieldValues(p)[c.index]);
}

bool ParseDate(std::string_view text, CalendarDate* date) {
  int parts[3] = {}, digits[3] = {}, part = 0;
  char separator = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (++digits[part] > (part == 2 ? 4 : 2)) return false;
      parts[part] = parts[part] * 10 + (c - '0');
    } else if ((c == '.' || c == '/') && part < 2 && digits[part] > 0 && (!separator || c == separator)) {
      separator = c;
      part++;
    } else {
      return false;
    }
  }
  if (part != 2 || (digits[2] != 2 && digits[2] != 4)) return false;
  int day = parts[0], month = parts[1], year = parts[2];
  if (digits[2] == 2) year += year <= 69 ? 2000 : 1900;
  constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1] ||
      (month == 2 && day == 29 && !leap))
    return false;
  *date = CalendarDate{year, month, day};
  return true;
}

std::string ItemStatement(int item) {
  std::string_view text = itemTexts[item];
  // Cuts through the first ". " only: "12. " goes, later sentences stay. The text must contain
  // one.
  text.remove_prefix(text.find(". ") + 2);
  std::string one;
  // The second line's indent goes with its line feed.
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '\n') {
      one += text[i];
      continue;
    }
    // One space keeps the words on both sides of the break apart.
    one += ' ';
    while (i + 1 < text.size() && text[i + 1] == ' ') i++;
  }
  std::string utf8;
  AppendUtf8(utf8, one);
  return utf8;
}
