// aggression-inventory-export: protocol files to CSV for spreadsheets and
// statistics packages and, with --html, to a report to look at and print.
// Opens the protocol files for reading only.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "export/export.h"
#include "export/options.h"
#include "export/platform.h"
#include "export/report.h"

static const char kProgram[] = "aggression-inventory-export";

// Which file an output stands for: the one named, or standard output's.
static bool IdOfOutput(const std::string& name, FileId* id) {
  return name.empty() ? IdOfStream(stdout, id) : IdOfName(name.c_str(), id);
}

// The input file that writing to output would destroy, or nullptr.
static const std::string* InputAt(const std::string& output, const std::vector<std::string>& files) {
  FileId out;
  if (!IdOfOutput(output, &out) || !out.regular) return nullptr;
  for (const std::string& f : files) {
    FileId in;
    bool known = f == "-" ? IdOfStream(stdin, &in) : IdOfName(f.c_str(), &in);
    if (known && SameFile(in, out)) return &f;
  }
  return nullptr;
}

// True when the report and the CSV are one file, whatever names lead to it:
// the one written last would be the other's tail. Before the outputs are
// opened, for files that exist, and again once both are open, for a file
// that the first open made.
static bool OneFileForBoth(const Options& o) {
  if (o.html == o.output) return true;  // refused before either is made
  FileId csv, report;
  return IdOfOutput(o.output, &csv) && csv.regular && IdOfName(o.html.c_str(), &report) && SameFile(csv, report);
}

static bool OneFileForBoth(std::FILE* out, std::FILE* html) {
  FileId csv, report;
  return IdOfStream(out, &csv) && csv.regular && IdOfStream(html, &report) && SameFile(csv, report);
}

// Flushes an output and closes it unless it is standard output; false,
// and the reason told, when that fails or a failure (why) came before.
static bool Finish(std::FILE* f, const std::string& name, const char* why) {
  errno = 0;
  bool written = std::fflush(f) == 0 && !std::ferror(f);
  if (f != stdout) written = std::fclose(f) == 0 && written;
  if (why || !written)
    std::fprintf(stderr, "%s: cannot write %s: %s\n", kProgram, name.c_str(),
                 why ? why : errno ? std::strerror(errno) : "write error");
  return written && !why;
}

static const char kOneFileForBoth[] = "the report and the CSV would be the same file";

int main(int argc, char** argv) {
  BinaryStandardStreams();
  Options o;
  std::string error;
  if (!ParseOptions(argc, argv, &o, &error)) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kProgram, error.c_str(), kProgram);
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
      std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
      return 2;
    }
    o.report.norms = &norms;
  }
  const std::string* input = InputAt(o.output, o.files);
  if (!input && !o.html.empty()) input = InputAt(o.html, o.files);
  if (input) {
    std::fprintf(stderr, "%s: the output is the protocol file %s; not writing over it\n", kProgram,
                 input->c_str());
    return 2;
  }
  if (!o.html.empty() && OneFileForBoth(o)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, kOneFileForBoth);
    return 2;
  }
  std::string outName = o.output.empty() ? "standard output" : o.output;
  std::FILE* out = o.output.empty() ? stdout : std::fopen(o.output.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", kProgram, outName.c_str(), std::strerror(errno));
    return 2;
  }
  static char buffer[1 << 16];
  std::setvbuf(out, buffer, _IOFBF, sizeof buffer);

  // The report's file is opened at once, so that a name it cannot take is
  // told before any reading.
  HtmlReport report(o.report);
  std::FILE* html = nullptr;
  if (!o.html.empty()) {
    if (!report.Open(&error)) {
      std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
      return 2;
    }
    html = std::fopen(o.html.c_str(), "wb");
    if (!html) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", kProgram, o.html.c_str(), std::strerror(errno));
      return 2;
    }
    if (OneFileForBoth(out, html)) {
      std::fprintf(stderr, "%s: %s\n", kProgram, kOneFileForBoth);
      return 2;
    }
  }

  if (o.bom) std::fputs("\xEF\xBB\xBF", out);
  CsvRecord header;
  HeaderRecord(header);
  std::fwrite(header.text.data(), 1, header.text.size(), out);

  int skipped = 0;
  for (const std::string& f : o.files) {
    if (html) report.BeginFile(f);
    std::FILE* in = f == "-" ? stdin : std::fopen(f.c_str(), "rb");
    if (!in) {
      std::string why = std::string("cannot open: ") + std::strerror(errno);
      std::fprintf(stderr, "%s: %s: %s\n", kProgram, f.c_str(), why.c_str());
      if (html) report.LeaveOut(LeftOut::kFile, f, 0, why);
      skipped++;
      continue;
    }
    skipped += ExportFile(in, f, out, stderr, kProgram, o.raw, html ? &report : nullptr);
    if (in != stdin) std::fclose(in);
  }

  // The report is finished and checked before the CSV, and a failure of
  // either is told: one does not hide the other.
  bool reportWritten = true;
  if (html) {
    bool whole = report.Write(html, o.html, &error);
    reportWritten = Finish(html, o.html, whole ? nullptr : error.c_str());
  }
  bool written = Finish(out, outName, nullptr);
  if (!written || !reportWritten) return 2;
  return skipped > 0 ? 1 : 0;
}
