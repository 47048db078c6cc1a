// From protocol files to CSV rows.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "export/csv.h"
#include "export/protocol_reader.h"

class HtmlReport;

// The header record: file, protocol, line, name, profession, birth_year,
// sex, test_date, q1-q75, the eight raw scores by scale label, the eight
// percentages (FA_pct ...), IA, IV.
void HeaderRecord(CsvRecord& r);

// One protocol's record; file is the name the file was given by.
void ProtocolRecord(CsvRecord& r, std::string_view file, const Protocol& p);

// What standard error and the report say of a block left out:
// "protocol 2 (from line 31): ...; lines 31-60 skipped".
std::string DamageMessage(const Damage& d);

// Writes the record of every sound protocol in the file to out, and to the
// report if there is one, and reports
// every damaged or foreign block on err as "program: file:line: ...".
// Returns the number of blocks skipped, one more if the file could not be
// read to its end. raw: formula-like text cells as they are (CsvRecord).
int ExportFile(std::FILE* in, std::string_view file, std::FILE* out, std::FILE* err, const char* program,
               bool raw, HtmlReport* report = nullptr);
