// Two groups side by side on one measure: the means and deviations,
// Welch's t-test (no equal variances assumed) and Cohen's d.
#pragma once

#include "export/measures/groupstats.h"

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
