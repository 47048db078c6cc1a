// The SPSS syntax file (--spss): DATA LIST with the data inline, then the
// variables' Russian labels, the value labels, the measurement levels.
// UTF-8 with a byte order mark, by which SPSS knows the encoding; PSPP
// reads it too. The rows are written as they come.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "export/write/spss_dictionary.h"

class SpssSyntax : public SpssSink {
 public:
  using SpssSink::SpssSink;

  // Writes the data's definition.
  bool Open(std::string* error) override;
  void Add(const Protocol& p) override;
  // Ends the data and writes the labels.
  bool Finish(Outputs& outputs, std::string* error) override;

 private:
  void Put(std::string_view value);  // one value of a case
  void Line();                       // ends the current line

  std::FILE* out_ = nullptr;
  std::string line_;  // the line being written
  std::string text_;  // one value's text at a time
  // A file name too long for a data line: its cases have it set after the
  // data, by a command whose string goes on over lines.
  struct LongName {
    std::string text;
    long first, last;  // cases, from 1
  };
  std::vector<LongName> longNames_;
};
