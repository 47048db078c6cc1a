#include "export/report/charts.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "export/report/numbers.h"
#include "export/measures/table.h"

namespace report {
namespace {

constexpr int kAxisTicks[] = {0, 25, 50, 75, 100};

// A bar track on the 0-100 axis: the frame and the quarter lines.
constexpr char kTrack[] =
    R"(<rect class="track" width="100" height="10"/><path class="quarter-lines" d="M25 0V10M50 0V10M75 0V10"/>)";

}  // namespace

void ChartAxis(std::string& o) {
  o += R"(<div class="axis" aria-hidden="true">)";
  for (int t : kAxisTicks) {
    o += R"(<span style="left:)";
    AddInt(o, t);
    o += "%\">";
    AddInt(o, t);
    o += "</span>";
  }
  o += "</div>";
}

void NameCell(std::string& o, int m) {
  // The indices stand apart from the scales.
  o += m == kScaleCount ? R"(<div class="measure-name first-index"><b>)" : R"(<div class="measure-name"><b>)";
  o += MeasureLabel(m);
  o += "</b> ";
  o += MeasureName(m);
  if (m >= kScaleCount) {
    o += "<small>";
    o += kIndices[m - kScaleCount].formula;
    o += "</small>";
  }
  o += "</div>";
}

void BarSvg(std::string& o, int m, double value, double height) {
  o += R"(<svg viewBox="0 0 100 10" preserveAspectRatio="none" aria-hidden="true">)";
  o += kTrack;
  o += m < kScaleCount ? R"(<rect class="bar-scale" height=")" : R"(<rect class="bar-index" height=")";
  AddX(o, height);
  o += R"(" width=")";
  AddX(o, value);
  o += "\"/>";
}

void Whisker(std::string& o, double mean, double sd) {
  // Its ends marked, so that it reads as a range and not as a cut through the bar.
  char whisker[128];
  double lo = std::max(0.0, mean - sd), hi = std::min(100.0, mean + sd);
  std::snprintf(whisker, sizeof whisker, R"(<path class="whisker" d="M%g 8.6H%gM%g 7.3V10M%g 7.3V10"/>)", lo, hi,
                lo, hi);
  o += whisker;
}

// A bin's bar is as high as its count against the highest bin of the row;
// the counts are written under the chart, so that 10 and 300 subjects do
// not look alike.
void DistributionSvg(std::string& o, const GroupStats& g, int m, const MeasureSummary& s, long (&bins)[kBins]) {
  for (long& b : bins) b = 0;
  for (int v = 0; v <= kMaxMeasure; v++) bins[std::min(v / 10, kBins - 1)] += g.CountAt(m, v);
  long highest = *std::max_element(std::begin(bins), std::end(bins));
  o += R"(<svg viewBox="0 0 100 24" preserveAspectRatio="none" aria-hidden="true">)"
       R"(<rect class="track" width="100" height="24"/><path class="quarter-lines" d="M25 0V24M50 0V24M75 0V24"/>)";
  for (int b = 0; b < kBins; b++) {
    if (bins[b] == 0) continue;
    double h = 14.0 * static_cast<double>(bins[b]) / static_cast<double>(highest);
    char bar[128];
    std::snprintf(bar, sizeof bar, R"(<rect class="bar-bin" x="%d.6" y="%g" width="8.8" height="%g"/>)", b * 10,
                  15 - h, h);
    o += bar;
  }
  // The box: quartiles and median; the whiskers reach the minimum and maximum.
  char box[192];
  std::snprintf(box, sizeof box, R"(<path class="box-plot" d="M%g 20H%gM%g 20H%gM%g 17H%gV23H%gZM%g 16V24"/>)",
                static_cast<double>(s.min), s.q1, s.q3, static_cast<double>(s.max), s.q1, s.q3, s.q1,
                s.median);
  o += box;
  o += "</svg>";
}

void BinCounts(std::string& o, const long (&bins)[kBins]) {
  o += "<div class=\"bin-counts\">";
  for (int b = 0; b < kBins; b++) {
    if (bins[b] == 0) continue;
    o += R"(<span data-bin=")";
    AddInt(o, b);
    o += R"(" style="left:)";
    AddInt(o, b * 10 + 5);
    o += "%\">";
    AddInt(o, bins[b]);
    o += "</span>";
  }
  o += "</div>";
}

}  // namespace report
