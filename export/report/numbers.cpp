#include "export/report/numbers.h"

#include <cstdio>

#include "export/report/html.h"

namespace report {

void AddInt(std::string& o, long v) { o += std::to_string(v); }

void AddDecimal(std::string& o, double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%.1f", v);
  for (char* c = s; *c; c++)
    if (*c == '.') *c = ',';
  o += s;
}

void AddData(std::string& o, double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%.4f", v);
  o += s;
}

void AddX(std::string& o, double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%g", v);
  o += s;
}

void AddCount(std::string& o, long n, const char* one, const char* few, const char* many) {
  AddInt(o, n);
  o += ' ';
  long tens = n % 100, last = n % 10;
  o += tens >= 11 && tens <= 14 ? many : last == 1 ? one : last >= 2 && last <= 4 ? few : many;
}

void Cell(std::string& o, std::string_view tag, std::string_view text) {
  o += '<';
  o += tag;
  o += '>';
  o += text;
  o += "</";
  o += tag;
  o += '>';
}

void AddTestDate(std::string& o, const Protocol& p) {
  if (!p.dated) {
    AppendHtmlCp866(o, p.testDate);
    return;
  }
  char s[16];
  const CalendarDate& d = p.date;
  std::snprintf(s, sizeof s, "%02d.%02d.%04d", d.day % 100, d.month % 100, d.year % 10000);
  o += s;
}

void FileName(std::string& o, std::string_view file) {
  if (file == "-") {
    o += "стандартный ввод";
    return;
  }
  // A long path breaks after its folders, not inside a name.
  for (size_t at = 0; at < file.size();) {
    size_t slash = file.find_first_of("/\\", at);
    size_t end = slash == std::string_view::npos ? file.size() : slash + 1;
    AppendHtml(o, file.substr(at, end - at));
    if (end < file.size()) o += "<wbr>";
    at = end;
  }
}

}  // namespace report
