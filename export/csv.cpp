#include "export/csv.h"

void CsvRecord::Add(std::string_view value) {
  if (fields++ > 0) text += ',';
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
    text += value;
    return;
  }
  text += '"';
  for (char c : value) {
    if (c == '"') text += '"';
    text += c;
  }
  text += '"';
}

void CsvRecord::Add(long value) { Add(std::to_string(value)); }
