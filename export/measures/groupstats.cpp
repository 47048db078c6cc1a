#include "export/measures/groupstats.h"

#include <cmath>

void GroupStats::Add(const int16_t (&values)[kMeasures]) {
  for (int m = 0; m < kMeasures; m++) counts_[m][values[m]]++;
  n_++;
}

void GroupStats::Merge(const GroupStats& other) {
  for (int m = 0; m < kMeasures; m++)
    for (int v = 0; v <= kMaxMeasure; v++) counts_[m][v] += other.counts_[m][v];
  n_ += other.n_;
}

int GroupStats::KthValue(int measure, long k) const {
  long seen = 0;
  for (int v = 0; v <= kMaxMeasure; v++) {
    seen += counts_[measure][v];
    if (seen > k) return v;
  }
  return kMaxMeasure;
}

// Linear between the two nearest order statistics, as most statistics
// packages do by default (R's type 7); p = 0.5 is the usual median.
double GroupStats::Quantile(int measure, double p) const {
  double at = p * static_cast<double>(n_ - 1);
  long below = static_cast<long>(std::floor(at));
  int lo = KthValue(measure, below);
  int hi = below + 1 < n_ ? KthValue(measure, below + 1) : lo;
  return lo + (at - static_cast<double>(below)) * (hi - lo);
}

MeasureSummary GroupStats::Summary(int measure) const {
  int64_t sum = 0;
  for (int v = 0; v <= kMaxMeasure; v++) sum += int64_t{v} * counts_[measure][v];
  MeasureSummary s{};
  double n = static_cast<double>(n_);
  s.mean = static_cast<double>(sum) / n;
  // From the deviations, not from the sum of squares, which loses digits.
  double deviations = 0;
  for (int v = 0; v <= kMaxMeasure; v++) deviations += counts_[measure][v] * (v - s.mean) * (v - s.mean);
  if (n_ > 1) s.sd = std::sqrt(deviations / (n - 1));
  s.median = Quantile(measure, 0.5);
  s.q1 = Quantile(measure, 0.25);
  s.q3 = Quantile(measure, 0.75);
  s.min = KthValue(measure, 0);
  s.max = KthValue(measure, n_ - 1);
  return s;
}
