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
#include "export/write/spss_dictionary.h"

class SavFile {
 public:
  // files are the input files' names: the file variable's width is their
  // longest.
  void Begin(const std::vector<std::string>& files);
  void Add(std::string_view file, const Protocol& p);
  // Writes the whole file to out; false with the reason when it could not
  // be. SOURCE_DATE_EPOCH, when set, gives the creation time.
  bool Write(std::FILE* out, std::string* error);

  long cases() const { return cases_; }

 private:
  std::vector<SpssVariable> variables_;
  std::vector<SpssValue> values_;  // one case's at a time
  std::string packed_;             // the cases so far
  long cases_ = 0;
};
