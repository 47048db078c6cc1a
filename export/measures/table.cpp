#include "export/measures/table.h"

#include <cstdio>

#include "data/items.h"
#include "export/measures/cohort.h"
#include "export/read/utf8.h"

std::string ColumnName(Column c) {
  switch (c.kind) {
    case ColumnKind::kFile: return "file";
    case ColumnKind::kProtocol: return "protocol";
    case ColumnKind::kLine: return "line";
    case ColumnKind::kField: return kSubjectFields[c.index].column;
    case ColumnKind::kAnswer: return "q" + std::to_string(c.index + 1);
    case ColumnKind::kRaw: return ScaleLabels[c.index];
    case ColumnKind::kPercent: return std::string(ScaleLabels[c.index]) + "_pct";
    case ColumnKind::kIA: return "IA";
    case ColumnKind::kIV: return "IV";
    case ColumnKind::kDate: return "test_date_iso";
    case ColumnKind::kAge: return "age";
  }
  return "";
}

std::string FieldLabel(const SubjectField& f) {
  std::string_view label = f.label;
  std::string utf8;
  AppendUtf8(utf8, label.substr(0, label.find_last_not_of(": ") + 1));
  return utf8;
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
    case ColumnKind::kAge: return p.age == kNoAge ? kNoNumber : p.age;
    case ColumnKind::kFile:
    case ColumnKind::kField:
    case ColumnKind::kDate: break;
  }
  return 0;
}

void AppendTextIn(std::string& out, Column c, std::string_view file, const Protocol& p) {
  // A file name is bytes, in UTF-8 or not; the tables are UTF-8 text, and
  // the name reads as it does in the report.
  if (c.kind == ColumnKind::kFile)
    AppendWellFormed(out, file, kReplacementCharacter);
  else if (c.kind == ColumnKind::kField)
    AppendUtf8(out, *SubjectFieldValues(p)[c.index]);
  else if (c.kind == ColumnKind::kDate && p.dated) {
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", p.date.year, p.date.month, p.date.day);
    out += iso;
  }
}

std::string ItemStatement(int item) {
  std::string_view text = itemTexts[item];
  text.remove_prefix(text.find(". ") + 2);
  std::string one;
  // The second line's indent goes with its line feed.
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '\n') {
      one += text[i];
      continue;
    }
    one += ' ';
    while (i + 1 < text.size() && text[i + 1] == ' ') i++;
  }
  std::string utf8;
  AppendUtf8(utf8, one);
  return utf8;
}
