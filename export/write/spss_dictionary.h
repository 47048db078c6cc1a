// The variables both SPSS files declare, the syntax file (spss.h) and the
// data file (sav.h): one per column of the protocol table and the test date
// as a date after the date as typed; and one case's values. Whatever the
// two files say of a variable is said here once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/measures/table.h"
#include "export/read/dates.h"
#include "export/read/protocol_reader.h"
#include "export/write/sink.h"

enum class SpssLevel : int8_t { kNominal, kOrdinal, kScale };

// The value labels a variable takes, from SpssValueLabels.
enum class SpssLabelSet : int8_t { kNone, kSex, kAnswer, kLevel };
constexpr SpssLabelSet kSpssLabelSets[] = {SpssLabelSet::kSex, SpssLabelSet::kAnswer, SpssLabelSet::kLevel};

struct SpssVariable {
  std::string name;
  std::string label;   // UTF-8
  int width;           // a text's, in bytes; 0: a number
  int decimals;        // a number's, in its format
  std::string format;  // as the syntax names it: A180, F6.2, EDATE10
  SpssLevel level;
  SpssLabelSet labels;
};

// A column's variable name: the CSV's, but FA_raw ... for the raw scores
// and test_date_value for the date read.
std::string SpssName(Column c);

// fileWidth: the longest input file name, in bytes of UTF-8. The file
// variable comes first; with norms the T-scores and levels come last.
std::vector<SpssVariable> SpssVariables(size_t fileWidth, const TableNorms& norms);
constexpr size_t kSpssFileVariable = 0;

struct SpssValueLabel {
  int value;
  const char* label;  // UTF-8
};
std::vector<SpssValueLabel> SpssValueLabels(SpssLabelSet set);

// The width of the file variable: the longest of the names, as UTF-8.
size_t SpssFileWidth(const std::vector<std::string>& files);

struct SpssValue {
  enum Kind : int8_t { kNumber, kMissing, kText, kDate } kind;
  long number;
  CalendarDate date;
  std::string text;  // UTF-8
};

// One protocol's values in the order of SpssVariables; values is reused.
void SpssCase(std::vector<SpssValue>& values, std::string_view file, const Protocol& p, const TableNorms& norms);

// A date as SPSS stores it: seconds since 14 October 1582.
double SpssSeconds(const CalendarDate& d);

// What both SPSS files are as sinks: the variables, made when the output
// opens, and each protocol's values as a case. files are the input files'
// names: the file variable's width is their longest. norms: the T-scores'
// and levels' (none: no such variables).
class SpssSink : public Sink {
 public:
  SpssSink(Output* output, const std::vector<std::string>& files, const TableNorms& norms = {})
      : Sink(output), files_(files), norms_(norms) {}

  void BeginFile(std::string_view file) override { file_ = file; }

 protected:
  void MakeVariables() { variables_ = SpssVariables(SpssFileWidth(files_), norms_); }
  // p's values into values_, counted in cases_.
  void Case(const Protocol& p) {
    cases_++;
    SpssCase(values_, file_, p, norms_);
  }

  std::vector<SpssVariable> variables_;
  std::vector<SpssValue> values_;  // one case's at a time
  long cases_ = 0;

 private:
  std::vector<std::string> files_;
  TableNorms norms_;
  std::string file_;  // the file as given, of the protocols being added
};
