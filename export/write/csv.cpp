#include "export/write/csv.h"

#include "export/files/platform.h"
#include "export/measures/table.h"

bool LooksLikeFormula(std::string_view v) {
  if (v.empty()) return false;
  switch (v[0]) {
    case '=':
    case '+':
    case '@':
    case '\t':
    case '\r': return true;
    case '-':
      // "-Иванов" is a name; "-1", "-(", "-=" and "-+" compute.
      return v.size() > 1 && ((v[1] >= '0' && v[1] <= '9') || v[1] == '(' || v[1] == '=' || v[1] == '+');
    default: return false;
  }
}

namespace {

// A plain loop: find_first_of searches the set once per character.
bool NeedsQuotes(std::string_view v, char delimiter) {
  for (char c : v)
    if (c == ',' || c == delimiter || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

// The decimal digits of value, with its sign, ending at end; returns where
// they begin.
char* Digits(long value, char* end) {
  char* p = end;
  unsigned long n = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do *--p = static_cast<char>('0' + n % 10);
  while (n /= 10);
  if (value < 0) *--p = '-';
  return p;
}

}  // namespace

void CsvRecord::Add(std::string_view value) { Put(value, !raw && LooksLikeFormula(value)); }

// A number never needs quotes or a guard: its separator and digits go in
// with one append.
void CsvRecord::Add(long value) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = Digits(value, end);
  if (fields++ > 0) *--p = delimiter;
  text.append(p, static_cast<size_t>(end - p));
}

void CsvRecord::Put(std::string_view value, bool guard) {
  if (fields++ > 0) text += delimiter;
  if (!NeedsQuotes(value, delimiter)) {
    if (guard) text += '\'';
    text += value;
    return;
  }
  text += '"';
  if (guard) text += '\'';
  for (char c : value) {
    if (c == '"') text += '"';
    text += c;
  }
  text += '"';
}

bool CsvSink::Open(std::string*) {
  static char buffer[1 << 16];
  out_ = output()->stream();
  std::setvbuf(out_, buffer, _IOFBF, sizeof buffer);
  console_ = IsConsole(out_);
  record_.raw = settings_.raw;
  record_.delimiter = settings_.delimiter;
  normColumns_ = NormColumns(settings_.norms);
  return true;
}

// The header goes out with the first file read: a run that reads nothing
// writes nothing.
void CsvSink::BeginFile(std::string_view file) {
  file_ = file;
  if (begun_) return;
  begun_ = true;
  // A console shows no byte order mark, only a stray character.
  if (settings_.bom && !console_) std::fputs("\xEF\xBB\xBF", out_);
  CsvRecord header;
  header.delimiter = settings_.delimiter;
  for (Column c : kColumns) header.Add(ColumnName(c));
  for (Column c : normColumns_) header.Add(ColumnName(c));
  header.End();
  WriteText(out_, console_, header.text);
}

void CsvSink::Add(const Protocol& p) {
  record_.Clear();
  for (Column c : kColumns) {
    if (IsText(c)) {
      text_.clear();
      AppendTextIn(text_, c, file_, p);
      record_.Add(text_);
    } else {
      long n = NumberIn(c, p);
      if (n == kNoNumber)
        record_.Add(std::string_view());
      else
        record_.Add(n);
    }
  }
  if (!normColumns_.empty()) {
    // A level as its word, as the sex is one here.
    Standing s[kMeasures];
    RowStandings(settings_.norms, p, s);
    for (Column c : normColumns_) {
      long n = NormNumberIn(c, s);
      if (n == kNoNumber)
        record_.Add(std::string_view());
      else if (c.kind == ColumnKind::kLevel)
        record_.Add(NormLevelName(s[c.index].level));
      else
        record_.Add(n);
    }
  }
  record_.End();
  WriteText(out_, console_, record_.text);
}
