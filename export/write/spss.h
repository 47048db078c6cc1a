// The SPSS syntax file (--spss): DATA LIST with the data inline, then the
// variables' Russian labels, the value labels, the measurement levels.
// UTF-8 with a byte order mark, by which SPSS knows the encoding; PSPP
// reads it too. The rows are written as they come.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "export/read/protocol_reader.h"
#include "export/write/sink.h"
#include "export/write/spss_dictionary.h"

class SpssSyntax : public Sink {
 public:
  // files are the input files' names: the file variable's width is their
  // longest. norms: the T-scores' and levels' (none: no such variables).
  SpssSyntax(Output* output, const std::vector<std::string>& files, const TableNorms& norms = {})
      : Sink(output), files_(files), norms_(norms) {}

  // Writes the data's definition.
  bool Open(std::string* error) override;
  void BeginFile(std::string_view file) override { file_ = file; }
  void Add(const Protocol& p) override;
  // Ends the data and writes the labels.
  bool Finish(Outputs& outputs, std::string* error) override;

 private:
  void Put(std::string_view value);  // one value of a case
  void Line();                       // ends the current line

  std::vector<std::string> files_;
  TableNorms norms_;
  std::string file_;  // the file as given, of the protocols being added
  std::FILE* out_ = nullptr;
  std::vector<SpssVariable> variables_;
  std::vector<SpssValue> values_;  // one case's
  std::string line_;  // the line being written
  std::string text_;  // one value's text at a time
  long cases_ = 0;
  // A file name too long for a data line: its cases have it set after the
  // data, by a command whose string goes on over lines.
  struct LongName {
    std::string text;
    long first, last;  // cases, from 1
  };
  std::vector<LongName> longNames_;
};
