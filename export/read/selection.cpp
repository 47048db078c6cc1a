#include "export/read/selection.h"

#include "console/cp866.h"
#include "export/read/dates.h"
#include "export/read/protocol_reader.h"
#include "export/read/utf8.h"
#include "intl/texts.h"

namespace {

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
  *day = DateKey(d);
  return true;
}

}  // namespace

bool Selection::From(std::string_view date, std::string* error) { return Bound(date, "--from", &from_, error); }

bool Selection::To(std::string_view date, std::string* error) { return Bound(date, "--to", &to_, error); }

bool Selection::Match(std::string_view utf8, std::string* error) {
  match_ = FoldUtf8(utf8);
  if (match_.empty()) *error = _("the --match text is empty");
  return !match_.empty();
}

bool Selection::Takes(const Protocol& p) const {
  if (from_ != 0 || to_ != 0) {
    if (!p.dated) return false;
    long day = DateKey(p.date);
    if ((from_ != 0 && day < from_) || (to_ != 0 && day > to_)) return false;
  }
  return match_.empty() || FoldCp866(p.subjectName).find(match_) != std::u32string::npos ||
         FoldCp866(p.profession).find(match_) != std::u32string::npos;
}
