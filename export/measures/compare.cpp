#include "export/measures/compare.h"

#include <boost/math/distributions/students_t.hpp>
#include <cmath>

Comparison Compare(const GroupStats& a, const GroupStats& b, int measure) {
  Comparison c{};
  const GroupStats* g[2] = {&a, &b};
  for (int k = 0; k < 2; k++) {
    c.n[k] = g[k]->size();
    if (c.n[k] == 0) return c;
    MeasureSummary s = g[k]->Summary(measure);
    c.mean[k] = s.mean;
    c.sd[k] = s.sd;
  }
  c.difference = c.mean[0] - c.mean[1];
  if (c.n[0] < 2 || c.n[1] < 2 || (c.sd[0] == 0 && c.sd[1] == 0)) return c;
  double n0 = static_cast<double>(c.n[0]), n1 = static_cast<double>(c.n[1]);
  double v0 = c.sd[0] * c.sd[0] / n0, v1 = c.sd[1] * c.sd[1] / n1;
  c.t = c.difference / std::sqrt(v0 + v1);
  c.df = (v0 + v1) * (v0 + v1) / (v0 * v0 / (n0 - 1) + v1 * v1 / (n1 - 1));
  boost::math::students_t dist(c.df);
  c.p = 2 * boost::math::cdf(boost::math::complement(dist, std::fabs(c.t)));
  double pooled = std::sqrt(((n0 - 1) * c.sd[0] * c.sd[0] + (n1 - 1) * c.sd[1] * c.sd[1]) / (n0 + n1 - 2));
  c.d = c.difference / pooled;
  c.tested = true;
  return c;
}

const char* EffectSize(double d) {
  double x = std::fabs(d);
  return x < 0.2 ? "пренебрежимо малая" : x < 0.5 ? "малая" : x < 0.8 ? "средняя" : "большая";
}

std::vector<std::pair<const NamedGroup*, const NamedGroup*>> ComparedPairs(const std::vector<NamedGroup>& groups) {
  std::vector<std::pair<const NamedGroup*, const NamedGroup*>> pairs;
  for (size_t a = 0; a < groups.size(); a++)
    for (size_t b = a + 1; b < groups.size(); b++)
      if (groups[a].stats->size() >= 2 && groups[b].stats->size() >= 2) pairs.emplace_back(&groups[a], &groups[b]);
  return pairs;
}
