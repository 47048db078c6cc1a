// aggression-inventory-export: protocol files to CSV for spreadsheets and
// statistics packages and to the other outputs the options ask for (a
// workbook, SPSS syntax and data, a report and a handout to print). main
// reads the options and builds a sink for each output; the run (export.h)
// does the rest. Opens the protocol files for reading only.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "export/app/export.h"
#include "export/app/options.h"
#include "export/files/outputs.h"
#include "export/files/platform.h"
#include "export/read/encoding.h"
#include "export/report/handout.h"
#include "export/report/report_sink.h"
#include "export/write/csv.h"
#include "export/write/sav.h"
#include "export/write/spss.h"
#include "export/write/xlsx.h"
#include "intl/texts.h"

namespace {

// Whether file begins as a protocol file does.
bool HoldsProtocols(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  char head[512];
  size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return BeginsAsProtocols(std::string_view(head, n));
}

// A sink for every output asked for, the CSV always first; each names its
// file among outputs.
std::vector<std::unique_ptr<Sink>> Sinks(const Options& o, Outputs& outputs) {
  std::vector<std::unique_ptr<Sink>> sinks;
  // With norms every table has the T-scores and levels.
  TableNorms norms{o.report.norms, o.report.levels};
  CsvSettings csv{o.bom, o.raw, o.delimiter, norms};
  sinks.push_back(std::make_unique<CsvSink>(outputs.Add(o.output.empty() ? "-" : o.output, N_("CSV")), csv));
  if (!o.html.empty()) sinks.push_back(std::make_unique<ReportSink>(outputs.Add(o.html, N_("report")), o.report));
  if (!o.handout.empty())
    sinks.push_back(std::make_unique<HandoutSink>(outputs.Add(o.handout, N_("handout")), o.report));
  // libxlsxwriter writes the workbook's file by its name.
  if (!o.xlsx.empty())
    sinks.push_back(std::make_unique<XlsxWorkbook>(outputs.Add(o.xlsx, N_("workbook"), true), XlsxWorkbook::kSheetRows,
                                                   norms, o.report.bands, o.report.compare));
  if (!o.spss.empty())
    sinks.push_back(std::make_unique<SpssSyntax>(outputs.Add(o.spss, N_("SPSS syntax")), o.files, norms));
  if (!o.sav.empty())
    sinks.push_back(std::make_unique<SavFile>(outputs.Add(o.sav, N_("SPSS data file")), o.files, norms));
  return sinks;
}

}  // namespace

int main(int argc, char** argv) {
  StartTexts();
  bool standardOutput = PrepareStandardStreams();
  Options o;
  std::string error;
  if (!ParseOptions(argc, argv, &o, &error)) {
    Tell(error);
    WriteMessage(Format(_("Try '%s --help'.\n"), kProgram));
    return 2;
  }
  if (o.help) {
    std::fputs(Usage(Text).c_str(), stdout);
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

  Outputs outputs(standardOutput);
  if (!o.norms.empty()) outputs.Reads(o.norms, N_("norm file"));
  // A protocol file named where an output's name was forgotten
  // (--xlsx a/protokol.txt b/protokol.txt) would be lost.
  outputs.Keeps(HoldsProtocols, N_("it holds protocols, and protocol files are only read"));
  // The codes file is read when the outputs are open, and written again
  // with the rest.
  std::unique_ptr<CodesFile> codes;
  if (!o.codes.empty()) {
    codes = std::make_unique<CodesFile>(outputs.Add(o.codes, N_("codes file")));
    o.report.namesReplaced = true;
  }
  std::vector<std::unique_ptr<Sink>> sinks = Sinks(o, outputs);
  CodesFile* replacing = codes.get();
  if (codes) sinks.push_back(std::move(codes));
  return Export(o.files, o.selection.all() ? nullptr : &o.selection, sinks, outputs, replacing);
}
