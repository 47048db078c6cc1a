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

void NormBand(std::string& o, int m, const NormRow& norm) {
  double scale = norm.unit == NormUnit::kRaw && m < kScaleCount ? 100.0 / ScaleSizes[m] : 1.0;
  double from = std::clamp((norm.mean - norm.sd) * scale, 0.0, 100.0);
  double to = std::clamp((norm.mean + norm.sd) * scale, 0.0, 100.0);
  o += R"(<rect class="bar-norm" y="7.5" height="2.5" x=")";
  AddX(o, from);
  o += R"(" width=")";
  AddX(o, to - from);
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

namespace {

// A percentage's place on an inset chart.
double Inset(double x) { return kInset + x * (100 - 2 * kInset) / 100; }

}  // namespace

Histogram HistogramOf(const Tally& t, int m) {
  Histogram h;
  if (m < kScaleCount) {
    int items = ScaleSizes[m];
    h.bars = items + 1;
    h.width = std::min(9.0, 0.7 * 100.0 / items);
    for (int v = 0; v <= items; v++) {
      h.value[v] = v;
      h.at[v] = 100.0 * v / items;
      h.count[v] = t.raw.CountAt(m, v);
    }
    return h;
  }
  h.bars = 10;
  h.width = 8.8;
  for (int b = 0; b < 10; b++) {
    h.value[b] = b;
    h.at[b] = b * 10 + 5;
    h.count[b] = 0;
  }
  for (int v = 0; v <= kMaxMeasure; v++) h.count[std::min(v / 10, 9)] += t.percent.CountAt(m, v);
  return h;
}

void InsetAxis(std::string& o) {
  o += R"(<div class="axis" aria-hidden="true">)";
  for (int t : kAxisTicks) {
    o += R"(<span style="left:)";
    AddX(o, Inset(t));
    o += "%\">";
    AddInt(o, t);
    o += "</span>";
  }
  o += "</div>";
}

void HistogramSvg(std::string& o, const Histogram& h) {
  long highest = *std::max_element(h.count, h.count + h.bars);
  o += R"(<svg viewBox="0 0 100 20" preserveAspectRatio="none" aria-hidden="true">)"
       R"(<rect class="track" width="100" height="20"/><path class="quarter-lines" d=")";
  for (int q : {25, 50, 75}) {
    o += 'M';
    AddX(o, Inset(q));
    o += " 0V20";
  }
  o += "\"/>";
  for (int b = 0; b < h.bars; b++) {
    if (h.count[b] == 0) continue;
    double height = 19.0 * static_cast<double>(h.count[b]) / static_cast<double>(std::max(highest, 1L));
    char bar[160];
    std::snprintf(bar, sizeof bar, R"(<rect class="bar-bin" x="%g" y="%g" width="%g" height="%g"/>)",
                  Inset(h.at[b]) - h.width * 0.46, 20 - height, h.width * 0.92, height);
    o += bar;
  }
  o += "</svg>";
}

void HistogramCounts(std::string& o, const Histogram& h) {
  o += "<div class=\"bin-counts\">";
  for (int b = 0; b < h.bars; b++) {
    if (h.count[b] == 0) continue;
    o += R"(<span data-bin=")";
    AddInt(o, h.value[b]);
    o += R"(" style="left:)";
    AddX(o, Inset(h.at[b]));
    o += "%\">";
    AddInt(o, h.count[b]);
    o += "</span>";
  }
  o += "</div>";
}

void BoxPlotSvg(std::string& o, const MeasureSummary& s) {
  char box[256];
  std::snprintf(box, sizeof box,
                R"(<svg viewBox="0 0 100 10" preserveAspectRatio="none" aria-hidden="true">)"
                R"(<path class="box-plot" d="M%g 5H%gM%g 5H%gM%g 1H%gV9H%gZM%g 0V10"/></svg>)",
                Inset(s.min), Inset(s.q1), Inset(s.q3), Inset(s.max), Inset(s.q1), Inset(s.q3), Inset(s.q1),
                Inset(s.median));
  o += box;
}

}  // namespace report
