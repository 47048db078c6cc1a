// The exporter's outputs (the CSV, the report, the workbook, the syntax
// file) and how they reach their files: all are checked and opened before
// any input is read; each file is written under a temporary name beside
// it, its bytes synced to the disk, and put in its place only when the
// whole run succeeded. Until then no existing file changes, and a run that
// fails leaves none behind. Putting them in place is all or nothing: each
// old file is kept aside until every new one is in place, and put back if
// one fails; signals wait meanwhile.
//
//     Outputs outputs;
//     Output* csv = outputs.Add(name, "CSV");
//     if (!outputs.Open(inputs, &error)) ...   // refused: nothing made
//     ... write to csv->stream() ...
//     if (!outputs.Commit(&errors)) ...        // or Discard()
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "export/files/platform.h"

class Output {
 public:
  const std::string& name() const { return name_; }  // as given; "-" is standard output
  // Open for writing, in binary, once Outputs::Open succeeded; nullptr for
  // an output added by name.
  std::FILE* stream() const { return stream_; }
  // The file to write, for an output added by name: a writer that opens
  // the file itself (libxlsxwriter) writes there and closes it before
  // Outputs::Commit.
  const std::string& path() const { return path_; }

  // The output failed (its writer tells why): the run writes no file.
  void Fail(const std::string& why) {
    if (why_.empty()) why_ = why;
  }

 private:
  friend class Outputs;

  std::string name_;
  const char* what_ = "";
  bool byName_ = false;
  std::string target_;  // the file replaced at the end; empty: written as it goes
  std::string path_;    // the temporary file, if any
  std::FILE* stream_ = nullptr;
  std::FILE* copyTo_ = nullptr;  // a stream that gets path_'s bytes at the end
  std::string aside_;            // the old target_ while the outputs are put in place
  bool placed_ = false;          // path_ is target_ now
  FileId id_{};
  bool known_ = false;    // id_ is the file's or the stream's
  bool missing_ = false;  // a new file: id_ is its folder's, leaf_ its name there
  std::string leaf_;
  std::string why_;
};

class Outputs {
 public:
  // standardOutput: whether standard output is open (PrepareStandardStreams).
  explicit Outputs(bool standardOutput = true) : standardOutput_(standardOutput) {}
  Outputs(const Outputs&) = delete;
  Outputs& operator=(const Outputs&) = delete;
  ~Outputs() { Discard(); }

  // An output to name, "-" for standard output; what names it in messages
  // ("CSV", "report"). byName: its writer opens path() itself. The pointer
  // stays valid as long as the Outputs.
  Output* Add(const std::string& name, const char* what, bool byName = false);

  // Another file the run reads, what names it in messages ("norm file"):
  // never written over either.
  void Reads(const std::string& name, const char* what) { reads_.push_back({name, what}); }

  // Files never written over though the run does not read them: those
  // kept(file) is true for; why (marked for translation) says what they
  // are.
  void Keeps(bool (*kept)(const std::string& file), const char* why) {
    kept_ = kept;
    keptWhy_ = why;
  }

  // Checks every output against the inputs (a protocol file is never
  // written over) and against each other (no two the same file or
  // stream), and opens them. False, with the reason, when any is refused
  // or cannot be made; nothing is left behind then.
  bool Open(const std::vector<std::string>& inputs, std::string* error);

  // An output made once reading is over (the report's subjects' files, in
  // a folder the report makes): resolved and made at once, put in place
  // with the others. nullptr, the reason in *error, when it cannot be.
  Output* AddMade(const std::string& name, const char* what, std::string* error);

  // A file the run removes when it succeeds (a page an earlier report
  // left that this one has not): set aside with the old outputs, and
  // gone once they are all in place.
  void RemoveOnCommit(const std::string& name) { removed_.push_back({name, ""}); }

  // Finishes every output and, when all were written, puts each file in
  // its place. False when any failed, one line per failure in *errors; no
  // file is then changed.
  bool Commit(std::vector<std::string>* errors);

  // Removes the temporary files; no file is changed.
  void Discard();

 private:
  bool Resolve(Output& o, std::string* error);
  bool ResolveStandard(Output& o, std::string* error);
  bool Make(Output& o, std::string* error);
  bool IsInput(const Output& o, std::string* error) const;
  bool IsEarlier(size_t i, std::string* error) const;
  bool PutInPlace(std::vector<std::string>* errors);

  bool standardOutput_;
  std::vector<std::unique_ptr<Output>> outputs_;
  std::vector<std::pair<std::string, const char*>> reads_;
  bool (*kept_)(const std::string& file) = nullptr;
  const char* keptWhy_ = "";
  std::vector<std::pair<std::string, const char*>> read_;  // every input, what names it; from Open on
  std::vector<std::pair<std::string, std::string>> removed_;  // RemoveOnCommit's, and where each was set aside
};
