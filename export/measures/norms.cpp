#include "export/measures/norms.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "export/measures/cohort.h"
#include "export/measures/groupstats.h"
#include "export/measures/table.h"
#include "export/read/encoding.h"
#include "export/read/utf8.h"
#include "intl/texts.h"

namespace {

constexpr const char* kHeader[] = {"scale", "sex", "age_from", "age_to", "mean", "sd", "unit"};
constexpr int kNormColumns = 6;  // and unit, when the rows say theirs
constexpr double kLeastSd = 0.01;  // a table's two decimals; T then stays within +-10^5

std::string_view Trim(std::string_view s) {
  size_t from = s.find_first_not_of(" \t");
  if (from == std::string_view::npos) return {};
  return s.substr(from, s.find_last_not_of(" \t") - from + 1);
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

// A number as a spreadsheet writes it: digits with one decimal point, or
// a decimal comma when the fields are split by ;.
bool Decimal(std::string_view s, char separator, double* v) {
  std::string text(s);
  bool digits = false, point = false;
  for (size_t i = 0; i < text.size(); i++) {
    char& c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if ((c == '.' || (c == ',' && separator == ';')) && !point) {
      point = true;
      c = '.';
    } else if (!(c == '-' && i == 0)) {
      return false;
    }
  }
  if (!digits) return false;
  *v = std::strtod(text.c_str(), nullptr);
  return std::isfinite(*v);
}

bool WholeYears(std::string_view s, int* v) {
  if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string_view::npos) return false;
  *v = std::atoi(std::string(s).c_str());
  return *v <= kOldestAge;
}

// One line's fields split at the separator; no quoting is needed for these.
std::vector<std::string_view> Fields(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  for (;;) {
    size_t end = line.find(separator);
    fields.push_back(Trim(line.substr(0, end)));
    if (end == std::string_view::npos) return fields;
    line.remove_prefix(end + 1);
  }
}

// A unit as a norm file names it: percent or raw, in English or Russian.
bool UnitWord(std::string_view s, NormUnit* unit) {
  for (std::string_view w : {"percent", "%", "проценты", "процент", "проценты от максимума"})
    if (SameLetters(s, w)) {
      *unit = NormUnit::kPercent;
      return true;
    }
  for (std::string_view w : {"raw", "баллы", "балл", "сырые баллы"})
    if (SameLetters(s, w)) {
      *unit = NormUnit::kRaw;
      return true;
    }
  return false;
}

// What a norm file's rows are: their separator, whether they say their
// unit, and the file's unit for the others.
struct Layout {
  char separator = 0;  // known from the header
  bool unitColumn = false;
  NormUnit unit = NormUnit::kPercent;
};

// The header, with or without the unit column; false if line is none.
bool Header(std::string_view line, Layout* layout) {
  for (char s : {',', ';'}) {
    std::vector<std::string_view> f = Fields(line, s);
    bool header = f.size() == kNormColumns || f.size() == kNormColumns + 1;
    for (size_t k = 0; header && k < f.size(); k++) header = SameLetters(f[k], kHeader[k]);
    if (header) {
      layout->separator = s;
      layout->unitColumn = f.size() > kNormColumns;
      return true;
    }
  }
  return false;
}

// "unit,raw" before the header: the unit of every row. Returns false if
// line is no such line; *what gets a fault in one.
bool FileUnit(std::string_view line, Layout* layout, std::string* what) {
  for (char s : {',', ';'}) {
    std::vector<std::string_view> f = Fields(line, s);
    if (f.size() != 2 || !SameLetters(f[0], "unit")) continue;
    if (!UnitWord(f[1], &layout->unit)) *what = Format(_("unit '%s' is neither percent nor raw"), std::string(f[1]).c_str());
    return true;
  }
  return false;
}

// The fault of one data row, or "".
std::string Row(const std::vector<std::string_view>& f, const Layout& layout, NormRow* r) {
  const char separator = layout.separator;
  const size_t columns = kNormColumns + layout.unitColumn;
  if (f.size() != columns) return Format(P_("%zu field, not %zu", "%zu fields, not %zu", f.size()), f.size(), columns);
  r->unit = layout.unit;
  if (layout.unitColumn && !f[6].empty() && !UnitWord(f[6], &r->unit))
    return Format(_("unit '%s' is neither percent nor raw"), std::string(f[6]).c_str());
  r->measure = -1;
  for (int m = 0; m < kMeasures; m++)
    if (SameLetters(f[0], MeasureLabel(m))) r->measure = m;
  if (r->measure < 0)
    return Format(_("scale '%s' is none of FA KA Ra Ne Ob Po VA CV IA IV"), std::string(f[0]).c_str());
  if (f[1] == "*")
    r->sex = '*';
  else if (f[1] == "М" || f[1] == "м")
    r->sex = 'M';
  else if (f[1] == "Ж" || f[1] == "ж")
    r->sex = 'F';
  else
    return Format(_("sex '%s' is none of М, Ж (Cyrillic) and *"), std::string(f[1]).c_str());
  if (!WholeYears(f[2], &r->ageFrom) || !WholeYears(f[3], &r->ageTo))
    return Format(_("ages must be whole years from 0 to %d"), kOldestAge);
  if (r->ageFrom > r->ageTo) return _("age_from is above age_to");
  // The measures lie in 0-100, a raw score in 0 to the scale's number of
  // statements: a mean outside that, or a deviation so small that T runs
  // to millions (or past what an int holds), is a typing slip, not a norm.
  const int most = r->unit == NormUnit::kRaw && r->measure < kScaleCount ? ScaleSizes[r->measure] : kMaxMeasure;
  if (!Decimal(f[4], separator, &r->mean) || r->mean < 0 || r->mean > most)
    return Format(_("mean '%s' is not a number from 0 to %d"), std::string(f[4]).c_str(), most);
  if (!Decimal(f[5], separator, &r->sd) || r->sd < kLeastSd || r->sd > most)
    return Format(_("sd '%s' is not a number from 0.01 to %d"), std::string(f[5]).c_str(), most);
  return "";
}

bool Overlap(const NormRow& a, const NormRow& b) {
  return a.measure == b.measure && (a.sex == '*' || b.sex == '*' || a.sex == b.sex) && a.ageFrom <= b.ageTo &&
         b.ageFrom <= a.ageTo;
}

}  // namespace

const NormRow* Norms::Find(int measure, bool male, int age) const {
  if (age == kNoAge) return nullptr;
  char sex = male ? 'M' : 'F';
  for (const NormRow& r : rows)
    if (r.measure == measure && (r.sex == '*' || r.sex == sex) && age >= r.ageFrom && age <= r.ageTo) return &r;
  return nullptr;
}

// The whole file as UTF-8.
static bool ReadText(const std::string& file, std::string* text, std::string* error) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) {
    *error = Format(_("%s: cannot open: %s"), file.c_str(), std::strerror(errno));
    return false;
  }
  char chunk[1 << 14];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) text->append(chunk, n);
  bool failed = std::ferror(in);
  std::fclose(in);
  if (failed) {
    *error = Format(_("%s: read error"), file.c_str());
    return false;
  }
  if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
  // A file that is no UTF-8 is taken to be in the Windows code page, as a
  // Russian-locale spreadsheet saves a plain CSV.
  std::string wellFormed;
  AppendWellFormed(wellFormed, *text);
  if (wellFormed != *text) {
    wellFormed.clear();
    AppendUtf8From(wellFormed, *text, Encoding::kCp1251);
    *text = std::move(wellFormed);
  }
  return true;
}

bool ReadNorms(const std::string& file, Norms* norms, std::string* error) {
  norms->file = file;
  std::string text;
  if (!ReadText(file, &text, error)) return false;
  Layout layout;
  long number = 0;
  bool comment = false;
  auto fault = [&](const std::string& what) {
    *error = file + ":" + std::to_string(number) + ": " + what;
    return false;
  };
  for (std::string_view rest = text; !rest.empty();) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    number++;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = Trim(line);
    if (line.empty()) continue;
    if (line[0] == '#') {
      if (!comment) norms->source = Trim(line.substr(1));
      comment = true;
      continue;
    }
    if (!layout.separator) {
      std::string what;
      if (FileUnit(line, &layout, &what)) {
        if (!what.empty()) return fault(what);
        continue;
      }
      if (!Header(line, &layout)) return fault(_("expected the header scale,sex,age_from,age_to,mean,sd"));
      continue;
    }
    NormRow r;
    std::string what = Row(Fields(line, layout.separator), layout, &r);
    if (!what.empty()) return fault(what);
    r.line = number;
    for (const NormRow& before : norms->rows)
      if (Overlap(before, r))
        return fault(Format(_("overlaps line %ld (%s, the same sex and ages)"), before.line, MeasureLabel(r.measure)));
    norms->rows.push_back(r);
  }
  if (norms->rows.empty()) {
    *error = Format(_("%s: no norm rows"), file.c_str());
    return false;
  }
  return true;
}

int TScore(double x, const NormRow& norm) {
  return static_cast<int>(std::lround(50 + 10 * (x - norm.mean) / norm.sd));
}
