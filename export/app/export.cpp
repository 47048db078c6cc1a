#include "export/app/export.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "export/files/platform.h"
#include "export/read/duplicates.h"
#include "export/read/plausible.h"
#include "export/read/utf8.h"
#include "export/write/codes.h"
#include "intl/texts.h"

const char kProgram[] = "aggression-inventory-export";

void Tell(std::string_view message) {
  std::string text = std::string(kProgram) + ": ";
  AppendWellFormed(text, message, "?");
  text += '\n';
  WriteMessage(text);
}

namespace {

// What standard error and the report say of a block left out:
// "protocol 2 (Иванова Мария, from line 31): ...; lines 31-60 skipped.
// Take ...", the subject named when the name line could be read.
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

class Run {
 public:
  Run(const std::vector<std::unique_ptr<Sink>>& sinks, const Selection* selection, CodesFile* codes)
      : sinks_(sinks), selection_(selection), codes_(codes) {}

  void File(const std::string& name);
  bool read() const { return read_; }        // a file could be opened
  int skipped() const { return skipped_; }   // blocks and files left out

 private:
  void Protocols(std::FILE* in, std::string_view file);
  void LeaveOut(LeftOut kind, std::string_view file, long line, const Phrase& what);

  const std::vector<std::unique_ptr<Sink>>& sinks_;
  const Selection* selection_;
  CodesFile* codes_;  // names replaced by codes; null: as they are
  Duplicates duplicates_;
  bool read_ = false;
  int skipped_ = 0;
};

// The one place a left-out block or file is told: on standard error
// ("file:line: ..."; line 0: the file as a whole) in the user's language,
// and to every sink in Russian, as the report has it; in a Russian locale
// in the same words.
void Run::LeaveOut(LeftOut kind, std::string_view file, long line, const Phrase& what) {
  Tell(std::string(file) + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what.Said());
  const std::string russian = what.Russian();
  for (const auto& s : sinks_) s->Skipped(kind, file, line, russian);
  skipped_++;
}

void Run::File(const std::string& name) {
  // A folder opens on POSIX, but there is nothing in it to read.
  FileId id;
  bool folder = name != "-" && KindOfName(name, &id) == NameKind::kFolder;
  std::FILE* in = folder ? nullptr : name == "-" ? stdin : std::fopen(name.c_str(), "rb");
  if (!in) {
    int error = errno;
    // The commonest reasons in words of our own: the report says them in
    // Russian whatever the locale.
    LeaveOut(LeftOut::kFile, name, 0,
             folder              ? Phrase(N_("cannot open: it is a folder"))
             : error == ENOENT   ? Phrase(N_("cannot open: there is no such file"))
             : error == EACCES   ? Phrase(N_("cannot open: no permission to read it"))
                                 : Phrase(N_("cannot open: %s"), std::strerror(error)));
    return;
  }
  read_ = true;
  Protocols(in, name);
  if (in != stdin) std::fclose(in);
}

void Run::Protocols(std::FILE* in, std::string_view file) {
  std::string first;
  if (!duplicates_.FirstFile(in, file, &first)) {
    Tell(first == file ? Format(_("%s: named twice; read once"), std::string(file).c_str())
                       : Format(_("%s: the same file as %s; read once"), std::string(file).c_str(), first.c_str()));
    return;
  }
  for (const auto& s : sinks_) s->BeginFile(file);
  LineReader lines(in);
  lines.onEncoding = [&](Encoding e, bool whole) {
    std::string name(file);
    Tell(whole ? Format(_("%s: the file is in %s"), name.c_str(), EncodingName(e))
               : Format(_("%s:%ld: in %s from this line on"), name.c_str(), lines.number(), EncodingName(e)));
  };
  ProtocolReader reader(lines);
  Protocol p;
  Damage d;
  for (;;) {
    ProtocolReader::Result got = reader.Next(&p, &d);
    if (got == ProtocolReader::kEnd) break;
    if (got == ProtocolReader::kDamage) {
      // With codes for names the report is for sharing: a damaged
      // protocol is told by its file and lines alone.
      if (codes_) d.name.clear();
      LeaveOut(d.number > 0 ? LeftOut::kProtocol : LeftOut::kStray, file, d.line, DamageMessage(d));
      continue;
    }
    if (!reader.warning().empty())
      Tell(std::string(file) + ":" + std::to_string(lines.number()) + ": " + reader.warning().Said());
    if (selection_ && !selection_->Takes(p)) continue;
    std::string_view firstFile;
    long firstLine;
    if (!duplicates_.FirstProtocol(p, &firstFile, &firstLine)) {
      Tell(Format(_("%s:%ld: protocol %d is the same as the one at %s:%ld; counted once"), std::string(file).c_str(),
                  p.line, p.number, std::string(firstFile).c_str(), firstLine));
      continue;
    }
    if (codes_) codes_->Replace(p);
    // After the codes: a report without names names no one here either.
    for (const Phrase& amiss : Implausible(p)) {
      Tell(std::string(file) + ":" + std::to_string(p.line) + ": " + amiss.Said());
      const std::string russian = amiss.Russian();
      for (const auto& s : sinks_) s->Warned(file, p.line, russian);
    }
    for (const auto& s : sinks_) s->Add(p);
  }
  if (lines.failed())
    LeaveOut(LeftOut::kFile, file, 0, Phrase(N_("read error after line %s: %s"), lines.number(), std::strerror(lines.error())));
}

}  // namespace

int Export(const std::vector<std::string>& files, const Selection* selection,
           const std::vector<std::unique_ptr<Sink>>& sinks, Outputs& outputs, CodesFile* codes) {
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
  Run run(sinks, selection, codes);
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
