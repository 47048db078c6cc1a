#include "export/options.h"

#include <string_view>

const char kUsage[] =
    "Usage: aggression-inventory-export [--output FILE] [--bom] [--raw]\n"
    "                                   [--html REPORT] [--xlsx FILE]\n"
    "                                   [--] FILE...\n"
    "Writes the protocols of protocol files (protokol.txt) as CSV, UTF-8,\n"
    "one row per protocol. Damaged protocols and lines that belong to no\n"
    "protocol are reported on standard error and skipped. A FILE of - is\n"
    "standard input; after -- every argument is a file.\n"
    "\n"
    "  -o, --output FILE  write the CSV to FILE instead of standard output\n"
    "      --bom          begin the CSV with a UTF-8 byte order mark\n"
    "      --raw          write cells that a spreadsheet would take for a\n"
    "                     formula as they are, without the leading '\n"
    "      --html REPORT  also write a report to REPORT: an HTML page with each\n"
    "                     protocol's profile and the group's statistics, to\n"
    "                     open in a browser or print\n"
    "      --xlsx FILE    also write an Excel workbook to FILE: the protocols\n"
    "                     with numbers as numbers and the test date as a\n"
    "                     date, the scales, the statements and the group's\n"
    "                     statistics\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n"
    "\n"
    "Exit status: 0 every protocol exported; 1 a protocol was damaged or a\n"
    "file could not be read; 2 wrong usage or the output could not be written.\n";

// The file name an option takes, as "--name=FILE" or as the next argument;
// false, with the error, when it is missing or empty.
static bool FileName(std::string_view a, std::string_view name, int argc, char** argv, int* i, std::string* to,
                     const char* what, std::string* error) {
  if (a.size() > name.size() && a[name.size()] == '=') {
    *to = a.substr(name.size() + 1);
  } else if (*i + 1 < argc) {
    *to = argv[++*i];
  } else {
    *error = "option '" + std::string(a) + "' needs a file name";
    return false;
  }
  if (to->empty()) *error = std::string("the ") + what + " file name is empty";
  return !to->empty();
}

bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
  bool options = true;
  for (int i = 1; i < argc; i++) {
    std::string_view a = argv[i];
    if (!options || a == "-" || a.empty() || a[0] != '-') {
      o->files.emplace_back(a);
    } else if (a == "--") {
      options = false;
    } else if (a == "-h" || a == "--help") {
      o->help = true;
    } else if (a == "-V" || a == "--version") {
      o->version = true;
    } else if (a == "--bom") {
      o->bom = true;
    } else if (a == "--raw") {
      o->raw = true;
    } else if (a == "-o" || a == "--output" || a.starts_with("--output=")) {
      if (!FileName(a, "--output", argc, argv, &i, &o->output, "output", error)) return false;
    } else if (a == "--html" || a.starts_with("--html=")) {
      if (!FileName(a, "--html", argc, argv, &i, &o->html, "report", error)) return false;
    } else if (a == "--xlsx" || a.starts_with("--xlsx=")) {
      if (!FileName(a, "--xlsx", argc, argv, &i, &o->xlsx, "workbook", error)) return false;
    } else {
      *error = "unknown option '" + std::string(a) + "'";
      return false;
    }
  }
  if (!o->help && !o->version && o->files.empty()) {
    *error = "no protocol file given";
    return false;
  }
  return true;
}
