// The command line of aggression-inventory-export.
#pragma once

#include <string>
#include <vector>

#include "export/read/selection.h"
#include "export/report/report.h"

struct Options {
  bool help = false;
  bool version = false;
  // Begin the CSV with a UTF-8 byte order mark: --bom, --no-bom (the last
  // given), else with ; as the delimiter, which is what Excel in a Russian
  // locale opens, and shows its Cyrillic garbled without the mark.
  bool bom = false;
  bool raw = false;    // text cells as they are, formula-like ones too
  char delimiter = ',';  // between the CSV's fields: ',', ';' or a tab
  std::string output;  // empty or "-": standard output
  std::string html;    // the report's file; empty: no report
  std::string handout;  // the pages to hand over; empty: none
  std::string norms;   // the norm file (every output's T-scores); empty: none
  ReportSettings report;  // the report's options but its norms
  std::string xlsx;    // the workbook's file; empty: no workbook
  std::string spss;    // the SPSS syntax file; empty: none
  std::string sav;     // the SPSS data file; empty: none
  std::string codes;   // the pseudonyms' file (codes.h); empty: names as they are
  Selection selection;  // --from, --to, --match
  std::vector<std::string> files;
};

// Fills options from argv. On wrong usage returns false with the reason in
// *error. "--" ends the options; a lone "-" stands for standard input.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

// What --help shows, each piece through translate: Text for the user's
// language, RussianText for Russian.
std::string Usage(const char* (*translate)(const char*));
