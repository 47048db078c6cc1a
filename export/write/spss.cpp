#include "export/write/spss.h"

#include <algorithm>
#include <cstdio>

#include "export/read/selection.h"
#include "export/measures/table.h"
#include "export/read/utf8.h"

namespace {

// Lines wrap here, in bytes: the definition's and the data's (DATA LIST
// FREE lets a case go on over lines), within the 256 that SPSS asks of a
// syntax line. Long lines also matter to PSPP, whose time for inline data
// grows with the square of its lines. A label line takes some 190 bytes
// at the most, the longest statement's.
constexpr size_t kLineLength = 250;

constexpr char kMissing[] = ".";  // a number's system-missing value in the data

// A text's format and a whole number's, of the width given. (Appended to
// the letter: for "A" + std::to_string(...) GCC 12 at -O3 warns of an
// overlapping copy that cannot happen.)
std::string TextFormat(size_t width) { return std::string("A").append(std::to_string(width)); }
std::string WholeFormat(size_t width) { return std::string("F").append(std::to_string(width)).append(".0"); }

// Each variable's format. A text holds up to three bytes of UTF-8 for each
// of its CP866 characters.
std::string Format(Column c, size_t fileWidth) {
  switch (c.kind) {
    case ColumnKind::kFile: return TextFormat(fileWidth);
    case ColumnKind::kProtocol: return "F8.0";
    case ColumnKind::kLine: return "F10.0";
    case ColumnKind::kField: {
      const SubjectField& f = kSubjectFields[c.index];
      if (f.kind == field::kDigits) return WholeFormat(f.length);
      if (f.kind == field::kSex) return "F1.0";
      return TextFormat(3 * f.length);
    }
    case ColumnKind::kAnswer: return "F1.0";
    case ColumnKind::kRaw: return "F2.0";
    case ColumnKind::kPercent:
    case ColumnKind::kIA:
    case ColumnKind::kIV: break;
  }
  return "F3.0";
}

std::string Label(Column c) {
  switch (c.kind) {
    case ColumnKind::kFile: return "Файл протоколов";
    case ColumnKind::kProtocol: return "Номер протокола в файле";
    case ColumnKind::kLine: return "Первая строка протокола в файле";
    case ColumnKind::kField:
      return FieldLabel(kSubjectFields[c.index]) + (c.index == kFieldTestDate ? " (как введена)" : "");
    case ColumnKind::kAnswer: return ItemStatement(c.index);
    case ColumnKind::kRaw:
      return std::string(ScaleLabels[c.index]) + ": " + kScaleNames[c.index] + ", балл из " +
             std::to_string(ScaleSizes[c.index]);
    case ColumnKind::kPercent: return std::string(ScaleLabels[c.index]) + ": " + kScaleNames[c.index] + ", %";
    case ColumnKind::kIA:
    case ColumnKind::kIV: break;
  }
  const IndexInfo& index = kIndices[c.kind == ColumnKind::kIA ? 0 : 1];
  return std::string(index.label) + ": " + index.name + ", " + index.formula;
}

// The variable's name: the column's, but a raw score's gets _raw, since NE
// (the scale Ne) is a reserved word of the syntax.
std::string Name(Column c) { return ColumnName(c) + (c.kind == ColumnKind::kRaw ? "_raw" : ""); }

// A string of the syntax: in apostrophes, an apostrophe in it doubled.
std::string Quoted(std::string_view s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += '\'';
    q += c;
  }
  return q + "'";
}

// A text value of the data, in quotes. Free-field data cannot double a
// quote: the kind of quote the text lacks is taken, and a text with both
// (only a forged file has one) gets its double quotes as ”.
void QuoteValue(std::string& out, std::string_view text) {
  bool doubles = text.find('"') != std::string_view::npos;
  char quote = doubles && text.find('\'') == std::string_view::npos ? '\'' : '"';
  out += quote;
  for (char c : text) {
    if (c == '"' && quote == '"')
      out += "\xE2\x80\x9D";  // U+201D
    else
      out += c;
  }
  out += quote;
}

// A long string of the syntax in pieces, each in apostrophes, joined by +
// on lines of their own: a piece keeps its characters whole and stays
// within kPiece bytes, apostrophes doubled.
std::string QuotedOverLines(std::string_view s) {
  constexpr size_t kPiece = 180;
  std::string out, piece;
  size_t size = 0;
  for (size_t i = 0; i < s.size();) {
    size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) n++;
    size_t cost = n + (s[i] == '\'');
    if (size + cost > kPiece) {
      out += (out.empty() ? "" : "\n + ") + Quoted(piece);
      piece.clear();
      size = 0;
    }
    piece.append(s.substr(i, n));
    size += cost;
    i += n;
  }
  return out + (out.empty() ? "" : "\n + ") + Quoted(piece);
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void SpssSyntax::Line() {
  if (line_.empty()) return;
  line_ += '\n';
  std::fwrite(line_.data(), 1, line_.size(), out_);
  line_.clear();
}

void SpssSyntax::Put(std::string_view value) {
  if (!line_.empty() && line_.size() + 1 + value.size() > kLineLength) Line();
  if (!line_.empty()) line_ += ' ';
  line_ += value;
}

void SpssSyntax::Begin(std::FILE* out, const std::vector<std::string>& files) {
  out_ = out;
  size_t fileWidth = 1;
  for (const std::string& f : files) {
    text_.clear();
    AppendWellFormed(text_, f, kReplacementCharacter);
    fileWidth = std::max(fileWidth, text_.size());
  }
  std::fputs(
      "\xEF\xBB\xBF"  // the byte order mark: SPSS reads the file as UTF-8
      "* Показатели и формы агрессии: протоколы, баллы и ответы.\n"
      "* Кодировка UTF-8. Чтобы сохранить данные в файл .sav, добавьте в конце\n"
      "* команду SAVE OUTFILE='results.sav'.\n"
      "SET DECIMAL=DOT.\n"
      "DATA LIST FREE\n",
      out_);
  line_ = " /";
  for (int i = 0; i < kColumnCount; i++) {
    Put(Name(kColumns[i]) + " (" + Format(kColumns[i], fileWidth) + ")");
    if (i == kTypedDateColumn) Put(std::string(kDateColumn) + " (EDATE10)");
  }
  line_ += '.';
  Line();
  std::fputs("BEGIN DATA\n", out_);
}

void SpssSyntax::Add(std::string_view file, const Protocol& p) {
  cases_++;
  for (int i = 0; i < kColumnCount; i++) {
    Column c = kColumns[i];
    if (!IsText(c)) {
      Put(std::to_string(NumberIn(c, p)));
      continue;
    }
    std::string value;
    text_.clear();
    AppendTextIn(text_, c, file, p);
    FieldKind kind = c.kind == ColumnKind::kFile ? field::kText : kSubjectFields[c.index].kind;
    if (kind == field::kDigits)
      value = AllDigits(text_) ? text_ : kMissing;
    else if (kind == field::kSex)
      value = p.sexWord == kMaleWord ? '1' : '2';
    else
      QuoteValue(value, text_);
    if (c.kind == ColumnKind::kFile && value.size() > kLineLength) {
      // Data values cannot go on over lines: this one is set after the data.
      if (longNames_.empty() || longNames_.back().last != cases_ - 1 || longNames_.back().text != text_)
        longNames_.push_back({text_, cases_, cases_});
      longNames_.back().last = cases_;
      value = "''";
    }
    Put(value);
    if (i != kTypedDateColumn) continue;
    // The date as EDATE reads it, dd.mm.yyyy.
    CalendarDate d;
    char date[16];
    bool known = ParseDate(text_, &d);
    if (known) std::snprintf(date, sizeof date, "%02d.%02d.%04d", d.day, d.month, d.year);
    Put(known ? date : kMissing);
  }
  Line();
}

void SpssSyntax::End() {
  std::string o = "END DATA.\n";
  for (const LongName& n : longNames_)
    o += "IF (RANGE($CASENUM, " + std::to_string(n.first) + ", " + std::to_string(n.last) + ")) " +
         Name(Column{ColumnKind::kFile, 0}) + " = " + QuotedOverLines(n.text) + ".\n";
  if (!longNames_.empty()) o += "EXECUTE.\n";
  o += "VARIABLE LABELS\n";
  for (int i = 0; i < kColumnCount; i++) {
    o += i == 0 ? " " : " /";
    o += Name(kColumns[i]) + " " + Quoted(Label(kColumns[i])) + "\n";
    if (i == kTypedDateColumn)
      o += std::string(" /") + kDateColumn + " " + Quoted(FieldLabel(kSubjectFields[kFieldTestDate])) + "\n";
  }
  o.back() = '.';
  o += "\n";
  const std::string sex = kSubjectFields[kFieldSex].column, date = kSubjectFields[kFieldTestDate].column;
  const std::string answers = ColumnName(Column{ColumnKind::kAnswer, 0}) + " TO " +
                              ColumnName(Column{ColumnKind::kAnswer, kItemCount - 1});
  const std::string scores = Name(Column{ColumnKind::kRaw, 0}) + " TO " + kIndices[1].label;
  o += "VALUE LABELS\n /" + sex + " 1 'мужской' 2 'женский'\n /" + answers + " 1 'да' 0 'нет'.\n";
  o += "VARIABLE LEVEL file " + std::string(kSubjectFields[kFieldName].column) + " " +
       kSubjectFields[kFieldProfession].column + " " + sex + " " + date + " " + answers + " (NOMINAL)\n" +
       " /protocol line (ORDINAL)\n /" + kSubjectFields[kFieldBirthYear].column + " " + kDateColumn + " " +
       scores + " (SCALE).\n";
  std::fwrite(o.data(), 1, o.size(), out_);
}
