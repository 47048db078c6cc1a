#include "export/write/spss.h"

#include <cstdio>
#include <utility>

#include "export/write/spss_dictionary.h"

namespace {

// Lines wrap here, in bytes: the definition's and the data's (DATA LIST
// FREE lets a case go on over lines), within the 256 that SPSS asks of a
// syntax line. Long lines also matter to PSPP, whose time for inline data
// grows with the square of its lines. A label line takes some 190 bytes
// at the most, the longest statement's.
constexpr size_t kLineLength = 250;

constexpr char kMissing[] = ".";  // a number's system-missing value in the data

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

// The names of the variables takes is true of, each behind a space, runs
// of neighbours as "a TO b": each set of value labels, format and level
// with the variables it is for.
template <class Takes>
std::string Names(const std::vector<SpssVariable>& variables, Takes takes) {
  std::string names;
  for (size_t i = 0; i < variables.size(); i++) {
    if (!takes(variables[i])) continue;
    size_t last = i;
    while (last + 1 < variables.size() && takes(variables[last + 1])) last++;
    names += " " + variables[i].name +
             (last > i + 1    ? " TO " + variables[last].name
              : last == i + 1 ? " " + variables[last].name
                              : "");
    i = last;
  }
  return names;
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

bool SpssSyntax::Open(std::string*) {
  out_ = output()->stream();
  MakeVariables();
  std::fputs(
      "\xEF\xBB\xBF"  // the byte order mark: SPSS reads the file as UTF-8
      "* Показатели и формы агрессии: протоколы, баллы и ответы.\n"
      "* Кодировка UTF-8. Чтобы сохранить данные в файл .sav, добавьте в конце\n"
      "* команду SAVE OUTFILE='results.sav'.\n"
      "SET DECIMAL=DOT.\n"
      "DATA LIST FREE\n",
      out_);
  line_ = " /";
  // The data are whole numbers: read as such, with the decimals only in
  // the formats set after them, so that no reader applies them as implied
  // ones.
  for (const SpssVariable& v : variables_)
    Put(v.name + " (" + (v.decimals ? v.format.substr(0, v.format.find('.')) + ".0" : v.format) + ")");
  line_ += '.';
  Line();
  std::fputs("BEGIN DATA\n", out_);
  return true;
}

void SpssSyntax::Add(const Protocol& p) {
  Case(p);
  char date[16];
  for (size_t i = 0; i < values_.size(); i++) {
    const SpssValue& v = values_[i];
    switch (v.kind) {
      case SpssValue::kNumber: Put(std::to_string(v.number)); break;
      case SpssValue::kMissing: Put(kMissing); break;
      case SpssValue::kText:
        text_.clear();
        QuoteValue(text_, v.text);
        if (i == kSpssFileVariable && text_.size() > kLineLength) {
          // Data values cannot go on over lines: the file's name, when too
          // long for one, is set after the data.
          if (longNames_.empty() || longNames_.back().last != cases_ - 1 || longNames_.back().text != v.text)
            longNames_.push_back({v.text, cases_, cases_});
          longNames_.back().last = cases_;
          text_ = "''";
        }
        Put(text_);
        break;
      case SpssValue::kDate:
        // As EDATE reads it, dd.mm.yyyy.
        std::snprintf(date, sizeof date, "%02d.%02d.%04d", v.date.day, v.date.month, v.date.year);
        Put(date);
        break;
    }
  }
  Line();
}

bool SpssSyntax::Finish(Outputs&, std::string*) {
  std::string o = "END DATA.\n";
  for (const LongName& n : longNames_)
    o += "IF (RANGE($CASENUM, " + std::to_string(n.first) + ", " + std::to_string(n.last) + ")) " +
         variables_[kSpssFileVariable].name + " = " + QuotedOverLines(n.text) + ".\n";
  if (!longNames_.empty()) o += "EXECUTE.\n";
  o += "VARIABLE LABELS\n";
  for (size_t i = 0; i < variables_.size(); i++)
    o += (i == 0 ? " " : " /") + variables_[i].name + " " + Quoted(variables_[i].label) + "\n";
  o.back() = '.';
  o += "\n";
  std::string labels;
  for (SpssLabelSet set : kSpssLabelSets) {
    std::string names = Names(variables_, [&](const SpssVariable& v) { return v.labels == set; });
    if (names.empty()) continue;  // the levels, without norms
    labels += " /" + names.substr(1);
    for (const SpssValueLabel& l : SpssValueLabels(set))
      labels += " " + std::to_string(l.value) + " " + Quoted(l.label);
    labels += "\n";
  }
  labels.back() = '.';
  o += "VALUE LABELS\n" + labels + "\n";
  std::string formats;
  for (const SpssVariable& v : variables_) {
    if (!v.decimals || formats.find(" (" + v.format + ")") != std::string::npos) continue;
    std::string names = Names(variables_, [&](const SpssVariable& w) { return w.format == v.format; });
    formats += " /" + names.substr(1) + " (" + v.format + ")\n";
  }
  if (!formats.empty()) {
    formats.back() = '.';
    o += "FORMATS " + formats.substr(2) + "\n";
  }
  std::string levels;
  for (const auto& named : {std::pair{SpssLevel::kNominal, "NOMINAL"}, std::pair{SpssLevel::kOrdinal, "ORDINAL"},
                             std::pair{SpssLevel::kScale, "SCALE"}}) {
    // A plain variable, not a structured binding: clang before 16 cannot capture one in a lambda.
    const SpssLevel level = named.first;
    std::string names = Names(variables_, [&](const SpssVariable& v) { return v.level == level; });
    levels += " /" + names.substr(1) + " (" + named.second + ")\n";
  }
  levels.back() = '.';
  o += "VARIABLE LEVEL " + levels.substr(2) + "\n";
  std::fwrite(o.data(), 1, o.size(), out_);
  return true;
}
