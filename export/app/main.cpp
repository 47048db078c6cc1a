// aggression-inventory-export: protocol files to CSV for spreadsheets and
// statistics packages, with --html to a report to look at and print, with
// --xlsx to a workbook, with --spss to SPSS syntax.
// Opens the protocol files for reading only.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "export/read/duplicates.h"
#include "export/app/export.h"
#include "export/app/options.h"
#include "export/files/outputs.h"
#include "export/files/platform.h"
#include "export/report/report.h"
#include "export/write/sav.h"
#include "export/write/spss.h"
#include "export/write/xlsx.h"

int main(int argc, char** argv) {
  bool standardOutput = PrepareStandardStreams();
  Options o;
  std::string error;
  if (!ParseOptions(argc, argv, &o, &error)) {
    Tell(error);
    WriteMessage(std::string("Try '") + kProgram + " --help'.\n");
    return 2;
  }
  if (o.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (o.version) {
    std::printf("%s %s\n", kProgram, AI_VERSION);
    return 0;
  }

  // The norms are read and checked first: a faulty file is refused before
  // any output is made.
  Norms norms;
  if (!o.norms.empty()) {
    if (!ReadNorms(o.norms, &norms, &error)) {
      Tell(error);
      return 2;
    }
    o.report.norms = &norms;
  }

  // Every output is checked and opened before anything is read: a name
  // that cannot be written costs no other output.
  Outputs outputs(standardOutput);
  if (!o.norms.empty()) outputs.Reads(o.norms, "norm file");
  Output* csv = outputs.Add(o.output.empty() ? "-" : o.output, "CSV");
  Output* html = o.html.empty() ? nullptr : outputs.Add(o.html, "report");
  // libxlsxwriter writes the workbook's file by its name.
  Output* xlsx = o.xlsx.empty() ? nullptr : outputs.Add(o.xlsx, "workbook", true);
  Output* spss = o.spss.empty() ? nullptr : outputs.Add(o.spss, "SPSS syntax");
  HtmlReport report(o.report);
  XlsxWorkbook workbook;
  Output* sav = o.sav.empty() ? nullptr : outputs.Add(o.sav, "SPSS data file");
  SpssSyntax syntax;
  SavFile data;
  if (!outputs.Open(o.files, &error) || (html && !report.Open(&error))) {
    Tell(error);
    return 2;
  }
  if (xlsx && !workbook.Open(xlsx->path(), &error)) {
    Tell("cannot write " + o.xlsx + ": " + error);
    return 2;
  }
  static char buffer[1 << 16];
  std::setvbuf(csv->stream(), buffer, _IOFBF, sizeof buffer);
  Destinations to;
  to.csv = csv->stream();
  to.csvConsole = IsConsole(to.csv);
  to.raw = o.raw;
  to.delimiter = o.delimiter;
  to.selection = o.selection.all() ? nullptr : &o.selection;
  to.report = html ? &report : nullptr;
  to.workbook = xlsx ? &workbook : nullptr;
  to.spss = spss ? &syntax : nullptr;
  if (spss) syntax.Begin(spss->stream(), o.files);
  to.sav = sav ? &data : nullptr;
  if (sav) data.Begin(o.files);
  Duplicates duplicates;
  to.duplicates = &duplicates;

  int skipped = 0;
  bool read = false;
  for (const std::string& f : o.files) {
    // A folder opens on POSIX, but there is nothing in it to read.
    FileId id;
    bool folder = f != "-" && KindOfName(f, &id) == NameKind::kFolder;
    std::FILE* in = folder ? nullptr : f == "-" ? stdin : std::fopen(f.c_str(), "rb");
    if (!in) {
      std::string why = std::string("cannot open: ") + (folder ? "it is a folder" : std::strerror(errno));
      Tell(f + ": " + why);
      if (html) report.LeaveOut(LeftOut::kFile, f, 0, why);
      skipped++;
      continue;
    }
    // The header goes out with the first file read: a run that reads
    // nothing writes nothing.
    if (!read) {
      // A console shows no byte order mark, only a stray character.
      if (o.bom && !to.csvConsole) std::fputs("\xEF\xBB\xBF", to.csv);
      CsvRecord header;
      header.delimiter = o.delimiter;
      HeaderRecord(header);
      WriteText(to.csv, to.csvConsole, header.text);
      read = true;
    }
    skipped += ExportFile(in, f, to);
    if (in != stdin) std::fclose(in);
  }
  if (!read) return 1;  // the outputs are discarded

  errno = 0;
  // A large report's subjects' files are outputs too, put in place with
  // the rest.
  auto openPart = [&](const std::string& path, std::string* why) -> std::FILE* {
    Output* part = outputs.AddMade(path, "report's subjects' file", why);
    return part ? part->stream() : nullptr;
  };
  if (html && !report.Write(html->stream(), o.html, openPart, &error)) html->Fail(error);
  if (xlsx && !workbook.Close(&error)) xlsx->Fail(error);
  if (spss) syntax.End();
  if (sav && !data.Write(sav->stream(), &error)) sav->Fail(error);
  if (html) report.StaleParts([&](const std::string& page) { outputs.RemoveOnCommit(page); });
  std::vector<std::string> errors;
  if (!outputs.Commit(&errors)) {
    for (const std::string& e : errors) Tell(e);
    return 2;
  }
  if (html) report.RemoveEmptyPartsFolder();
  return skipped > 0 ? 1 : 0;
}
