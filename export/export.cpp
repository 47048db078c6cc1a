#include "export/export.h"

#include <cstring>
#include <string>

#include "data/subject.h"
#include "export/report.h"
#include "export/utf8.h"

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
  r.Add(file);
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

std::string DamageMessage(const Damage& d) {
  std::string where =
      d.number > 0 ? "protocol " + std::to_string(d.number) + " (from line " + std::to_string(d.first) + "): "
                   : "";
  std::string skipped = d.first == d.last ? "line " + std::to_string(d.first)
                                          : "lines " + std::to_string(d.first) + "-" + std::to_string(d.last);
  return where + d.what + "; " + skipped + " skipped";
}

// Tells a block left out on err and in the report, in the same words.
static void Report(std::FILE* err, const char* program, std::string_view file, const Damage& d,
                   HtmlReport* report) {
  std::string what = DamageMessage(d);
  std::fprintf(err, "%s: %.*s:%ld: %s\n", program, static_cast<int>(file.size()), file.data(), d.line,
               what.c_str());
  if (report) report->LeaveOut(d.number > 0 ? LeftOut::kProtocol : LeftOut::kStray, file, d.line, what);
}

int ExportFile(std::FILE* in, std::string_view file, std::FILE* out, std::FILE* err, const char* program,
               bool raw, HtmlReport* report) {
  LineReader lines(in);
  ProtocolReader reader(lines);
  Protocol p;
  Damage d;
  CsvRecord r;
  r.raw = raw;
  int skipped = 0;
  for (;;) {
    ProtocolReader::Result got = reader.Next(&p, &d);
    if (got == ProtocolReader::kEnd) break;
    if (got == ProtocolReader::kDamage) {
      Report(err, program, file, d, report);
      skipped++;
      continue;
    }
    r.Clear();
    ProtocolRecord(r, file, p);
    std::fwrite(r.text.data(), 1, r.text.size(), out);
    if (report) report->Add(p);
  }
  if (lines.failed()) {
    std::string what = "read error after line " + std::to_string(lines.number()) + ": " + std::strerror(lines.error());
    std::fprintf(err, "%s: %.*s: %s\n", program, static_cast<int>(file.size()), file.data(), what.c_str());
    if (report) report->LeaveOut(LeftOut::kFile, file, 0, what);
    skipped++;
  }
  return skipped;
}
