// The SPSS data file (--sav), written with ReadStat: the variables of the
// syntax file (spss_dictionary.h) with their Russian labels, value labels,
// measurement levels and formats, in UTF-8 with the encoding declared, so
// that SPSS, PSPP, jamovi and JASP open it as it is.
//
// The file's header states the number of cases, which is known only once
// every input has been read: the cases are held until then, packed into
// some hundred bytes each.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "export/read/protocol_reader.h"
#include "export/write/sink.h"
#include "export/write/spss_dictionary.h"

class SavFile : public Sink {
 public:
  // files are the input files' names: the file variable's width is their
  // longest. norms: the T-scores' and levels' (none: no such variables).
  SavFile(Output* output, const std::vector<std::string>& files, const TableNorms& norms = {})
      : Sink(output), files_(files), norms_(norms) {}

  bool Open(std::string* error) override;
  void BeginFile(std::string_view file) override { file_ = file; }
  void Add(const Protocol& p) override;
  // Writes the whole file; SOURCE_DATE_EPOCH, when set, gives the
  // creation time.
  bool Finish(Outputs& outputs, std::string* error) override;

  long cases() const { return cases_; }

 private:
  std::vector<std::string> files_;
  TableNorms norms_;
  std::string file_;  // the file as given, of the protocols being added
  std::vector<SpssVariable> variables_;
  std::vector<SpssValue> values_;  // one case's at a time
  std::string packed_;             // the cases so far
  long cases_ = 0;
};
