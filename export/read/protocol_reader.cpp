#include "export/read/protocol_reader.h"

#include <cstdio>

#include "export/read/utf8.h"
#include "intl/texts.h"
#include "scoring/protolayout.h"

namespace {

using layout::kCellWidth;
using layout::kRowWidth;

// The fixed texts as views: a comparison with a view need not measure it.
constexpr std::string_view kTitle1 = layout::kTitle1, kTitle2 = layout::kTitle2, kEmptyCell = layout::kEmptyCell;
const std::string kSexTag = std::string(layout::kYearSexGap) + kSubjectFields[kFieldSex].label;

// The item in row r (1-13) and scale k of the answer table, or -1.
struct TableCells {
  int8_t item[kTableRows + 1][kScaleCount];
};

constexpr TableCells MakeCells() {
  TableCells t{};
  for (auto& row : t.item)
    for (auto& c : row) c = -1;
  for (int i = 0; i < kItemCount; i++)
    t.item[ItemPlaces[i].row][ItemPlaces[i].scale] = static_cast<int8_t>(i);
  return t;
}

constexpr TableCells kCells = MakeCells();

std::string LabelRow() {
  std::string s;
  char cell[16];
  for (const char* label : ScaleLabels) {
    std::snprintf(cell, sizeof cell, layout::kLabelCell, label);
    s += cell;
  }
  return s;
}

// Whether s is what printf makes of format with the numbers v, read
// without formatting: literal text as it is, and for a %d or %Nd the
// blanks that pad it to N, then the number's own digits. The layout's
// number formats have nothing else.
bool Reads(std::string_view s, const char* format, const int16_t* v) {
  size_t i = 0;
  for (const char* f = format; *f; f++) {
    if (*f != '%') {
      if (i == s.size() || s[i] != *f) return false;
      i++;
      continue;
    }
    int width = 0;
    while (*++f >= '0' && *f <= '9') width = width * 10 + (*f - '0');
    int want = *v++, digits = 1;
    if (want < 0) return false;  // the layout's numbers are counts and percentages
    for (int n = want; n >= 10; n /= 10) digits++;
    for (; width > digits; width--, i++)
      if (i == s.size() || s[i] != ' ') return false;
    if (s.size() - i < static_cast<size_t>(digits)) return false;
    for (int k = digits - 1, n = want; k >= 0; k--, n /= 10)
      if (s[i + k] != '0' + n % 10) return false;
    i += digits;
  }
  return i == s.size();
}

// A row of eight numbers, each in its cell's format.
bool ReadsRow(std::string_view s, const int16_t* v, bool wide) {
  if (s.size() != kRowWidth) return false;
  for (int k = 0; k < kScaleCount; k++)
    if (!Reads(s.substr(kCellWidth * k, kCellWidth), wide ? layout::kPercentCell : layout::kScoreCell, v + k))
      return false;
  return true;
}

// Reads the eight numbers back from a number row; false if it has not the
// layout of one.
bool ParseNumberRow(std::string_view s, bool wide, int* v) {
  if (s.size() != kRowWidth) return false;
  for (int k = 0; k < kScaleCount; k++) {
    std::string_view c = s.substr(kCellWidth * k, kCellWidth);
    if (!wide && c[0] != ' ') return false;
    if (c.substr(3) != "    ") return false;
    int n = 0, digits = 0;
    for (char ch : c.substr(0, 3)) {
      if (ch >= '0' && ch <= '9') {
        n = n * 10 + (ch - '0'), digits++;
      } else if (ch != ' ' || digits > 0) {
        return false;
      }
    }
    if (digits == 0) return false;
    v[k] = n;
  }
  return true;
}

// The three rows of numbers under the answer table.
enum class Row { kRaw, kCounts, kPercents };

Phrase CheckNumbers(std::string_view s, const int16_t* want, Row row) {
  bool wide = row == Row::kPercents;
  if (ReadsRow(s, want, wide)) return {};
  static const char* const kMalformed[] = {N_("malformed raw scores line"), N_("malformed item counts line"),
                                           N_("malformed percentages line")};
  static const char* const kDisagree[] = {
      N_("raw scores disagree with the answers: %s reads %s, the answers give %s"),
      N_("item counts disagree with the scale key: %s reads %s, the key gives %s"),
      N_("percentages disagree with the answers: %s reads %s, the answers give %s")};
  int r = static_cast<int>(row);
  int got[kScaleCount];
  if (!ParseNumberRow(s, wide, got)) return Phrase(kMalformed[r]);
  for (int k = 0; k < kScaleCount; k++)
    if (got[k] != want[k]) return Phrase(kDisagree[r], ScaleLabels[k], got[k], want[k]);
  return Phrase(kMalformed[r]);
}

// A damaged line for a message: UTF-8, control codes as '?', cut short.
std::string Shown(std::string_view s) {
  std::string cp;
  for (char c : s.substr(0, 40)) cp += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
  std::string out;
  AppendUtf8(out, cp);
  return out;
}

// The subject's name for a message about the protocol: UTF-8, blanks
// trimmed; empty while its line is not read.
std::string Name(const Protocol& p) {
  std::string_view n = p.subjectName;
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
  while (!n.empty() && n.front() == ' ') n.remove_prefix(1);
  return Shown(n);
}

bool StartsWith(std::string_view s, std::string_view tag) { return s.substr(0, tag.size()) == tag; }

// Whether s begins with the field's label; *value is what follows it.
bool AfterLabel(std::string_view s, SubjectFieldId id, std::string_view* value) {
  std::string_view label = kSubjectFields[id].label;
  if (!StartsWith(s, label)) return false;
  *value = s.substr(label.size());
  return true;
}

size_t MaxLength(SubjectFieldId id) { return static_cast<size_t>(kSubjectFields[id].length); }

// A name or profession: 1 to its length of characters after its label,
// not all blank, no control codes.
Phrase TextField(std::string_view s, SubjectFieldId id, std::string* out) {
  bool name = id == kFieldName;
  std::string_view v;
  if (!AfterLabel(s, id, &v)) return Phrase(name ? N_("expected the name line") : N_("expected the profession line"));
  if (v.find_first_not_of(' ') == std::string_view::npos)
    return Phrase(name ? N_("the name is empty") : N_("the profession is empty"));
  if (v.size() > MaxLength(id))
    return Phrase(name ? N_("the name is longer than %s characters") : N_("the profession is longer than %s characters"),
                  MaxLength(id));
  for (unsigned char c : v)
    if (c < 32 || c == 127)
      return Phrase(name ? N_("the name holds a control code") : N_("the profession holds a control code"));
  out->assign(v);
  return {};
}

Phrase YearAndSex(std::string_view s, Protocol* p) {
  std::string_view v;
  if (!AfterLabel(s, kFieldBirthYear, &v)) return Phrase(N_("expected the birth year and sex line"));
  size_t n = 0;
  while (n < v.size() && v[n] >= '0' && v[n] <= '9') n++;
  if (n < 1 || n > MaxLength(kFieldBirthYear))
    return Phrase(N_("the birth year is not 1 to %s digits"), MaxLength(kFieldBirthYear));
  std::string_view word = v.substr(n);
  if (!StartsWith(word, kSexTag)) return Phrase(N_("expected the sex after the birth year"));
  word.remove_prefix(kSexTag.size());
  if (word != kMaleWord && word != kFemaleWord) return Phrase(N_("the sex is neither male nor female"));
  p->birthYear.assign(v.substr(0, n));
  p->sexWord.assign(word);
  p->male = word == kMaleWord;
  return {};
}

Phrase Date(std::string_view s, Protocol* p) {
  std::string_view v;
  if (!AfterLabel(s, kFieldTestDate, &v)) return Phrase(N_("expected the test date line"));
  if (v.empty() || v.size() > MaxLength(kFieldTestDate) || v.find_first_not_of("0123456789./") != std::string_view::npos)
    return Phrase(N_("the test date is not 1 to %s digits, dots and slashes"), MaxLength(kFieldTestDate));
  p->testDate.assign(v);
  // The birth year's line comes before this one.
  p->dated = ParseDate(p->testDate, &p->date);
  p->age = p->dated ? AgeInYear(p->birthYear, p->date.year) : kNoAge;
  return {};
}

// Item row r: reads the answers from the cells and checks each cell's item
// number and count mark against the scale key.
Phrase ItemRow(int r, std::string_view s, Protocol* p, int16_t* raw) {
  if (s.size() != kRowWidth)
    return Phrase(N_("answer table row %s is %s characters long, not %s"), r, s.size(), kRowWidth);
  for (int k = 0; k < kScaleCount; k++) {
    std::string_view c = s.substr(kCellWidth * k, kCellWidth);
    int item = kCells.item[r][k];
    if (item < 0) {
      if (c != kEmptyCell) return Phrase(N_("answer table row %s, column %s: expected an empty cell"), r, ScaleLabels[k]);
      continue;
    }
    const int number = item + 1;  // as "%2d"
    if (c[0] != (number < 10 ? ' ' : '0' + number / 10) || c[1] != '0' + number % 10 || c.substr(4) != "   ")
      return Phrase(N_("answer table row %s, column %s: expected the cell of item %s"), r, ScaleLabels[k], item + 1);
    if (c[2] != '+' && c[2] != '-') return Phrase(N_("item %s: the answer mark is neither + nor -"), item + 1);
    int16_t answer = c[2] == '+';
    bool counts = answer != CountsOnNo(item);
    if (c[3] != (counts ? '1' : '0'))
      return Phrase(N_("item %s: the count mark disagrees with the answer and the key"), item + 1);
    p->answers[item] = answer;
    raw[k] += counts;
  }
  return {};
}

// An index line: its format read with the numbers the answers give (those
// the format has no place for are left alone, as printf leaves them).
Phrase IndexLine(std::string_view s, const char* format, const int16_t (&v)[4], const char* name) {
  if (Reads(s, format, v)) return {};
  char want[64];
  std::snprintf(want, sizeof want, format, v[0], v[1], v[2], v[3]);
  return Phrase(N_("%s line reads \"%s\", the answers give \"%s\""), name, Shown(s), want);
}

}  // namespace

bool ProtocolReader::Fetch() {
  if (held_) {
    held_ = false;
    return true;
  }
  afterTitle_ = endsInTitle_;
  if (!in_.Next()) return false;
  std::string_view t = in_.tail();
  endsInTitle_ =
      t.size() > kTitle1.size() && t.back() == kTitle1.back() && t.substr(t.size() - kTitle1.size()) == kTitle1;
  return true;
}

bool ProtocolReader::AtStart() const { return !in_.overlong() && in_.line() == kTitle1; }

// A protocol's second line behind a line that ends in its first: that one
// was appended to a fragment without a line end. A name or profession may
// end in the first line's words too, but its next line is never the second
// title line.
bool ProtocolReader::Glued() const {
  return afterTitle_ && !in_.overlong() && in_.line() == kTitle2;
}

// Skips to the next protocol start, which is left for the next call.
void ProtocolReader::SkipToStart(Damage* d) {
  d->last = in_.number();
  while (Fetch()) {
    if (AtStart()) {
      held_ = true;
      return;
    }
    if (Glued()) {
      held_ = glued_ = true;
      if (d->number == 0 && d->first == d->last)
        d->what = Phrase(N_("not part of a protocol: a cut-off line, with a protocol's first line after it"));
      return;
    }
    d->last = in_.number();
  }
}

// Line n (2-30) of a protocol, by what the layout puts there.
Phrase ProtocolReader::Check(int n, std::string_view s, Protocol* p, int16_t* raw) {
  static const std::string labels = LabelRow();
  const ProtocolLine& line = kProtocolLayout[n - 1];
  switch (line.kind) {
    case LineKind::kTitle1:  // found by AtStart
      return {};
    case LineKind::kTitle2:
      return s == kTitle2 ? Phrase() : Phrase(N_("expected the second title line"));
    case LineKind::kField:
      if (line.field == kFieldTestDate) return Date(s, p);
      return TextField(s, SubjectFieldId(line.field),
                       line.field == kFieldName ? &p->subjectName : &p->profession);
    case LineKind::kYearAndSex:
      return YearAndSex(s, p);
    case LineKind::kEmpty:
      return s.empty() ? Phrase() : Phrase(N_("expected an empty line"));
    case LineKind::kLabels:
      return s == labels ? Phrase() : Phrase(N_("expected the scale labels"));
    case LineKind::kItemRow:
      return ItemRow(n - kFirstItemRowLine + 1, s, p, raw);
    case LineKind::kRawScores:
      for (int j = 0; j < kScaleCount; j++) {
        p->raw[j] = raw[j];
        p->percent[j] = ScalePercent(raw[j], ScaleSizes[j]);
      }
      p->ia = IndexIA(p->percent[kFA], p->percent[kKA], p->percent[kVA]);
      p->iv = IndexIV(p->percent[kOb], p->percent[kPo]);
      return CheckNumbers(s, p->raw, Row::kRaw);
    case LineKind::kItemCounts:
      return CheckNumbers(s, ScaleSizes, Row::kCounts);
    case LineKind::kPercents:
      return CheckNumbers(s, p->percent, Row::kPercents);
    case LineKind::kIndexIA:
      return IndexLine(s, layout::kIndexIA, {p->percent[kFA], p->percent[kKA], p->percent[kVA], p->ia}, "IA");
    case LineKind::kIndexIV:
      return IndexLine(s, layout::kIndexIV, {p->percent[kOb], p->percent[kPo], p->iv}, "IV");
    case LineKind::kFormFeed:
      return s == std::string_view(&layout::kFormFeed, 1) ? Phrase()
                                                          : Phrase(N_("expected the form feed that ends the protocol"));
  }
  return {};
}

// A protocol's last line that lost its line end (an editor drops the
// last one) and had the next protocol appended behind it: the form feed,
// a CR perhaps, and the next one's first line.
bool ProtocolReader::FeedThenTitle() const {
  std::string_view s = in_.line();
  if (in_.overlong() || s.empty() || s[0] != layout::kFormFeed) return false;
  s.remove_prefix(1);
  if (!s.empty() && s[0] == '\r') s.remove_prefix(1);
  return s == kTitle1;
}

ProtocolReader::Result ProtocolReader::Next(Protocol* p, Damage* d) {
  bool glued = glued_, behindFeed = behindFeed_;
  glued_ = behindFeed_ = false;
  warning_ = Phrase();
  if (!behindFeed && !Fetch()) return kEnd;
  if (!glued && !behindFeed && !AtStart()) {
    *d = Damage{0, in_.number(), Phrase(N_("not part of a protocol")), in_.number(), 0, {}};
    SkipToStart(d);
    return kDamage;
  }
  p->number = ++starts_;
  p->line = in_.number();
  p->subjectName.clear();  // a damage before its name line names nobody
  if (glued) {  // at its second line, which the loop takes first
    p->line--;
    held_ = true;
  }
  int16_t raw[kScaleCount] = {};
  for (int k = 2; k <= kProtocolLineCount; k++) {
    if (!Fetch()) {
      *d = Damage{p->number, in_.number(),
                  Phrase(N_("the file ends at line %s of the protocol's %s"), k - 1, kProtocolLineCount), p->line,
                  in_.number(), Name(*p)};
      return kDamage;
    }
    if (AtStart()) {
      held_ = true;
      *d = Damage{p->number, in_.number(), Phrase(N_("a new protocol starts at line %s of this one"), k), p->line,
                  in_.number() - 1, Name(*p)};
      return kDamage;
    }
    Phrase fault = Check(k, in_.line(), p, raw);
    if (fault.empty()) continue;
    if (k == kProtocolLineCount && FeedThenTitle()) {
      behindFeed_ = true;
      warning_ = Phrase(N_("protocol %s: the form feed that ends it has no line end, and the next protocol begins on "
                           "its line"),
                        p->number);
      return kProtocol;
    }
    if (Glued()) {
      held_ = glued_ = true;
      *d = Damage{p->number, in_.number() - 1,
                  Phrase(N_("line %s is cut off, and a new protocol starts behind it"), k - 1), p->line,
                  in_.number() - 1, Name(*p)};
      return kDamage;
    }
    *d = Damage{p->number, in_.number(), fault, p->line, 0, Name(*p)};
    SkipToStart(d);
    return kDamage;
  }
  return kProtocol;
}
