#include "export/app/export.h"

#include <cstring>
#include <string>

#include "export/read/duplicates.h"
#include "export/files/platform.h"
#include "export/report/report.h"
#include "export/read/selection.h"
#include "export/write/sav.h"
#include "export/write/spss.h"
#include "export/measures/table.h"
#include "export/read/utf8.h"
#include "export/write/xlsx.h"

const char kProgram[] = "aggression-inventory-export";

void Tell(std::string_view message) {
  std::string text = std::string(kProgram) + ": ";
  AppendWellFormed(text, message, "?");
  text += '\n';
  WriteMessage(text);
}

void HeaderRecord(CsvRecord& r) {
  for (Column c : kColumns) r.Add(ColumnName(c));
  r.End();
}

void ProtocolRecord(CsvRecord& r, std::string_view file, const Protocol& p) {
  std::string text;
  for (Column c : kColumns) {
    if (IsText(c)) {
      text.clear();
      AppendTextIn(text, c, file, p);
      r.Add(text);
    } else {
      r.Add(NumberIn(c, p));
    }
  }
  r.End();
}

std::string DamageMessage(const Damage& d) {
  std::string where =
      d.number > 0 ? "protocol " + std::to_string(d.number) + " (from line " + std::to_string(d.first) + "): "
                   : "";
  std::string skipped = d.first == d.last ? "line " + std::to_string(d.first)
                                          : "lines " + std::to_string(d.first) + "-" + std::to_string(d.last);
  return where + d.what + "; " + skipped + " skipped";
}

// Tells a block left out on standard error and in the report, in the same
// words.
static void Report(std::string_view file, const Damage& d, HtmlReport* report) {
  std::string what = DamageMessage(d);
  Tell(std::string(file) + ":" + std::to_string(d.line) + ": " + what);
  if (report) report->LeaveOut(d.number > 0 ? LeftOut::kProtocol : LeftOut::kStray, file, d.line, what);
}

int ExportFile(std::FILE* in, std::string_view file, const Destinations& to) {
  std::string first;
  if (to.duplicates && !to.duplicates->FirstFile(in, file, &first)) {
    Tell(std::string(file) + (first == file ? ": named twice" : ": the same file as " + first) + "; read once");
    return 0;
  }
  if (to.report) to.report->BeginFile(file);
  if (to.workbook) to.workbook->BeginFile(file);
  LineReader lines(in);
  lines.onEncoding = [&](Encoding e, bool whole) {
    std::string what = std::string("в кодировке ") + EncodingName(e);
    Tell(whole ? std::string(file) + ": файл " + what
               : std::string(file) + ":" + std::to_string(lines.number()) + ": с этой строки " + what);
  };
  ProtocolReader reader(lines);
  Protocol p;
  Damage d;
  CsvRecord r;
  r.raw = to.raw;
  r.delimiter = to.delimiter;
  int skipped = 0;
  for (;;) {
    ProtocolReader::Result got = reader.Next(&p, &d);
    if (got == ProtocolReader::kEnd) break;
    if (got == ProtocolReader::kDamage) {
      Report(file, d, to.report);
      skipped++;
      continue;
    }
    if (!reader.warning().empty()) Tell(std::string(file) + ":" + std::to_string(lines.number()) + ": " + reader.warning());
    if (to.selection && !to.selection->Takes(p)) continue;
    std::string_view firstFile;
    long firstLine;
    if (to.duplicates && !to.duplicates->FirstProtocol(p, &firstFile, &firstLine)) {
      Tell(std::string(file) + ":" + std::to_string(p.line) + ": protocol " + std::to_string(p.number) +
           " is the same as the one at " + std::string(firstFile) + ":" + std::to_string(firstLine) +
           "; counted once");
      continue;
    }
    r.Clear();
    ProtocolRecord(r, file, p);
    WriteText(to.csv, to.csvConsole, r.text);
    if (to.report) to.report->Add(p);
    if (to.workbook) to.workbook->Add(file, p);
    if (to.spss) to.spss->Add(file, p);
    if (to.sav) to.sav->Add(file, p);
  }
  if (lines.failed()) {
    std::string what = "read error after line " + std::to_string(lines.number()) + ": " + std::strerror(lines.error());
    Tell(std::string(file) + ": " + what);
    if (to.report) to.report->LeaveOut(LeftOut::kFile, file, 0, what);
    skipped++;
  }
  return skipped;
}
