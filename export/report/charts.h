// The report's charts, inline SVG on a 0-100 axis: profile bars, the
// group's histogram with its box plot, and the rows' names and axis.
#pragma once

#include <string>

#include "export/measures/groupstats.h"
#include "export/measures/norms.h"
#include "export/report/tally.h"

namespace report {

// The 0-25-50-75-100 ticks over a chart's bar column.
void ChartAxis(std::string& o);

// A chart row's first cell: the measure's label and name, and an index's
// formula.
void NameCell(std::string& o, int m);

// Opens a bar's svg (the caller closes it, after drawing beneath): the
// track and the measure's value, height of the track's 10 high.
void BarSvg(std::string& o, int m, double value, double height = 10);

// The norm's band, mean ± SD, beneath a bar of BarSvg's drawn 6.5 high, on
// the percentage axis (a raw-score norm scaled by the scale's size).
void NormBand(std::string& o, int m, const NormRow& norm);

// The whisker beneath a bar, mean ± sd, with its ends marked.
void Whisker(std::string& o, double mean, double sd);

// A group's distribution on a measure: for a scale one bar per raw score
// (0 to its number of statements), so that a short scale shows no empty
// bins between the values it can take; for an index one per tenth (0-9,
// 10-19, ..., 90-100).
constexpr int kMaxBars = 14;
struct Histogram {
  int bars = 0;
  int value[kMaxBars];   // the raw score, or the tenth
  double at[kMaxBars];   // the bar's middle on the percentage axis
  long count[kMaxBars];
  double width;          // of each bar, on that axis
};
Histogram HistogramOf(const Tally& t, int m);

// The distribution's charts are drawn inside a margin of kInset on either
// side, so that the bars at 0 and at 100 stand whole; their axis too.
constexpr double kInset = 4;
void InsetAxis(std::string& o);

// The bars, each as high as its count against the highest.
void HistogramSvg(std::string& o, const Histogram& h);
// The counts, each under its bar.
void HistogramCounts(std::string& o, const Histogram& h);
// The box on a line of its own: quartiles and median; the whiskers reach
// the minimum and maximum.
void BoxPlotSvg(std::string& o, const MeasureSummary& s);

}  // namespace report
