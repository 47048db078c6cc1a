// The groups' pages: each group's statistics as a table, its mean profile
// and its distributions.
#include <cmath>

#include "export/report/html.h"
#include "export/report/charts.h"
#include "export/report/sections.h"
#include "export/measures/table.h"

namespace report {
namespace {

// Mean, deviation, median, minimum and maximum as cells, each value also in
// the attribute for programs that read the report.
void SummaryCells(std::string& o, const MeasureSummary& s, const char* attribute) {
  auto cell = [&](auto add, auto value, auto shown) {
    o += "<td ";
    o += attribute;
    o += "=\"";
    add(o, value);
    o += "\">";
    shown(o, value);
    o += "</td>";
  };
  for (double v : {s.mean, s.sd, s.median}) cell(AddData, v, AddDecimal);
  for (int v : {s.min, s.max}) cell(AddInt, v, AddInt);
}

void StatsTable(std::string& o, const MeasureSummary (&s)[kMeasures], const MeasureSummary (&r)[kScaleCount]) {
  o += "<div class=\"wide\"><table class=\"summary-table\"><thead><tr><th rowspan=\"2\">Шкала, индекс</th>"
       "<th colspan=\"5\">в процентах от максимума; IA, IV — индексы</th><th colspan=\"5\">в сырых баллах</th></tr><tr>";
  for (int half = 0; half < 2; half++)
    for (const char* head : {"Среднее", "Ст. откл.", "Медиана", "Мин.", "Макс."}) Cell(o, "th", head);
  o += "</tr></thead><tbody>\n";
  for (int m = 0; m < kMeasures; m++) {
    MeasureRowStart(o, m);  // the name left out on a phone, where the charts below name the measures
    SummaryCells(o, s[m], "data-v");
    if (m >= kScaleCount)
      o += R"(<td colspan="5" class="note">—</td>)";
    else
      SummaryCells(o, r[m], "data-r");
    o += "</tr>\n";
  }
  o += "</tbody></table></div>\n";
}

void MeanProfile(std::string& o, const MeasureSummary (&s)[kMeasures]) {
  o += "<h3>Средний профиль, %: под столбиком — среднее ± стандартное отклонение</h3>\n<div class=\"chart\">\n";
  ChartAxis(o);
  o += '\n';
  for (int m = 0; m < kMeasures; m++) {
    o += "<div class=\"chart-row\">";
    NameCell(o, m);
    o += "<div>";
    BarSvg(o, m, s[m].mean, 6.5);
    Whisker(o, s[m].mean, s[m].sd);
    o += "</svg></div><div class=\"value\"><b>";
    AddDecimal(o, s[m].mean);
    o += "</b> ± ";
    AddDecimal(o, s[m].sd);
    o += "</div></div>\n";
  }
  o += "</div>\n";
}

void Distribution(std::string& o, const Tally& t, int m, const MeasureSummary& s) {
  Histogram h = HistogramOf(t, m);
  o += "<div class=\"chart-row\" data-m=\"";
  o += MeasureLabel(m);
  o += "\">";
  NameCell(o, m);
  o += "<div class=\"histogram\">";
  HistogramSvg(o, h);
  o += "</div><div class=\"value\">медиана ";
  AddDecimal(o, s.median);
  o += "</div>";
  HistogramCounts(o, h);
  o += "<div class=\"box-line\">";
  BoxPlotSvg(o, s);
  o += "</div><div class=\"value box-value\">";
  AddDecimal(o, s.q1);
  o += "–";
  AddDecimal(o, s.q3);
  o += "</div></div>\n";
}

// On a printed page of their own.
void Distributions(std::string& o, const Tally& t, const MeasureSummary (&s)[kMeasures]) {
  o += "<div class=\"distributions\"><h3>Распределение, %</h3>\n<p class=\"note\">Столбик — число "
       "испытуемых (оно — под столбиком) с каждым возможным баллом шкалы, для индексов — в интервале 0–9, 10–19, …, "
       "90–100; высота — относительно самого высокого столбика строки. Под ним — от первого до третьего квартиля "
       "(прямоугольник, справа — их значения), черта в нём — медиана, усы — от минимума до максимума. Квартили и "
       "медиана — с линейной интерполяцией между соседними значениями ряда, как КВАРТИЛЬ.ВКЛ в Excel.</p>\n"
       "<div class=\"chart\">\n";
  InsetAxis(o);
  o += '\n';
  for (int m = 0; m < kMeasures; m++) Distribution(o, t, m, s[m]);
  o += "</div></div>\n";
}

// How many of the group stand at each level, per measure, of those a norm
// covers; and how many no norm covers.
void LevelTable(std::string& o, const Tally& t, const LevelCuts& cuts) {
  o += "<h3>Уровни по нормам: число испытуемых (доля, %)</h3>\n<div class=\"wide\"><table class=\"level-table\">"
       "<thead><tr><th>Шкала, индекс</th>";
  for (int l = 0; l < kNormLevels; l++) Cell(o, "th", NormLevelName(static_cast<NormLevel>(l)));
  o += "<th>нет норм</th></tr></thead><tbody>\n";
  for (int m = 0; m < kMeasures; m++) {
    MeasureRowStart(o, m);
    for (int l = 0; l < kNormLevels; l++) {
      long n = t.levels[m][l];
      o += "<td data-count=\"";
      AddInt(o, n);
      o += "\">";
      AddInt(o, n);
      if (t.normed[m] > 0) {
        o += " (";
        AddInt(o, std::lround(100.0 * static_cast<double>(n) / static_cast<double>(t.normed[m])));
        o += ")";
      }
      o += "</td>";
    }
    o += "<td data-count=\"";
    AddInt(o, t.percent.size() - t.normed[m]);
    o += "\">";
    AddInt(o, t.percent.size() - t.normed[m]);
    o += "</td></tr>\n";
  }
  o += "</tbody></table></div>\n<p class=\"note\">Уровни по Т-баллам: ";
  LevelRanges(o, cuts);
  o += "; доля — от тех, для кого есть нормы.</p>\n";
}

}  // namespace

void MeasureRowStart(std::string& o, int m) {
  o += R"(<tr data-m=")";
  o += MeasureLabel(m);
  o += "\"><th><b>";
  o += MeasureLabel(m);
  o += "</b><span class=\"full-name\"> ";
  o += MeasureName(m);
  o += "</span></th>";
}

void LevelRanges(std::string& o, const LevelCuts& cuts) {
  o += "низкий — ниже ";
  AddInt(o, cuts.average);
  o += ", средний — ";
  AddInt(o, cuts.average);
  o += "–";
  AddInt(o, cuts.raised - 1);
  o += ", повышенный — ";
  AddInt(o, cuts.raised);
  o += "–";
  AddInt(o, cuts.high - 1);
  o += ", высокий — ";
  AddInt(o, cuts.high);
  o += " и выше";
}

void GroupSection(std::string& o, const GroupName& name, const Tally& t, const ReportSettings& settings) {
  const GroupStats& g = t.percent;
  MeasureSummary s[kMeasures], r[kScaleCount];
  for (int m = 0; m < kMeasures; m++) s[m] = g.Summary(m);
  for (int k = 0; k < kScaleCount; k++) r[k] = t.raw.Summary(k);

  o += R"(<section class="group" data-group=")";
  AppendHtml(o, name.data);
  o += R"(" data-kind=")";
  o += name.kind;
  o += R"(" data-n=")";
  AddInt(o, g.size());
  o += "\">\n<h2>Группа: ";
  o += name.heading;
  o += "</h2>\n<p>Испытуемых (N): <b>";
  AddInt(o, g.size());
  o += "</b></p>\n";
  o += name.note;
  StatsTable(o, s, r);
  if (settings.norms) LevelTable(o, t, settings.levels);
  MeanProfile(o, s);
  Distributions(o, t, s);
  o += "</section>\n";
}

}  // namespace report

using report::FileName;
using report::GroupSection;

// The groups: all subjects, then each file, sex and age band of two or
// more. A sex or band that holds every subject is said under the first
// group instead of being repeated.
void HtmlReport::Groups(std::string& o, const std::function<void()>& flush) const {
  const long n = static_cast<long>(records_.size());
  const char* sexNames[] = {"женщины", "мужчины"};
  std::vector<std::string> bandNames;
  for (int b = 0; b < settings_.bands.count(); b++) bandNames.push_back(settings_.bands.Name(b));
  std::string alike;
  auto same = [&](const Tally& t, const std::string& what) {
    if (t.percent.size() != n) return;
    alike += alike.empty() ? "" : "; ";
    alike += what;
  };
  for (int s = 0; s < 2; s++) same(sexes_[s], sexNames[s]);
  for (int b = 0; b < settings_.bands.count(); b++) same(bands_[b], bandNames[b]);
  same(noAge_, "возраст не указан");
  std::string note;
  if (!alike.empty()) note = "<p class=\"note\">Все испытуемые: " + alike + ".</p>\n";
  GroupSection(o, {"all", "все протоколы", "", note}, all_, settings_);
  flush();
  int contributing = 0;
  for (const Tally& f : byFile_) contributing += f.percent.size() > 0;
  // Each file is a group of its own (usually a class or a study) when
  // several files brought protocols.
  if (contributing > 1)
    for (size_t f = 0; f < files_.size(); f++)
      if (byFile_[f].percent.size() > 1) {
        std::string heading = "файл ";
        FileName(heading, files_[f]);
        GroupSection(o, {"file", heading, files_[f], ""}, byFile_[f], settings_);
        flush();
      }
  auto group = [&](const char* kind, const std::string& heading, const Tally& t) {
    if (t.percent.size() <= 1 || t.percent.size() >= n) return;
    GroupSection(o, {kind, heading, "", ""}, t, settings_);
    flush();
  };
  for (int s : {1, 0}) group("sex", sexNames[s], sexes_[s]);
  for (int b = 0; b < settings_.bands.count(); b++) group("age", bandNames[b], bands_[b]);
  group("age", "возраст не указан", noAge_);
}
