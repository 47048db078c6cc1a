// CSV records as RFC 4180 has them: fields joined by commas (or the
// delimiter chosen), records ended by CR LF, a field holding a comma, the
// delimiter, a quote, CR or LF quoted with its quotes doubled.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "export/measures/table.h"
#include "export/write/sink.h"

// Whether a spreadsheet would run the text as a formula (CsvRecord).
bool LooksLikeFormula(std::string_view v);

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

// The CSV (the run's one output that is always made): a header of the
// columns' names (measures/table.h), then a record a protocol.
struct CsvSettings {
  bool bom = false;  // begin with a UTF-8 byte order mark
  bool raw = false;  // formula-like text cells as they are (CsvRecord)
  char delimiter = ',';
  TableNorms norms;  // the T-score and level columns
};

class CsvSink : public Sink {
 public:
  CsvSink(Output* output, CsvSettings settings) : Sink(output), settings_(settings) {}

  bool Open(std::string* error) override;
  void BeginFile(std::string_view file) override;
  void Add(const Protocol& p) override;
  bool Finish(Outputs&, std::string*) override { return true; }

 private:
  CsvSettings settings_;
  std::FILE* out_ = nullptr;
  bool console_ = false;  // out_ is a Windows console (IsConsole)
  bool begun_ = false;    // the header is written
  std::string file_;
  CsvRecord record_;
  std::string text_;  // one cell's text at a time
  std::vector<Column> normColumns_;
};
