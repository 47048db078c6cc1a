#include "export/app/options.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "intl/texts.h"

// --help, a piece per option, so that a change to one needs one new
// translation.
const char* const kUsage[] = {
    N_("Usage: aggression-inventory-export [--output FILE] [--delimiter D]\n"
       "                                   [--bom | --no-bom] [--raw] [--html REPORT]\n"
       "                                   [--handout FILE] [--xlsx FILE] [--sav FILE]\n"
       "                                   [--spss FILE] [--from DATE] [--to DATE]\n"
       "                                   [--match TEXT] [--sort KEY]\n"
       "                                   [--age-bands LIST] [--norms FILE]\n"
       "                                   [--levels LIST] [--compare BY]\n"
       "                                   [--codes FILE] [--title TEXT] [--summary]\n"
       "                                   [--] FILE...\n"),
    N_("Writes the protocols of protocol files (protokol.txt) as CSV, UTF-8,\n"
       "one row per protocol. Damaged protocols and lines that belong to no\n"
       "protocol are reported on standard error and skipped. A FILE of - is\n"
       "standard input; after -- every argument is a file.\n"),
    "\n",
    N_("  -o, --output FILE  write the CSV to FILE instead of standard output;\n"
       "                     - is standard output\n"),
    N_("      --delimiter D  put D between the CSV's fields: , (the default), ;\n"
       "                     (for a spreadsheet in a Russian locale) or tab\n"),
    N_("      --bom          begin the CSV with a UTF-8 byte order mark; the\n"
       "                     default with --delimiter ';', for Excel\n"),
    N_("      --no-bom       no byte order mark, also with ;\n"),
    N_("      --raw          write cells that a spreadsheet would take for a\n"
       "                     formula as they are, without the leading '\n"),
    N_("      --html REPORT  also write a report to REPORT: an HTML page with a\n"
       "                     table of the subjects, the groups' statistics and\n"
       "                     each subject's profile, to open in a browser or\n"
       "                     print; past 200 subjects their pages go to files\n"
       "                     in the folder REPORT_files beside it\n"),
    N_("      --handout FILE also write FILE: an HTML page per subject to print\n"
       "                     and hand over, with the profile in words, the\n"
       "                     levels and what each scale means, no answers\n"),
    N_("      --xlsx FILE    also write an Excel workbook to FILE: the protocols\n"
       "                     with numbers as numbers and the test date as a\n"
       "                     date, the scales, the statements and the group's\n"
       "                     statistics\n"),
    N_("      --sav FILE     also write an SPSS data file to FILE (.sav), with\n"
       "                     Russian labels, for SPSS, PSPP, jamovi and JASP\n"),
    N_("      --spss FILE    also write SPSS syntax with the data inline to FILE\n"
       "                     (.sps), with Russian labels, for SPSS and PSPP\n"),
    N_("      --codes FILE   a code for each person instead of the name, the\n"
       "                     profession left out, in every output; FILE keeps\n"
       "                     code,name,birth_year and gets the new people\n"),
    N_("      --from DATE    only protocols tested on DATE or later: 15.04.1999,\n"
       "                     15/04/1999, 5.4.99 and the like\n"),
    N_("      --to DATE      only protocols tested on DATE or earlier\n"),
    N_("      --match TEXT   only protocols whose name or profession holds TEXT,\n"
       "                     capitals or not\n"),
    N_("      --norms FILE   T-scores and levels in every output, from FILE, a\n"
       "                     CSV with the header scale,sex,age_from,age_to,mean,sd\n"),
    N_("      --levels LIST  the lowest T-score of the average, raised and high\n"
       "                     levels (default 40,60,70; below the first: low)\n"),
    N_("      --age-bands LIST  the lower bounds of the report's and the\n"
       "                     workbook's age groups (default 14,18,30,45,60)\n"),
    N_("      --compare BY   the groups the report and the workbook set side by\n"
       "                     side: sex (the default), file (every pair of files)\n"
       "                     or age (every pair of age groups)\n"),
    N_("The report's options:\n"),
    N_("      --sort KEY     order the table and the pages by name, date (of\n"
       "                     the test) or file; without it, as read\n"),
    N_("      --title TEXT   the organisation or study, on every printed page\n"),
    N_("      --summary      the head, the table and the groups alone, to print\n"),
    N_("  -h, --help         show this help and exit\n"),
    N_("  -V, --version      show the version and exit\n"),
    "\n",
    N_("Every output is written whole or not at all: an existing file is replaced\n"
       "only when the run succeeded, and a run that read nothing writes nothing.\n"),
    "\n",
    N_("Exit status: 0 every protocol exported; 1 a protocol was damaged or a\n"
       "file could not be read; 2 wrong usage or the output could not be written.\n"),
};

std::string Usage(const char* (*translate)(const char*)) {
  std::string s;
  for (const char* piece : kUsage) s += translate(piece);
  return s;
}

// The value an option takes, as "--name=VALUE" or as the next argument;
// false, with the error, when it is missing.
static bool Value(std::string_view a, std::string_view name, int argc, char** argv, int* i, std::string* to,
                  const char* needs, std::string* error) {
  // needs is the whole message, with the option for its %s.
  if (a.size() > name.size() && a[name.size()] == '=') {
    *to = a.substr(name.size() + 1);
  } else if (*i + 1 < argc) {
    *to = argv[++*i];
  } else {
    *error = Format(_(needs), std::string(a).c_str());
    return false;
  }
  return true;
}

// The file name an option takes; false, with the error, when it is
// missing or empty.
static bool FileName(std::string_view a, std::string_view name, int argc, char** argv, int* i, std::string* to,
                     const char* empty, std::string* error) {
  if (!Value(a, name, argc, argv, i, to, N_("option '%s' needs a file name"), error)) return false;
  if (to->empty()) *error = _(empty);
  return !to->empty();
}

// Whether a is the option name, alone or as "name=VALUE".
static bool Is(std::string_view a, std::string_view name) {
  return a == name || (a.starts_with(name) && a.size() > name.size() && a[name.size()] == '=');
}

// The CSV's delimiters: what makes sense to a spreadsheet or a statistics
// package.
static bool Delimiter(const std::string& v, char* to, std::string* error) {
  if (v == "," || v == ";" || v == "\t" || v == "tab") {
    *to = v == "tab" ? '\t' : v[0];
    return true;
  }
  *error = Format(_("the delimiter is ',', ';' or tab, not '%s'"), v.c_str());
  return false;
}

// The options that name a file: the name, its short form, where it goes,
// and what an empty name is told as.
struct FileOption {
  const char* name;
  const char* shortName;
  std::string Options::*to;
  const char* empty;
};
constexpr FileOption kFileOptions[] = {
    {"--output", "-o", &Options::output, N_("the output file name is empty")},
    {"--html", nullptr, &Options::html, N_("the report file name is empty")},
    {"--xlsx", nullptr, &Options::xlsx, N_("the workbook file name is empty")},
    {"--codes", nullptr, &Options::codes, N_("the codes file name is empty")},
    {"--handout", nullptr, &Options::handout, N_("the handout file name is empty")},
    {"--sav", nullptr, &Options::sav, N_("the SPSS data file name is empty")},
    {"--spss", nullptr, &Options::spss, N_("the SPSS syntax file name is empty")},
    {"--norms", nullptr, &Options::norms, N_("the norm file name is empty")},
};

// A key from its table; false, with the error (wrong, its %s the key),
// for one not there.
template <class T, size_t N>
bool Key(const std::string& key, const std::pair<const char*, T> (&keys)[N], const char* wrong, T* to,
         std::string* error) {
  auto k = std::find_if(std::begin(keys), std::end(keys), [&](auto& e) { return key == e.first; });
  if (k == std::end(keys)) {
    *error = Format(_(wrong), key.c_str());
    return false;
  }
  *to = k->second;
  return true;
}

static bool SortKey(const std::string& key, Options* o, std::string* error) {
  constexpr std::pair<const char*, SortOrder> kKeys[] = {
      {"name", SortOrder::kName}, {"date", SortOrder::kDate}, {"file", SortOrder::kFile}};
  return Key(key, kKeys, N_("--sort takes name, date or file, not '%s'"), &o->report.sort, error);
}

static bool CompareKey(const std::string& key, Options* o, std::string* error) {
  constexpr std::pair<const char*, CompareBy> kBy[] = {
      {"sex", CompareBy::kSex}, {"file", CompareBy::kFile}, {"age", CompareBy::kAge}};
  return Key(key, kBy, N_("--compare takes sex, file or age, not '%s'"), &o->report.compare, error);
}

// The options that take a value: the name, what a missing value is told
// as, what reads it into the options (false, with the error, on a wrong
// one), and whether it is one of the report's.
struct ValueOption {
  const char* name;
  const char* needs;
  bool (*take)(const std::string& value, Options* o, std::string* error);
  bool report;
};
constexpr ValueOption kValueOptions[] = {
    {"--delimiter", N_("option '%s' needs a delimiter"),
     [](const std::string& v, Options* o, std::string* e) { return Delimiter(v, &o->delimiter, e); }, false},
    {"--from", N_("option '%s' needs a date"),
     [](const std::string& v, Options* o, std::string* e) { return o->selection.From(v, e); }, false},
    {"--to", N_("option '%s' needs a date"),
     [](const std::string& v, Options* o, std::string* e) { return o->selection.To(v, e); }, false},
    {"--match", N_("option '%s' needs a text"),
     [](const std::string& v, Options* o, std::string* e) { return o->selection.Match(v, e); }, false},
    {"--title", N_("option '%s' needs a text"),
     [](const std::string& v, Options* o, std::string* e) {
       o->report.title = v;
       if (v.empty()) *e = _("the title is empty");
       return !v.empty();
     },
     true},
    {"--sort", N_("option '%s' needs a key"), SortKey, true},
    {"--compare", N_("option '%s' needs a key"), CompareKey, false},
    {"--age-bands", N_("option '%s' needs a list of ages"),
     [](const std::string& v, Options* o, std::string* e) { return ParseAgeBands(v, &o->report.bands, e); }, false},
    {"--levels", N_("option '%s' needs a list of T-scores"),
     [](const std::string& v, Options* o, std::string* e) { return ParseLevelCuts(v, &o->report.levels, e); },
     false},
};

bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
  bool options = true;
  std::string reportOption;  // the last one given
  int bom = -1;              // --bom 1, --no-bom 0, neither -1
  for (int i = 1; i < argc; i++) {
    std::string_view a = argv[i];
    auto file = std::find_if(std::begin(kFileOptions), std::end(kFileOptions), [&](const FileOption& f) {
      return Is(a, f.name) || (f.shortName && a == f.shortName);
    });
    auto value = std::find_if(std::begin(kValueOptions), std::end(kValueOptions),
                              [&](const ValueOption& v) { return Is(a, v.name); });
    if (!options || a == "-" || a.empty() || a[0] != '-') {
      o->files.emplace_back(a);
    } else if (a == "--") {
      options = false;
    } else if (a == "-h" || a == "--help") {
      o->help = true;
    } else if (a == "-V" || a == "--version") {
      o->version = true;
    } else if (a == "--bom" || a == "--no-bom") {
      bom = a == "--bom";
    } else if (a == "--raw") {
      o->raw = true;
    } else if (a == "--summary") {
      o->report.summaryOnly = true;
      reportOption = a;
    } else if (file != std::end(kFileOptions)) {
      if (!FileName(a, file->name, argc, argv, &i, &(o->*file->to), file->empty, error)) return false;
    } else if (value != std::end(kValueOptions)) {
      std::string v;
      if (!Value(a, value->name, argc, argv, &i, &v, value->needs, error) || !value->take(v, o, error)) return false;
      if (value->report) reportOption = a;
    } else {
      *error = Format(_("unknown option '%s'"), std::string(a).c_str());
      return false;
    }
  }
  o->bom = bom < 0 ? o->delimiter == ';' : bom == 1;
  if (!o->selection.Possible()) {
    *error = _("the --from date is after the --to date");
    return false;
  }
  if (!reportOption.empty() && o->html.empty() && o->handout.empty()) {
    *error = Format(_("option '%s' needs a report (--html or --handout)"), reportOption.substr(0, reportOption.find('=')).c_str());
    return false;
  }
  if (!o->help && !o->version && o->files.empty()) {
    *error = _("no protocol file given");
    return false;
  }
  return true;
}
