// From protocol files to CSV rows.
#pragma once

#include <cstdio>
#include <string_view>

#include "export/csv.h"
#include "export/protocol_reader.h"

class HtmlReport;
class XlsxWorkbook;

// The header record: the columns' names (table.h).
void HeaderRecord(CsvRecord& r);

// One protocol's record; file is the name the file was given by.
void ProtocolRecord(CsvRecord& r, std::string_view file, const Protocol& p);

// Where each protocol goes besides the CSV; null: not written.
struct Destinations {
  HtmlReport* report = nullptr;
  XlsxWorkbook* workbook = nullptr;
};

// Writes the record of every sound protocol in the file to out, and to the
// other destinations, and reports
// every damaged or foreign block on err as "program: file:line: ...".
// Returns the number of blocks skipped, one more if the file could not be
// read to its end. raw: formula-like text cells as they are (CsvRecord).
int ExportFile(std::FILE* in, std::string_view file, std::FILE* out, std::FILE* err, const char* program,
               bool raw, const Destinations& also = {});
