// The groups' pages: each group's statistics as a table, its mean profile
// and its distributions.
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
       "<th colspan=\"5\">в процентах; IA, IV — индексы</th><th colspan=\"5\">в баллах</th></tr><tr>";
  for (int half = 0; half < 2; half++)
    for (const char* head : {"Среднее", "Ст. откл.", "Медиана", "Мин.", "Макс."}) Cell(o, "th", head);
  o += "</tr></thead><tbody>\n";
  for (int m = 0; m < kMeasures; m++) {
    o += R"(<tr data-m=")";
    o += MeasureLabel(m);
    o += "\"><th><b>";
    o += MeasureLabel(m);
    o += "</b><span class=\"full-name\"> ";  // left out on a phone, where the charts below name them
    o += MeasureName(m);
    o += "</span></th>";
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

void Distributions(std::string& o, const GroupStats& g, const MeasureSummary (&s)[kMeasures]) {
  o += "<h3>Распределение, %</h3>\n<p class=\"note\">Столбик — число испытуемых в интервале "
       "0–9, 10–19, …, 90–100 (число — под ним), высота — относительно самого высокого столбика строки; "
       "прямоугольник — от первого до третьего квартиля, черта в нём — медиана, усы — от минимума до "
       "максимума. Квартили и медиана — с линейной интерполяцией между соседними значениями ряда "
       "(включающий метод: R type 7, КВАРТИЛЬ.ВКЛ в Excel).</p>\n<div class=\"chart\">\n";
  ChartAxis(o);
  o += '\n';
  for (int m = 0; m < kMeasures; m++) {
    long bins[kBins];
    o += "<div class=\"chart-row\" data-m=\"";
    o += MeasureLabel(m);
    o += "\">";
    NameCell(o, m);
    o += "<div class=\"distribution\">";
    DistributionSvg(o, g, m, s[m], bins);
    o += "</div><div class=\"value\">медиана ";
    AddDecimal(o, s[m].median);
    o += "</div>";
    BinCounts(o, bins);
    o += "</div>\n";
  }
  o += "</div>\n";
}

}  // namespace

void GroupSection(std::string& o, const std::string& kind, const std::string& heading, std::string_view data,
                  const GroupStats& g, const GroupStats& raw, const std::string& note) {
  MeasureSummary s[kMeasures], r[kScaleCount];
  for (int m = 0; m < kMeasures; m++) s[m] = g.Summary(m);
  for (int k = 0; k < kScaleCount; k++) r[k] = raw.Summary(k);

  o += R"(<section class="group" data-group=")";
  AppendHtml(o, data);
  o += R"(" data-kind=")";
  o += kind;
  o += R"(" data-n=")";
  AddInt(o, g.size());
  o += "\">\n<h2>Группа: ";
  o += heading;
  o += "</h2>\n<p>Испытуемых (N): <b>";
  AddInt(o, g.size());
  o += "</b></p>\n";
  o += note;
  StatsTable(o, s, r);
  MeanProfile(o, s);
  Distributions(o, g, s);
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
  const char* sexNames[] = {"Женский пол", "Мужской пол"};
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
  GroupSection(o, "all", "все протоколы", "", all_.percent, all_.raw, note);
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
        GroupSection(o, "file", heading, files_[f], byFile_[f].percent, byFile_[f].raw, "");
        flush();
      }
  auto group = [&](const char* kind, const std::string& heading, const Tally& t) {
    if (t.percent.size() <= 1 || t.percent.size() >= n) return;
    GroupSection(o, kind, heading, "", t.percent, t.raw, "");
    flush();
  };
  for (int s : {1, 0}) group("sex", sexNames[s], sexes_[s]);
  for (int b = 0; b < settings_.bands.count(); b++) group("age", bandNames[b], bands_[b]);
  group("age", "возраст не указан", noAge_);
}
