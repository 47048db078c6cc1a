// The SPSS data file (--sav), written with ReadStat: the variables of the
// syntax file (spss_dictionary.h) with their Russian labels, value labels,
// measurement levels and formats, in UTF-8 with the encoding declared, so
// that SPSS, PSPP, jamovi and JASP open it as it is.
//
// The file's header states the number of cases, which is known only once
// every input has been read: the cases are held until then, packed into
// some hundred bytes each.
#pragma once

#include <string>

#include "export/write/spss_dictionary.h"

class SavFile : public SpssSink {
 public:
  using SpssSink::SpssSink;

  bool Open(std::string* error) override;
  void Add(const Protocol& p) override;
  // Writes the whole file; SOURCE_DATE_EPOCH, when set, gives the
  // creation time.
  bool Finish(Outputs& outputs, std::string* error) override;

  long cases() const { return cases_; }

 private:
  std::string packed_;  // the cases so far
};
