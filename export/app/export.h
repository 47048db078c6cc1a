// From protocol files to CSV rows.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "export/write/csv.h"
#include "export/read/protocol_reader.h"

class Duplicates;
class HtmlReport;
class XlsxWorkbook;
class SpssSyntax;
class SavFile;
class Selection;

extern const char kProgram[];  // "aggression-inventory-export", as messages begin

// Tells a message on standard error as "program: message" and a line end.
// Control codes in it are shown as ? and bytes that are no UTF-8 as
// U+FFFD: a file name can neither move the cursor nor retitle the terminal.
void Tell(std::string_view message);

// What standard error and the report say of a block left out: "protocol 2
// (Иванова Мария, from line 31): ...; lines 31-60 skipped. Take ...".
Phrase DamageMessage(const Damage& d);

// The header record: the columns' names (table.h).
void HeaderRecord(CsvRecord& r);

// One protocol's record; file is the name the file was given by.
void ProtocolRecord(CsvRecord& r, std::string_view file, const Protocol& p);

// Where the sound protocols of a file go.
struct Destinations {
  std::FILE* csv = nullptr;
  bool csvConsole = false;  // csv is a Windows console (IsConsole)
  bool raw = false;  // formula-like text cells as they are (CsvRecord)
  char delimiter = ',';
  HtmlReport* report = nullptr;
  XlsxWorkbook* workbook = nullptr;
  SpssSyntax* spss = nullptr;
  SavFile* sav = nullptr;
  const Selection* selection = nullptr;  // which protocols; null: all
  // What the run has read so far: a file read already is not read again,
  // a protocol read already counts once, each with a warning. Null: no
  // such checks.
  Duplicates* duplicates = nullptr;
};

// Writes every sound protocol in the file that the selection takes to the
// destinations, a file begun for it in the report and the workbook, and
// tells every damaged or foreign block as "file:line: ...". Returns the
// number of blocks skipped, one more if the file could not be read to its
// end; duplicates are only told.
int ExportFile(std::FILE* in, std::string_view file, const Destinations& to);
