#include "export/protocol_reader.h"

#include <cstdio>

#include "console/cp866.h"
#include "export/utf8.h"

namespace {

constexpr int kRowWidth = 8 * 7;  // eight 7-character cells

const std::string_view kTitle1 = "Заключение по методике диагностики показателей"_cp;
const std::string_view kTitle2 = "и форм агрессии А.Басса и Д.Арки (адаптация А.К.Осницкого)"_cp;
const std::string_view kNameTag = "Испытуемый: "_cp;
const std::string_view kProfessionTag = "Профессия (род занятий): "_cp;
const std::string_view kYearTag = "Год рождения: "_cp;
const std::string_view kSexTag = "             Пол: "_cp;
const std::string_view kMale = "Мужской"_cp;
const std::string_view kFemale = "Женский"_cp;
const std::string_view kDateTag = "Дата тестирования: "_cp;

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
  for (const char* label : ScaleLabels) s += std::string(" ") + label + "    ";
  return s;
}

// A row of eight numbers in the cells' formats: " %2d    " or "%3d    ".
std::string NumberRow(const int16_t* v, bool wide) {
  std::string s;
  char cell[16];
  for (int k = 0; k < kScaleCount; k++) {
    std::snprintf(cell, sizeof cell, wide ? "%3d    " : " %2d    ", v[k]);
    s += cell;
  }
  return s;
}

// Reads the eight numbers back from a number row; false if it has not the
// layout of one.
bool ParseNumberRow(std::string_view s, bool wide, int* v) {
  if (s.size() != kRowWidth) return false;
  for (int k = 0; k < kScaleCount; k++) {
    std::string_view c = s.substr(7 * k, 7);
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

std::string CheckNumbers(std::string_view s, const int16_t* want, bool wide, const char* what) {
  if (s == NumberRow(want, wide)) return "";
  int got[kScaleCount];
  if (!ParseNumberRow(s, wide, got)) return std::string("malformed ") + what + " line";
  for (int k = 0; k < kScaleCount; k++)
    if (got[k] != want[k])
      return std::string(what) + " disagree with the answers: " + ScaleLabels[k] + " reads " +
             std::to_string(got[k]) + ", the answers give " + std::to_string(want[k]);
  return std::string("malformed ") + what + " line";
}

// A damaged line for a message: UTF-8, control codes as '?', cut short.
std::string Shown(std::string_view s) {
  std::string cp;
  for (char c : s.substr(0, 40)) cp += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
  std::string out;
  AppendUtf8(out, cp);
  return out;
}

bool StartsWith(std::string_view s, std::string_view tag) { return s.substr(0, tag.size()) == tag; }

// A name or profession: 1 to max characters after its tag, not all blank,
// no control codes.
std::string TextField(std::string_view s, std::string_view tag, size_t max, const char* what,
                      std::string* out) {
  if (!StartsWith(s, tag)) return std::string("expected the ") + what + " line";
  std::string_view v = s.substr(tag.size());
  if (v.find_first_not_of(' ') == std::string_view::npos) return std::string("the ") + what + " is empty";
  if (v.size() > max)
    return std::string("the ") + what + " is longer than " + std::to_string(max) + " characters";
  for (unsigned char c : v)
    if (c < 32 || c == 127) return std::string("the ") + what + " holds a control code";
  out->assign(v);
  return "";
}

std::string YearAndSex(std::string_view s, Protocol* p) {
  if (!StartsWith(s, kYearTag)) return "expected the birth year and sex line";
  std::string_view v = s.substr(kYearTag.size());
  size_t n = 0;
  while (n < v.size() && v[n] >= '0' && v[n] <= '9') n++;
  if (n < 1 || n > 4) return "the birth year is not 1 to 4 digits";
  std::string_view word = v.substr(n);
  if (!StartsWith(word, kSexTag)) return "expected the sex after the birth year";
  word.remove_prefix(kSexTag.size());
  if (word != kMale && word != kFemale) return "the sex is neither male nor female";
  p->birthYear.assign(v.substr(0, n));
  p->sexWord.assign(word);
  return "";
}

std::string Date(std::string_view s, Protocol* p) {
  if (!StartsWith(s, kDateTag)) return "expected the test date line";
  std::string_view v = s.substr(kDateTag.size());
  if (v.empty() || v.size() > 10 || v.find_first_not_of("0123456789./") != std::string_view::npos)
    return "the test date is not 1 to 10 digits, dots and slashes";
  p->testDate.assign(v);
  return "";
}

// Item row r: reads the answers from the cells and checks each cell's item
// number and count mark against the scale key.
std::string ItemRow(int r, std::string_view s, Protocol* p, int16_t* raw) {
  auto where = [r] { return "answer table row " + std::to_string(r); };
  if (s.size() != kRowWidth)
    return where() + " is " + std::to_string(s.size()) + " characters long, not " + std::to_string(kRowWidth);
  for (int k = 0; k < kScaleCount; k++) {
    std::string_view c = s.substr(7 * k, 7);
    int item = kCells.item[r][k];
    auto at = [&] { return where() + ", column " + ScaleLabels[k]; };
    if (item < 0) {
      if (c != "       ") return at() + ": expected an empty cell";
      continue;
    }
    char number[8];
    std::snprintf(number, sizeof number, "%2d", item + 1);
    if (c.substr(0, 2) != number || c.substr(4) != "   ")
      return at() + ": expected the cell of item " + std::to_string(item + 1);
    if (c[2] != '+' && c[2] != '-')
      return "item " + std::to_string(item + 1) + ": the answer mark is neither + nor -";
    int16_t answer = c[2] == '+';
    bool counts = answer != CountsOnNo(item);
    if (c[3] != (counts ? '1' : '0'))
      return "item " + std::to_string(item + 1) + ": the count mark disagrees with the answer and the key";
    p->answers[item] = answer;
    raw[k] += counts;
  }
  return "";
}

std::string IndexLine(std::string_view s, const std::string& want, const char* name) {
  if (s == want) return "";
  return std::string(name) + " line reads \"" + Shown(s) + "\", the answers give \"" + want + "\"";
}

}  // namespace

bool ProtocolReader::Fetch() {
  if (held_) {
    held_ = false;
    return true;
  }
  return in_.Next();
}

bool ProtocolReader::AtStart() const { return !in_.overlong() && in_.line() == kTitle1; }

// Skips to the next protocol start, which is left for the next call.
void ProtocolReader::SkipToStart(Damage* d) {
  d->last = in_.number();
  while (Fetch()) {
    if (AtStart()) {
      held_ = true;
      return;
    }
    d->last = in_.number();
  }
}

std::string ProtocolReader::Check(int k, std::string_view s, Protocol* p, int16_t* raw) {
  static const std::string labels = LabelRow();
  switch (k) {
    case 2:
      return s == kTitle2 ? "" : "expected the second title line";
    case 3:
      return TextField(s, kNameTag, 60, "subject's name", &p->subjectName);
    case 4:
      return TextField(s, kProfessionTag, 50, "profession", &p->profession);
    case 5:
      return YearAndSex(s, p);
    case 6:
      return Date(s, p);
    case 7:
    case 25:
    case 27:
      return s.empty() ? "" : "expected an empty line";
    case 8:
    case 22:
      return s == labels ? "" : "expected the scale labels";
    case 23:
      for (int j = 0; j < kScaleCount; j++) {
        p->raw[j] = raw[j];
        p->percent[j] = ScalePercent(raw[j], ScaleSizes[j]);
      }
      p->ia = IndexIA(p->percent[0], p->percent[1], p->percent[6]);
      p->iv = IndexIV(p->percent[4], p->percent[5]);
      return CheckNumbers(s, p->raw, false, "raw scores");
    case 24:
      return CheckNumbers(s, ScaleSizes, false, "item counts");
    case 26:
      return CheckNumbers(s, p->percent, true, "percentages");
    case 28: {
      char want[64];
      std::snprintf(want, sizeof want, "IA (%d+%d+%d)/3 = %d", p->percent[0], p->percent[1], p->percent[6],
                    p->ia);
      return IndexLine(s, want, "IA");
    }
    case 29: {
      char want[64];
      std::snprintf(want, sizeof want, "IV (%d+%d)/2 = %d", p->percent[4], p->percent[5], p->iv);
      return IndexLine(s, want, "IV");
    }
    case 30:
      return s == "\f" ? "" : "expected the form feed that ends the protocol";
    default:
      return ItemRow(k - 8, s, p, raw);
  }
}

ProtocolReader::Result ProtocolReader::Next(Protocol* p, Damage* d) {
  if (!Fetch()) return kEnd;
  if (!AtStart()) {
    // An editor that saved the file as UTF-8 leaves the title readable.
    bool utf8 = in_.line() == "Заключение по методике диагностики показателей";
    *d = Damage{0, in_.number(),
                utf8 ? "not part of a protocol: text in UTF-8, not CP866" : "not part of a protocol",
                in_.number(), 0};
    SkipToStart(d);
    return kDamage;
  }
  p->number = ++starts_;
  p->line = in_.number();
  int16_t raw[kScaleCount] = {};
  for (int k = 2; k <= kProtocolLines; k++) {
    if (!Fetch()) {
      *d = Damage{p->number, in_.number(),
                  "the file ends at line " + std::to_string(k - 1) + " of the protocol's " +
                      std::to_string(kProtocolLines),
                  p->line, in_.number()};
      return kDamage;
    }
    if (AtStart()) {
      held_ = true;
      *d = Damage{p->number, in_.number(),
                  "a new protocol starts at line " + std::to_string(k) + " of this one", p->line,
                  in_.number() - 1};
      return kDamage;
    }
    std::string fault = Check(k, in_.line(), p, raw);
    if (!fault.empty()) {
      *d = Damage{p->number, in_.number(), fault, p->line, 0};
      SkipToStart(d);
      return kDamage;
    }
  }
  return kProtocol;
}
