#include "export/export.h"

#include <cstring>
#include <string>

#include "data/subject.h"
#include "export/platform.h"
#include "export/report.h"
#include "export/utf8.h"

const char kProgram[] = "aggression-inventory-export";

void Tell(std::string_view message) {
  std::string text = std::string(kProgram) + ": ";
  AppendWellFormed(text, message, "?");
  text += '\n';
  WriteMessage(text);
}

void HeaderRecord(CsvRecord& r) {
  for (const char* name : {"file", "protocol", "line"}) r.Add(name);
  for (const SubjectField& f : kSubjectFields) r.Add(f.column);
  for (int i = 1; i <= kItemCount; i++) r.Add("q" + std::to_string(i));
  for (const char* label : ScaleLabels) r.Add(label);
  for (const char* label : ScaleLabels) r.Add(std::string(label) + "_pct");
  r.Add("IA");
  r.Add("IV");
  r.End();
}

void ProtocolRecord(CsvRecord& r, std::string_view file, const Protocol& p) {
  std::string text;
  // A file name is bytes, in UTF-8 or not; the CSV is UTF-8 text, and the
  // name reads as it does in the report.
  AppendWellFormed(text, file, kReplacementCharacter);
  r.Add(text);
  r.Add(p.number);
  r.Add(p.line);
  // In the subject fields' order, as the header names them.
  for (const std::string* field : SubjectFieldValues(p)) {
    text.clear();
    AppendUtf8(text, *field);
    r.Add(text);
  }
  for (int16_t a : p.answers) r.Add(a);
  for (int16_t v : p.raw) r.Add(v);
  for (int16_t v : p.percent) r.Add(v);
  r.Add(p.ia);
  r.Add(p.iv);
  r.End();
}

static void Report(std::string_view file, const Damage& d) {
  std::string where =
      d.number > 0 ? "protocol " + std::to_string(d.number) + " (from line " + std::to_string(d.first) + "): "
                   : "";
  std::string skipped = d.first == d.last ? "line " + std::to_string(d.first)
                                          : "lines " + std::to_string(d.first) + "-" + std::to_string(d.last);
  Tell(std::string(file) + ":" + std::to_string(d.line) + ": " + where + d.what + "; " + skipped + " skipped");
}

int ExportFile(std::FILE* in, std::string_view file, const Destinations& to) {
  LineReader lines(in);
  ProtocolReader reader(lines);
  Protocol p;
  Damage d;
  CsvRecord r;
  r.raw = to.raw;
  int skipped = 0;
  for (;;) {
    ProtocolReader::Result got = reader.Next(&p, &d);
    if (got == ProtocolReader::kEnd) break;
    if (got == ProtocolReader::kDamage) {
      Report(file, d);
      skipped++;
      continue;
    }
    r.Clear();
    ProtocolRecord(r, file, p);
    std::fwrite(r.text.data(), 1, r.text.size(), to.csv);
    if (to.report) to.report->Add(p);
  }
  if (lines.failed()) {
    Tell(std::string(file) + ": read error after line " + std::to_string(lines.number()) + ": " +
         std::strerror(lines.error()));
    skipped++;
  }
  return skipped;
}
