// Two groups side by side: per scale and index each group's N, mean and
// deviation, the difference, Welch's t with its degrees of freedom and p,
// Cohen's d, and a line in words.
#include "export/measures/compare.h"

#include <cstdio>

#include "export/measures/table.h"
#include "export/report/html.h"
#include "export/report/sections.h"

using report::AddDecimal;
using report::AddCount;
using report::AddInt;

namespace {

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
  report::MeasureRowStart(o, m);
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

// retested: how many people were tested again, whose protocols count each
// on its own.
void ComparisonSection(std::string& o, const char* kind, const std::string (&names)[2], const GroupStats& a,
                       const GroupStats& b, long retested) {
  Comparison c[kMeasures];
  for (int m = 0; m < kMeasures; m++) c[m] = Compare(a, b, m);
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
  o += "<th rowspan=\"2\">Разность средних</th><th rowspan=\"2\">t Уэлча</th><th rowspan=\"2\">Степени свободы</th>"
       "<th rowspan=\"2\">p</th><th rowspan=\"2\">d Коэна</th></tr><tr>";
  for (int k = 0; k < 2; k++) o += "<th>N</th><th>Среднее</th><th>Ст. откл.</th>";
  o += "</tr></thead><tbody>\n";
  for (int m = 0; m < kMeasures; m++) ComparisonRow(o, m, c[m]);
  o += "</tbody></table></div>\n<p class=\"note\">Шкалы — в процентах, индексы — как в протоколе. Различие "
       "проверено t-критерием Уэлча (без допущения о равенстве дисперсий), p — двусторонний; значимые (p &lt; 0,05) "
       "выделены. d — величина эффекта Коэна: разность средних, делённая на объединённое стандартное отклонение "
       "обеих групп, √(((n₁ − 1)·s₁² + (n₂ − 1)·s₂²) / (n₁ + n₂ − 2)); "
       "около 0,2 — малая, 0,5 — средняя, 0,8 и больше — большая. «—»: в группе меньше двух испытуемых или "
       "все значения одинаковы.";
  if (retested > 0) {
    o += " Каждый протокол — отдельное наблюдение, и протоколы тестированных повторно (";
    AddCount(o, retested, "человек", "человека", "человек");
    o += ") тоже: критерий сравнивает независимые группы и не подходит для сравнения одних и тех же людей до и "
         "после.";
  }
  o += "</p>\n</section>\n";
}

}  // namespace

// Pairs of groups of two subjects or more each, as asked for.
void HtmlReport::Comparisons(std::string& o, const std::function<void()>& flush) const {
  std::vector<NamedGroup> groups;
  const char* kind = "";
  switch (settings_.compare) {
    case CompareBy::kSex:
      kind = "sex";
      groups = {{"женщины", &sexes_[0].percent}, {"мужчины", &sexes_[1].percent}};
      break;
    case CompareBy::kFile:
      kind = "file";
      for (size_t f = 0; f < files_.size(); f++) {
        groups.push_back({"", &byFile_[f].percent});
        report::FileName(groups.back().name, files_[f]);
      }
      break;
    case CompareBy::kAge:
      kind = "age";
      for (int b = 0; b < settings_.bands.count(); b++) groups.push_back({settings_.bands.Name(b), &bands_[b].percent});
      break;
  }
  for (auto [a, b] : ComparedPairs(groups)) {
    const std::string names[2] = {a->name, b->name};
    ComparisonSection(o, kind, names, *a->stats, *b->stats, static_cast<long>(retests_.people().size()));
    flush();
  }
}
