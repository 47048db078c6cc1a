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
#include "intl/texts.h"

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

Phrase DamageMessage(const Damage& d) {
  bool one = d.first == d.last;
  if (d.number == 0)  // lines outside any protocol: nothing to be done about them
    return one ? Phrase(N_("%s; line %s skipped"), d.what, d.first)
               : Phrase(N_("%s; lines %s-%s skipped"), d.what, d.first, d.last);
  Phrase head;
  if (d.name.empty())
    head = one ? Phrase(N_("protocol %s (from line %s): %s; line %s skipped"), d.number, d.first, d.what, d.first)
               : Phrase(N_("protocol %s (from line %s): %s; lines %s-%s skipped"), d.number, d.first, d.what, d.first,
                        d.last);
  else
    head = one ? Phrase(N_("protocol %s (%s, from line %s): %s; line %s skipped"), d.number, d.name, d.first, d.what,
                        d.first)
               : Phrase(N_("protocol %s (%s, from line %s): %s; lines %s-%s skipped"), d.number, d.name, d.first,
                        d.what, d.first, d.last);
  return Phrase(N_("%s. %s."), head,
                Phrase(N_("Take the protocol from an earlier copy of the file, or test the subject again")));
}

// Tells a block left out on standard error in the user's language and in
// the report in Russian: in a Russian locale the same words.
static void Report(std::string_view file, const Damage& d, HtmlReport* report) {
  Phrase what = DamageMessage(d);
  Tell(std::string(file) + ":" + std::to_string(d.line) + ": " + what.Said());
  if (report) report->LeaveOut(d.number > 0 ? LeftOut::kProtocol : LeftOut::kStray, file, d.line, what.Russian());
}

int ExportFile(std::FILE* in, std::string_view file, const Destinations& to) {
  std::string first;
  if (to.duplicates && !to.duplicates->FirstFile(in, file, &first)) {
    Tell(first == file ? Format(_("%s: named twice; read once"), std::string(file).c_str())
                       : Format(_("%s: the same file as %s; read once"), std::string(file).c_str(), first.c_str()));
    return 0;
  }
  if (to.report) to.report->BeginFile(file);
  if (to.workbook) to.workbook->BeginFile(file);
  LineReader lines(in);
  lines.onEncoding = [&](Encoding e, bool whole) {
    std::string name(file);
    Tell(whole ? Format(_("%s: the file is in %s"), name.c_str(), EncodingName(e))
               : Format(_("%s:%ld: in %s from this line on"), name.c_str(), lines.number(), EncodingName(e)));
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
    if (!reader.warning().empty())
      Tell(std::string(file) + ":" + std::to_string(lines.number()) + ": " + reader.warning().Said());
    if (to.selection && !to.selection->Takes(p)) continue;
    std::string_view firstFile;
    long firstLine;
    if (to.duplicates && !to.duplicates->FirstProtocol(p, &firstFile, &firstLine)) {
      Tell(Format(_("%s:%ld: protocol %d is the same as the one at %s:%ld; counted once"), std::string(file).c_str(),
                  p.line, p.number, std::string(firstFile).c_str(), firstLine));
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
    Phrase what(N_("read error after line %s: %s"), lines.number(), std::strerror(lines.error()));
    Tell(std::string(file) + ": " + what.Said());
    if (to.report) to.report->LeaveOut(LeftOut::kFile, file, 0, what.Russian());
    skipped++;
  }
  return skipped;
}
