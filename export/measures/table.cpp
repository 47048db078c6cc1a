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
    case ColumnKind::kT: return std::string(MeasureLabel(c.index)) + "_T";
    case ColumnKind::kLevel: return std::string(MeasureLabel(c.index)) + "_level";
  }
  return "";
}

ColumnText DescribeColumn(Column c) {
  const std::string code = ColumnName(c);
  switch (c.kind) {
    case ColumnKind::kFile: return {"Файл", "Файл протоколов", "текст"};
    case ColumnKind::kProtocol: return {"Протокол", "Номер протокола в файле", "номер, с 1"};
    case ColumnKind::kLine: return {"Строка", "Первая строка протокола в файле", "номер строки"};
    case ColumnKind::kField: {
      std::string label = FieldLabel(kSubjectFields[c.index]);
      switch (c.index) {
        case kFieldBirthYear: return {label, label, "год, 1–4 цифры"};
        case kFieldSex: return {label, label, "Мужской или Женский (в SPSS: 1 — мужской, 2 — женский)"};
        case kFieldTestDate: return {label, label + " (как введена)", "текст, как введён"};
        default: return {label, label, "текст"};
      }
    }
    case ColumnKind::kAnswer:
      return {"Вопрос " + std::to_string(c.index + 1), ItemStatement(c.index), "ответ: 1 — да, 0 — нет"};
    case ColumnKind::kRaw:
      return {code + ", сырой балл",
              code + ": " + kScaleNames[c.index] + ", сырой балл из " + std::to_string(ScaleSizes[c.index]),
              "сырой балл: 0–" + std::to_string(ScaleSizes[c.index])};
    case ColumnKind::kPercent: {
      std::string scale = ScaleLabels[c.index];
      return {scale + ", %", scale + ": " + kScaleNames[c.index] + ", % от максимума", "процент от максимума: 0–100"};
    }
    case ColumnKind::kIA:
    case ColumnKind::kIV: {
      const IndexInfo& index = kIndices[c.kind == ColumnKind::kIA ? 0 : 1];
      return {std::string(index.label) + ", индекс", std::string(index.label) + ": " + index.name + ", " + index.formula,
              std::string("индекс: ") + index.formula + " из процентов, 0–100"};
    }
    case ColumnKind::kDate: {
      std::string label = FieldLabel(kSubjectFields[kFieldTestDate]);
      return {label + " (дата)", label, "дата ГГГГ-ММ-ДД; пусто, если не читается как дата"};
    }
    case ColumnKind::kAge: return {"Возраст", "Возраст на дату тестирования, лет", "лет; пусто, если не указан"};
    case ColumnKind::kT: {
      std::string m = MeasureLabel(c.index);
      return {m + ", Т-балл", m + ": " + MeasureName(c.index) + ", Т-балл",
              "Т-балл по нормам (--norms): 50 + 10 (x − среднее) / ст. откл.; пусто без норм"};
    }
    case ColumnKind::kLevel: {
      std::string m = MeasureLabel(c.index);
      return {m + ", уровень", m + ": " + MeasureName(c.index) + ", уровень",
              "уровень по Т-баллу: низкий, средний, повышенный или высокий (в SPSS: 1–4); "
              "пусто без норм"};
    }
  }
  return {code, code, ""};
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
    case ColumnKind::kDate:
    case ColumnKind::kT:
    case ColumnKind::kLevel: break;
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

std::vector<Column> NormColumns(const TableNorms& n) {
  std::vector<Column> c;
  if (!n.norms) return c;
  for (ColumnKind kind : {ColumnKind::kT, ColumnKind::kLevel})
    for (int m = 0; m < kMeasures; m++) c.push_back(Column{kind, static_cast<int8_t>(m)});
  return c;
}

void RowStandings(const TableNorms& n, const Protocol& p, Standing (&s)[kMeasures]) {
  Standings(n.norms, n.cuts, p, s);
}

long NormNumberIn(Column c, const Standing (&s)[kMeasures]) {
  const Standing& standing = s[c.index];
  if (!standing.norm) return kNoNumber;
  return c.kind == ColumnKind::kT ? standing.t : static_cast<long>(standing.level) + 1;
}

std::vector<Column> PersonColumns(const TableNorms& n) {
  std::vector<Column> c;
  auto all = [&](ColumnKind kind) {
    for (Column k : kColumns)
      if (k.kind == kind) c.push_back(k);
  };
  auto field = [&](int f) { c.push_back(Column{ColumnKind::kField, static_cast<int8_t>(f)}); };
  field(kFieldName);
  field(kFieldProfession);
  field(kFieldBirthYear);
  all(ColumnKind::kAge);
  field(kFieldSex);
  field(kFieldTestDate);
  all(ColumnKind::kDate);
  for (ColumnKind kind : {ColumnKind::kPercent, ColumnKind::kIA, ColumnKind::kIV}) all(kind);
  for (Column k : NormColumns(n)) c.push_back(k);
  for (ColumnKind kind :
       {ColumnKind::kRaw, ColumnKind::kAnswer, ColumnKind::kFile, ColumnKind::kProtocol, ColumnKind::kLine})
    all(kind);
  return c;
}
