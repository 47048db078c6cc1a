// The report's charts, inline SVG on a 0-100 axis: profile bars, the
// group's histogram with its box plot, and the rows' names and axis.
#pragma once

#include <string>

#include "export/measures/groupstats.h"

namespace report {

// Of the distributions: 0-9, 10-19, ..., 90-100.
constexpr int kBins = 10;

// The 0-25-50-75-100 ticks over a chart's bar column.
void ChartAxis(std::string& o);

// A chart row's first cell: the measure's label and name, and an index's
// formula.
void NameCell(std::string& o, int m);

// Opens a bar's svg (the caller closes it, after drawing beneath): the
// track and the measure's value, height of the track's 10 high.
void BarSvg(std::string& o, int m, double value, double height = 10);

// The whisker beneath a bar, mean ± sd, with its ends marked.
void Whisker(std::string& o, double mean, double sd);

// The histogram above, the box beneath, as one svg; bins gets the counts.
void DistributionSvg(std::string& o, const GroupStats& g, int m, const MeasureSummary& s, long (&bins)[kBins]);

// The counts under the histogram's bars, each under its bar.
void BinCounts(std::string& o, const long (&bins)[kBins]);

}  // namespace report
