#include "export/read/selection.h"

#include "console/cp866.h"
#include "export/read/protocol_reader.h"
#include "export/read/utf8.h"
#include "intl/texts.h"

namespace {

long DayNumber(const CalendarDate& d) { return d.year * 10000L + d.month * 100 + d.day; }

// Latin and Cyrillic capitals to their small letters; the rest as it is.
// Ё and ё count as е: Russian writes е for ё as often as not, and the
// registration form takes no Ё at all.
char32_t Lower(char32_t c) {
  if (c == U'Ё' || c == U'ё') return U'е';
  if ((c >= U'A' && c <= U'Z') || (c >= U'А' && c <= U'Я')) return c + 0x20;
  if (c >= U'Ѐ' && c <= U'Џ') return c + 0x50;  // Ё, Є, Ї, Ў and their kin
  return c;
}

std::u32string FoldUtf8(std::string_view text) {
  std::string s;
  AppendWellFormed(s, text);  // decoded safely, whatever the command line held
  std::u32string out;
  for (size_t i = 0; i < s.size();) out += Lower(cp866::DecodeUtf8(s.data(), i));
  return out;
}

std::u32string FoldCp866(std::string_view s) {
  std::u32string out;
  for (unsigned char b : s) out += Lower(b < 0x80 ? b : cp866::kGlyphs[b]);
  return out;
}

bool Bound(std::string_view text, const char* option, long* day, std::string* error) {
  CalendarDate d;
  if (!ParseDate(text, &d)) {
    *error = Format(_("%s takes a date such as 15.04.1999, not '%s'"), option, std::string(text).c_str());
    return false;
  }
  *day = DayNumber(d);
  return true;
}

}  // namespace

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

bool Selection::From(std::string_view date, std::string* error) { return Bound(date, "--from", &from_, error); }

bool Selection::To(std::string_view date, std::string* error) { return Bound(date, "--to", &to_, error); }

bool Selection::Match(std::string_view utf8, std::string* error) {
  match_ = FoldUtf8(utf8);
  if (match_.empty()) *error = _("the --match text is empty");
  return !match_.empty();
}

bool Selection::Takes(const Protocol& p) const {
  if (from_ != 0 || to_ != 0) {
    CalendarDate d;
    if (!ParseDate(p.testDate, &d)) return false;
    long day = DayNumber(d);
    if ((from_ != 0 && day < from_) || (to_ != 0 && day > to_)) return false;
  }
  return match_.empty() || FoldCp866(p.subjectName).find(match_) != std::u32string::npos ||
         FoldCp866(p.profession).find(match_) != std::u32string::npos;
}
