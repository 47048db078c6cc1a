// From protocol files to CSV rows.
#pragma once

#include <cstdio>
#include <string_view>

#include "export/csv.h"
#include "export/protocol_reader.h"

class HtmlReport;

extern const char kProgram[];  // "aggression-inventory-export", as messages begin

// Tells a message on standard error as "program: message" and a line end.
// Control codes in it are shown as ? and bytes that are no UTF-8 as
// U+FFFD: a file name can neither move the cursor nor retitle the terminal.
void Tell(std::string_view message);

// The header record: file, protocol, line, name, profession, birth_year,
// sex, test_date, q1-q75, the eight raw scores by scale label, the eight
// percentages (FA_pct ...), IA, IV.
void HeaderRecord(CsvRecord& r);

// One protocol's record; file is the name the file was given by.
void ProtocolRecord(CsvRecord& r, std::string_view file, const Protocol& p);

// Where the sound protocols of a file go.
struct Destinations {
  std::FILE* csv = nullptr;
  bool raw = false;  // formula-like text cells as they are (CsvRecord)
  HtmlReport* report = nullptr;
};

// Writes every sound protocol in the file to the destinations, and tells
// every damaged or foreign block as "file:line: ...". Returns the number
// of blocks skipped, one more if the file could not be read to its end.
int ExportFile(std::FILE* in, std::string_view file, const Destinations& to);
