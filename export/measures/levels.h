// Where a subject stands against the norms: for each measure the T-score
// from the norm row for the subject's sex and age, and its level. Every
// output that shows T-scores or levels takes them from here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "export/measures/groupstats.h"
#include "export/measures/norms.h"

struct Protocol;

enum class NormLevel : int8_t { kLow, kAverage, kRaised, kHigh };
constexpr int kNormLevels = 4;

// The lowest T-score of the average, raised and high levels; below the
// first is low. The usual cut-offs: T < 40, 40-59, 60-69, 70 and above.
struct LevelCuts {
  int average = 40, raised = 60, high = 70;
};

NormLevel NormLevelOf(int t, const LevelCuts& cuts);
// "низкий", "средний", "повышенный", "высокий" (UTF-8).
const char* NormLevelName(NormLevel level);

// "40,60,70": three increasing whole T-scores from 1 to 99. On a wrong
// list returns false with the reason in *error.
bool ParseLevelCuts(std::string_view list, LevelCuts* cuts, std::string* error);

struct Standing {
  const NormRow* norm = nullptr;  // none: no norm row covers the subject; t and level say nothing
  int t = 0;
  NormLevel level = NormLevel::kAverage;
};

// The value a norm row is in: a scale's percentage or raw score as the row
// says, an index as it is (the indices have one unit).
double NormedValue(int measure, const Protocol& p, const NormRow& norm);

// By the subject's sex and age (Protocol::age); norms: nullptr when none
// were given.
Standing StandingOf(const Norms* norms, const LevelCuts& cuts, int measure, const Protocol& p);
void Standings(const Norms* norms, const LevelCuts& cuts, const Protocol& p, Standing (&s)[kMeasures]);
