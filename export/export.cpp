#include "export/export.h"

#include <cstring>
#include <string>

#include "export/report.h"
#include "export/table.h"
#include "export/xlsx.h"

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

static void Report(std::FILE* err, const char* program, std::string_view file, const Damage& d) {
  std::string where =
      d.number > 0 ? "protocol " + std::to_string(d.number) + " (from line " + std::to_string(d.first) + "): "
                   : "";
  std::string skipped = d.first == d.last ? "line " + std::to_string(d.first)
                                          : "lines " + std::to_string(d.first) + "-" + std::to_string(d.last);
  std::fprintf(err, "%s: %.*s:%ld: %s%s; %s skipped\n", program, static_cast<int>(file.size()), file.data(),
               d.line, where.c_str(), d.what.c_str(), skipped.c_str());
}

int ExportFile(std::FILE* in, std::string_view file, std::FILE* out, std::FILE* err, const char* program,
               bool raw, const Destinations& also) {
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
      Report(err, program, file, d);
      skipped++;
      continue;
    }
    r.Clear();
    ProtocolRecord(r, file, p);
    std::fwrite(r.text.data(), 1, r.text.size(), out);
    if (also.report) also.report->Add(p);
    if (also.workbook) also.workbook->Add(file, p);
  }
  if (lines.failed()) {
    std::fprintf(err, "%s: %.*s: read error after line %ld: %s\n", program, static_cast<int>(file.size()),
                 file.data(), lines.number(), std::strerror(lines.error()));
    skipped++;
  }
  return skipped;
}
