// Statistics of a group of protocols: the eight scale percentages and the
// two indices, each a whole number 0-100. The group is held as a count of
// subjects per value, which gives the exact mean, deviation, quantiles and
// every subject's point while taking the same memory for ten protocols as
// for a million.
#pragma once

#include <cstdint>

#include "scoring/scalekey.h"

// Measures in report order: the scales in scale order, then IA and IV.
constexpr int kMeasureIA = kScaleCount;
constexpr int kMeasureIV = kScaleCount + 1;
constexpr int kMeasures = kScaleCount + 2;
constexpr int kMaxMeasure = 100;  // percentages and indices lie in 0-100

struct MeasureSummary {
  double mean;
  double sd;  // sample standard deviation (n - 1); 0 for fewer than two
  double median, q1, q3;
  int min, max;
};

class GroupStats {
 public:
  // values: the measures of one protocol, in the order above, each 0-100.
  void Add(const int16_t (&values)[kMeasures]);
  void Merge(const GroupStats& other);

  long size() const { return n_; }
  // How many subjects have the value on the measure.
  long CountAt(int measure, int value) const { return counts_[measure][value]; }
  // Needs at least one subject.
  MeasureSummary Summary(int measure) const;

 private:
  int KthValue(int measure, long k) const;  // k-th smallest, from 0
  double Quantile(int measure, double p) const;

  long n_ = 0;
  uint32_t counts_[kMeasures][kMaxMeasure + 1] = {};
};
