// CSV records as RFC 4180 has them: fields joined by commas (or the
// delimiter chosen), records ended by CR LF, a field holding a comma, the
// delimiter, a quote, CR or LF quoted with its quotes doubled.
#pragma once

#include <string>
#include <string_view>

struct CsvRecord {
  std::string text;  // the record so far
  int fields = 0;
  // Text that a spreadsheet would run as a formula (=, +, @, a tab or CR
  // first, or - before a digit, (, = or +) gets a leading apostrophe, as
  // OWASP advises for CSV; raw leaves it as it is.
  bool raw = false;
  // ';' for a spreadsheet set to a locale with the decimal comma, or a tab.
  char delimiter = ',';

  void Add(std::string_view value);
  void Add(long value);  // numbers as they are
  void End() { text += "\r\n"; }
  void Clear() { text.clear(), fields = 0; }

 private:
  void Put(std::string_view value, bool guard);
};
