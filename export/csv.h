// CSV records as RFC 4180 has them: fields joined by commas, records ended
// by CR LF, a field holding a comma, quote, CR or LF quoted with its quotes
// doubled.
#pragma once

#include <string>
#include <string_view>

struct CsvRecord {
  std::string text;  // the record so far
  int fields = 0;

  void Add(std::string_view value);
  void Add(long value);
  void End() { text += "\r\n"; }
  void Clear() { text.clear(), fields = 0; }
};
