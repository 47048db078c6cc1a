#include "export/write/codes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "export/read/utf8.h"
#include "export/write/csv.h"
#include "intl/texts.h"

namespace {

constexpr char kHeader[] = "code,name,birth_year";

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The fields of one record from at, RFC 4180; at moves past its line end.
// False for a quote left open.
bool Record(std::string_view text, size_t& at, char delimiter, std::vector<std::string>& fields, long& line) {
  fields.assign(1, "");
  bool quoted = false;
  for (; at < text.size(); at++) {
    char c = text[at];
    if (quoted) {
      if (c == '"' && at + 1 < text.size() && text[at + 1] == '"') {
        fields.back() += '"';
        at++;
      } else if (c == '"') {
        quoted = false;
      } else {
        line += c == '\n';
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == delimiter) {
      fields.emplace_back();
    } else if (c == '\n') {
      at++;
      break;
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return !quoted;
}

// A field the CSV guarded against a spreadsheet's formulas comes back as
// it was written.
std::string Unguarded(std::string_view s) {
  if (s.size() > 1 && s[0] == '\'' && LooksLikeFormula(s.substr(1))) s.remove_prefix(1);
  return std::string(Trimmed(s));
}

std::string Key(std::string_view name, std::string_view birthYear) {
  return std::string(Trimmed(name)) + '\n' + std::string(Trimmed(birthYear));
}

// The number of a code of ours, P and digits; 0 for any other.
long CodeNumber(std::string_view code) {
  if (code.size() < 2 || code[0] != 'P' || code.size() > 10) return 0;
  long n = 0;
  for (char c : code.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

bool CodesFile::Load(const std::string& file, std::string* error) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) {
    if (errno == ENOENT) return true;  // made at the end
    *error = Format(_("%s: cannot read: %s"), file.c_str(), std::strerror(errno));
    return false;
  }
  std::string text;
  char buffer[1 << 14];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
  bool failed = std::ferror(in);
  std::fclose(in);
  if (failed) {
    *error = Format(_("%s: cannot read: %s"), file.c_str(), std::strerror(EIO));
    return false;
  }
  std::string_view all = text;
  if (all.starts_with("\xEF\xBB\xBF")) all.remove_prefix(3);
  if (all.empty()) return true;
  const char delimiter = all.substr(0, all.find('\n')).find(';') != std::string_view::npos ? ';' : ',';
  size_t at = 0;
  long line = 1;
  std::vector<std::string> f;
  auto fail = [&](long where, const std::string& what) {
    *error = Format("%s:%ld: %s", file.c_str(), where, what.c_str());
    return false;
  };
  Record(all, at, delimiter, f, line);
  std::string header;
  for (const std::string& h : f) header += (header.empty() ? "" : ",") + std::string(Trimmed(h));
  if (header != kHeader) return fail(1, Format(_("the header is not %s"), kHeader));
  while (at < all.size()) {
    long first = ++line;
    if (!Record(all, at, delimiter, f, line)) return fail(first, _("a quote is not closed"));
    if (f.size() == 1 && Trimmed(f[0]).empty()) continue;  // an empty line
    if (f.size() != 3) return fail(first, Format(_("%zu fields, not 3 (code, name, birth year)"), f.size()));
    Person p{Unguarded(f[0]), Unguarded(f[1]), Unguarded(f[2])};
    if (p.code.empty()) return fail(first, _("no code"));
    if (byCode_.count(p.code)) return fail(first, Format(_("the code %s is given twice"), p.code.c_str()));
    if (!byPerson_.emplace(Key(p.name, p.birthYear), rows_.size()).second)
      return fail(first, Format(_("%s, born %s, has a code already"), p.name.c_str(), p.birthYear.c_str()));
    byCode_.emplace(p.code, rows_.size());
    next_ = std::max(next_, CodeNumber(p.code) + 1);
    rows_.push_back(std::move(p));
  }
  return true;
}

void CodesFile::Replace(Protocol& p) {
  std::string name;
  AppendUtf8(name, p.subjectName);
  std::string year(Trimmed(p.birthYear));
  auto [it, added] = byPerson_.emplace(Key(name, year), rows_.size());
  if (added) {
    char code[24];
    do std::snprintf(code, sizeof code, "P%04ld", next_++);
    while (byCode_.count(code));
    byCode_.emplace(code, rows_.size());
    rows_.push_back({code, std::string(Trimmed(name)), year});
  }
  // A code is ASCII, the same in CP866.
  p.subjectName = rows_[it->second].code;
  p.profession.clear();
}

bool CodesFile::Finish(Outputs&, std::string*) {
  std::string text;
  CsvRecord r;
  auto row = [&](std::string_view code, std::string_view name, std::string_view year) {
    r.Clear();
    r.Add(code);
    r.Add(name);
    r.Add(year);
    r.End();
    text += r.text;
  };
  row("code", "name", "birth_year");
  for (const Person& p : rows_) row(p.code, p.name, p.birthYear);
  std::fwrite(text.data(), 1, text.size(), output()->stream());
  return true;
}
