// Norms for the report, from a CSV file the user gives (--norms FILE): per
// measure, sex and age range a mean and standard deviation, in the report's
// own units (the percentages and the indices) or, as handbooks print them,
// in raw scores. The program has no norms of its own.
//
//   # the source of the norms, printed in the report
//   unit,raw
//   scale,sex,age_from,age_to,mean,sd
//   FA,М,18,29,4.5,1.7
//   IA,*,18,99,50,15
//
// scale is FA ... CV, IA or IV; sex М, Ж or * for both; ages whole years,
// both ends inclusive; mean 0-100 (a raw score: 0 to the scale's number of
// statements), sd 0.01 to the same. The optional line "unit,raw" or
// "unit,percent" before the header gives the unit of every row
// (percent when there is none); a seventh column, unit, gives a row's own.
// The indices are the same in both units. Lines beginning with # are
// comments; ; instead of , (as a spreadsheet in a Russian locale saves it)
// allows a decimal comma.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a norm row's mean and deviation are in: the percentages the report
// shows, or raw scores as handbooks print them (the indices are the same
// in both).
enum class NormUnit : int8_t { kPercent, kRaw };

struct NormRow {
  int measure;  // in report order (groupstats.h)
  char sex;     // 'M', 'F' or '*'
  int ageFrom, ageTo;
  double mean, sd;
  long line;
  NormUnit unit = NormUnit::kPercent;
};

struct Norms {
  std::string file;    // as given
  std::string source;  // the first comment line, without its #
  std::vector<NormRow> rows;

  // The row for a measure, sex and age, or nullptr (also for kNoAge).
  const NormRow* Find(int measure, bool male, int age) const;
};

// Reads and checks the whole file. On a fault returns false with
// "FILE:LINE: what" (or "FILE: what") in *error.
bool ReadNorms(const std::string& file, Norms* norms, std::string* error);

// T = 50 + 10 (x - mean) / sd, rounded to a whole number.
int TScore(double x, const NormRow& norm);
