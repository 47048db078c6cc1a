#include "export/csv.h"

namespace {

bool LooksLikeFormula(std::string_view v) {
  if (v.empty()) return false;
  switch (v[0]) {
    case '=': case '+': case '@': case '\t': case '\r':
      return true;
    case '-':
      // "-Иванов" is a name; "-1", "-(", "-=" and "-+" compute.
      return v.size() > 1 && ((v[1] >= '0' && v[1] <= '9') || v[1] == '(' || v[1] == '=' || v[1] == '+');
    default:
      return false;
  }
}

}  // namespace

void CsvRecord::Add(std::string_view value) { Put(value, !raw && LooksLikeFormula(value)); }

void CsvRecord::Add(long value) { Put(std::to_string(value), false); }

void CsvRecord::Put(std::string_view value, bool guard) {
  if (fields++ > 0) text += delimiter;
  if (value.find_first_of(",\"\r\n") == std::string_view::npos && value.find(delimiter) == std::string_view::npos) {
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
