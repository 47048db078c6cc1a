// Two groups side by side: per scale and index each group's N, mean and
// deviation, the difference, Welch's t with its degrees of freedom and p,
// Cohen's d, and a line in words.
#include "export/measures/compare.h"

#include <cstdio>

#include "export/measures/table.h"
#include "export/report/html.h"
#include "export/report/sections.h"

using report::AddDecimal;
using report::AddInt;

namespace {

constexpr double kSignificance = 0.05;

void AddFixed(std::string& o, double v, int decimals) {
  char s[48];
  std::snprintf(s, sizeof s, "%.*f", decimals, v);
  for (char* c = s; *c; c++)
    if (*c == '.') *c = ',';
  o += s;
}

void AddP(std::string& o, double p) {
  if (p < 0.001)
    o += "&lt;&nbsp;0,001";
  else
    AddFixed(o, p, 3);
}

// A cell with the shown value and the exact one for programs.
void Figure(std::string& o, const char* attribute, double v, int decimals) {
  char exact[48];
  std::snprintf(exact, sizeof exact, "%.6f", v);
  o += "<td ";
  o += attribute;
  o += "=\"";
  o += exact;
  o += "\">";
  AddFixed(o, v, decimals);
  o += "</td>";
}

void ComparisonRow(std::string& o, int m, const Comparison& c) {
  o += "<tr data-m=\"";
  o += MeasureLabel(m);
  o += "\"><th><b>";
  o += MeasureLabel(m);
  o += "</b><span class=\"full-name\"> ";
  o += MeasureName(m);
  o += "</span></th>";
  for (int k = 0; k < 2; k++) {
    o += "<td>";
    AddInt(o, c.n[k]);
    o += "</td>";
    Figure(o, "data-mean", c.mean[k], 1);
    Figure(o, "data-sd", c.sd[k], 1);
  }
  Figure(o, "data-difference", c.difference, 1);
  if (!c.tested) {
    o += "<td colspan=\"4\" class=\"note\">—</td></tr>\n";
    return;
  }
  Figure(o, "data-t", c.t, 2);
  Figure(o, "data-df", c.df, 1);
  char exact[48];
  std::snprintf(exact, sizeof exact, "%.6f", c.p);
  o += std::string("<td data-p=\"") + exact + "\"" + (c.p < kSignificance ? " class=\"significant\">" : ">");
  AddP(o, c.p);
  o += "</td>";
  Figure(o, "data-d", c.d, 2);
  o += "</tr>\n";
}

// What the figures say, in a sentence or two.
void InWords(std::string& o, const std::string (&names)[2], const Comparison (&c)[kMeasures]) {
  std::string found;
  for (int m = 0; m < kMeasures; m++) {
    if (!c[m].tested || c[m].p >= kSignificance) continue;
    found += found.empty() ? "" : "; ";
    found += MeasureName(m);
    found += " — выше у группы «" + names[c[m].difference > 0 ? 0 : 1] + "» (величина эффекта ";
    found += EffectSize(c[m].d);
    found += ")";
  }
  o += "<p class=\"in-words\">";
  if (found.empty()) {
    o += "Ни по одной шкале различие не выходит за пределы случайного (везде p ≥ 0,05).";
  } else {
    o += "Статистически значимо (p &lt; 0,05) различаются: ";
    o += found;
    o += ". По остальным шкалам различие не выходит за пределы случайного.";
  }
  o += "</p>\n";
}

void ComparisonSection(std::string& o, const char* kind, const std::string (&names)[2], const report::Tally& a,
                       const report::Tally& b) {
  Comparison c[kMeasures];
  for (int m = 0; m < kMeasures; m++) c[m] = Compare(a.percent, b.percent, m);
  o += "<section class=\"comparison\" data-kind=\"";
  o += kind;
  o += "\">\n<h2>Сравнение групп: ";
  o += names[0];
  o += " и ";
  o += names[1];
  o += "</h2>\n";
  InWords(o, names, c);
  o += "<div class=\"wide\"><table class=\"comparison-table\"><thead><tr><th rowspan=\"2\">Шкала, индекс</th>";
  for (const std::string& name : names) o += "<th colspan=\"3\">" + name + "</th>";
  o += "<th rowspan=\"2\">Разность средних</th><th rowspan=\"2\">t</th><th rowspan=\"2\">Степени свободы</th>"
       "<th rowspan=\"2\">p</th><th rowspan=\"2\">d</th></tr><tr>";
  for (int k = 0; k < 2; k++) o += "<th>N</th><th>Среднее</th><th>Ст. откл.</th>";
  o += "</tr></thead><tbody>\n";
  for (int m = 0; m < kMeasures; m++) ComparisonRow(o, m, c[m]);
  o += "</tbody></table></div>\n<p class=\"note\">Шкалы — в процентах, индексы — как в протоколе. Различие "
       "проверено t-критерием Уэлча (без допущения о равенстве дисперсий), p — двусторонний; значимые (p &lt; 0,05) "
       "выделены. d — величина эффекта Коэна (разность средних, делённая на объединённое стандартное отклонение): "
       "около 0,2 — малая, 0,5 — средняя, 0,8 и больше — большая. «—»: в группе меньше двух испытуемых или "
       "все значения одинаковы.</p>\n</section>\n";
}

}  // namespace

// Pairs of groups of two subjects or more each, as asked for.
void HtmlReport::Comparisons(std::string& o, const std::function<void()>& flush) const {
  auto pair = [&](const char* kind, const std::string& a, const Tally& ta, const std::string& b, const Tally& tb) {
    if (ta.percent.size() < 2 || tb.percent.size() < 2) return;
    const std::string names[2] = {a, b};
    ComparisonSection(o, kind, names, ta, tb);
    flush();
  };
  switch (settings_.compare) {
    case CompareBy::kSex:
      pair("sex", "женщины", sexes_[0], "мужчины", sexes_[1]);
      break;
    case CompareBy::kFile:
      for (size_t f = 0; f < files_.size(); f++)
        for (size_t g = f + 1; g < files_.size(); g++) {
          std::string a, b;
          report::FileName(a, files_[f]);
          report::FileName(b, files_[g]);
          pair("file", a, byFile_[f], b, byFile_[g]);
        }
      break;
    case CompareBy::kAge:
      for (int f = 0; f < settings_.bands.count(); f++)
        for (int g = f + 1; g < settings_.bands.count(); g++)
          pair("age", settings_.bands.Name(f), bands_[f], settings_.bands.Name(g), bands_[g]);
      break;
  }
}
