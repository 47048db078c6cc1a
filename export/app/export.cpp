#include "export/app/export.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "export/files/platform.h"
#include "export/read/duplicates.h"
#include "export/read/utf8.h"

const char kProgram[] = "aggression-inventory-export";

void Tell(std::string_view message) {
  std::string text = std::string(kProgram) + ": ";
  AppendWellFormed(text, message, "?");
  text += '\n';
  WriteMessage(text);
}

namespace {

// What standard error and the report say of a block left out:
// "protocol 2 (from line 31): ...; lines 31-60 skipped".
std::string DamageMessage(const Damage& d) {
  std::string where =
      d.number > 0 ? "protocol " + std::to_string(d.number) + " (from line " + std::to_string(d.first) + "): "
                   : "";
  std::string skipped = d.first == d.last ? "line " + std::to_string(d.first)
                                          : "lines " + std::to_string(d.first) + "-" + std::to_string(d.last);
  return where + d.what + "; " + skipped + " skipped";
}

class Run {
 public:
  Run(const std::vector<std::unique_ptr<Sink>>& sinks, const Selection* selection)
      : sinks_(sinks), selection_(selection) {}

  void File(const std::string& name);
  bool read() const { return read_; }        // a file could be opened
  int skipped() const { return skipped_; }   // blocks and files left out

 private:
  void Protocols(std::FILE* in, std::string_view file);
  void LeaveOut(LeftOut kind, std::string_view file, long line, const std::string& what);

  const std::vector<std::unique_ptr<Sink>>& sinks_;
  const Selection* selection_;
  Duplicates duplicates_;
  bool read_ = false;
  int skipped_ = 0;
};

// The one place a left-out block or file is told: on standard error
// ("file:line: ..."; line 0: the file as a whole) and to every sink, in
// the same words.
void Run::LeaveOut(LeftOut kind, std::string_view file, long line, const std::string& what) {
  Tell(std::string(file) + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what);
  for (const auto& s : sinks_) s->Skipped(kind, file, line, what);
  skipped_++;
}

void Run::File(const std::string& name) {
  // A folder opens on POSIX, but there is nothing in it to read.
  FileId id;
  bool folder = name != "-" && KindOfName(name, &id) == NameKind::kFolder;
  std::FILE* in = folder ? nullptr : name == "-" ? stdin : std::fopen(name.c_str(), "rb");
  if (!in) {
    LeaveOut(LeftOut::kFile, name, 0,
             std::string("cannot open: ") + (folder ? "it is a folder" : std::strerror(errno)));
    return;
  }
  read_ = true;
  Protocols(in, name);
  if (in != stdin) std::fclose(in);
}

void Run::Protocols(std::FILE* in, std::string_view file) {
  std::string first;
  if (!duplicates_.FirstFile(in, file, &first)) {
    Tell(std::string(file) + (first == file ? ": named twice" : ": the same file as " + first) + "; read once");
    return;
  }
  for (const auto& s : sinks_) s->BeginFile(file);
  LineReader lines(in);
  lines.onEncoding = [&](Encoding e, bool whole) {
    std::string what = std::string("в кодировке ") + EncodingName(e);
    Tell(whole ? std::string(file) + ": файл " + what
               : std::string(file) + ":" + std::to_string(lines.number()) + ": с этой строки " + what);
  };
  ProtocolReader reader(lines);
  Protocol p;
  Damage d;
  for (;;) {
    ProtocolReader::Result got = reader.Next(&p, &d);
    if (got == ProtocolReader::kEnd) break;
    if (got == ProtocolReader::kDamage) {
      LeaveOut(d.number > 0 ? LeftOut::kProtocol : LeftOut::kStray, file, d.line, DamageMessage(d));
      continue;
    }
    if (!reader.warning().empty()) Tell(std::string(file) + ":" + std::to_string(lines.number()) + ": " + reader.warning());
    if (selection_ && !selection_->Takes(p)) continue;
    std::string_view firstFile;
    long firstLine;
    if (!duplicates_.FirstProtocol(p, &firstFile, &firstLine)) {
      Tell(std::string(file) + ":" + std::to_string(p.line) + ": protocol " + std::to_string(p.number) +
           " is the same as the one at " + std::string(firstFile) + ":" + std::to_string(firstLine) +
           "; counted once");
      continue;
    }
    for (const auto& s : sinks_) s->Add(p);
  }
  if (lines.failed())
    LeaveOut(LeftOut::kFile, file, 0,
             "read error after line " + std::to_string(lines.number()) + ": " + std::strerror(lines.error()));
}

}  // namespace

int Export(const std::vector<std::string>& files, const Selection* selection,
           const std::vector<std::unique_ptr<Sink>>& sinks, Outputs& outputs) {
  // Every output is checked and opened before anything is read: a name
  // that cannot be written costs no other output.
  std::string error;
  if (!outputs.Open(files, &error)) {
    Tell(error);
    return 2;
  }
  for (const auto& s : sinks)
    if (!s->Open(&error)) {
      Tell(error);
      return 2;
    }
  Run run(sinks, selection);
  for (const std::string& f : files) run.File(f);
  if (!run.read()) {
    outputs.Discard();
    return 1;
  }
  errno = 0;
  for (const auto& s : sinks) {
    std::string why;
    if (!s->Finish(outputs, &why)) s->output()->Fail(why);
  }
  std::vector<std::string> errors;
  if (!outputs.Commit(&errors)) {
    for (const std::string& e : errors) Tell(e);
    return 2;
  }
  for (const auto& s : sinks) s->Committed();
  return run.skipped() > 0 ? 1 : 0;
}
