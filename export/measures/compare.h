// Two groups side by side on one measure: the means and deviations,
// Welch's t-test (no equal variances assumed) and Cohen's d.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "export/measures/groupstats.h"

// Which groups the report and the workbook set side by side: the sexes,
// every pair of files, every pair of age bands.
enum class CompareBy { kSex, kFile, kAge };

struct Comparison {
  long n[2];
  double mean[2], sd[2];
  double difference;  // mean[0] - mean[1]
  // Welch's t, its degrees of freedom (Welch-Satterthwaite) and the
  // two-sided p from Student's t distribution.
  double t, df, p;
  // Cohen's d: the difference over the pooled standard deviation.
  double d;
  // Both groups have two subjects or more, and not both deviations are 0;
  // else t, df, p and d say nothing.
  bool tested;
};

Comparison Compare(const GroupStats& a, const GroupStats& b, int measure);

// The usual words for the size of d: below 0.2, 0.5, 0.8 and above.
const char* EffectSize(double d);  // UTF-8: "пренебрежимо малая" ... "большая"

// Below it a difference is taken for more than chance.
constexpr double kSignificance = 0.05;

// A group that may be compared: its name as the output writes it, and its
// statistics.
struct NamedGroup {
  std::string name;
  const GroupStats* stats;
};

// The pairs compared, each in the groups' order: every two groups of two
// subjects or more each.
std::vector<std::pair<const NamedGroup*, const NamedGroup*>> ComparedPairs(const std::vector<NamedGroup>& groups);
