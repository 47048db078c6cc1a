// What every output of a run is: a sink. The run reads each file once and
// feeds every sink it was given the same files, protocols and left-out
// blocks in the order read, then finishes them. A sink writes to its
// Output (files/outputs.h) and never puts a file in place: Outputs::Commit
// does, for every output at once and only when all are whole, so a run
// that fails changes no file.
//
//     Open ─┬─ BeginFile ─┬─ Add ──────┬─┬─ Finish ─ (commit) ─ Committed
//           │             └─ Skipped ──┘ │
//           └────────────────────────────┘
//
// A new format is one more sink, built in main from its option.
#pragma once

#include <string>
#include <string_view>

#include "export/files/outputs.h"
#include "export/read/protocol_reader.h"

// What a left-out block was.
enum class LeftOut { kProtocol, kStray, kFile };

class Sink {
 public:
  explicit Sink(Output* output) : output_(output) {}
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;
  virtual ~Sink() = default;

  Output* output() const { return output_; }

  // Once the outputs are open, before anything is read: false with the
  // message to tell when the sink cannot start.
  virtual bool Open(std::string* error) = 0;
  // The protocols added from now on come from file, as it was given.
  virtual void BeginFile(std::string_view file) = 0;
  virtual void Add(const Protocol& p) = 0;
  // A damaged block, stray lines or a file that could not be read (line
  // 0: the file as a whole), with the message standard error has for it in
  // a Russian locale: Russian whatever the user's.
  virtual void Skipped(LeftOut /*kind*/, std::string_view /*file*/, long /*line*/, std::string_view /*why*/) {}
  // A protocol added though its data cannot be right (read/plausible.h),
  // with what is amiss in Russian.
  virtual void Warned(std::string_view /*file*/, long /*line*/, std::string_view /*why*/) {}
  // Every file is read: writes what is left. More files may be made
  // through outputs. False with the reason when the output is not whole.
  virtual bool Finish(Outputs& outputs, std::string* error) = 0;
  // Every output of the run is in place.
  virtual void Committed() {}

 private:
  Output* output_;
};
