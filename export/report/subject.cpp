// A subject's page: who, the profile against the group and the norms, and
// the answers.
#include <algorithm>
#include <cmath>

#include "data/subject.h"
#include "export/measures/cohort.h"
#include "export/report/html.h"
#include "export/report/charts.h"
#include "export/report/descriptions.h"
#include "export/report/sections.h"
#include "export/measures/table.h"

namespace report {
namespace {

void AnswerTable(std::string& o, const Protocol& p) {
  o += R"(<div class="wide"><table class="answer-table"><thead><tr>)";
  for (const char* label : ScaleLabels) Cell(o, "th", label);
  o += "</tr></thead><tbody>\n";
  // Items are dealt row by row, scale by scale, so they come in reading order.
  int item = 0;
  for (int row = 1; row <= kTableRows; row++) {
    o += "<tr>";
    for (int k = 0; k < kScaleCount; k++) {
      if (item == kItemCount || ItemPlaces[item].row != row || ItemPlaces[item].scale != k) {
        o += "<td></td>";
        continue;
      }
      bool yes = p.answers[item] == 1;
      bool counts = yes != CountsOnNo(item);
      o += counts ? R"(<td class="scored">)" : "<td>";
      AddInt(o, item + 1);
      o += yes ? "&nbsp;+" : "&nbsp;−";
      o += "</td>";
      item++;
    }
    o += "</tr>\n";
  }
  o += "</tbody></table></div>\n";
  o += R"(<p class="note">+ да, − нет; выделены ответы, давшие балл своей шкале.</p>)";
  o += '\n';
}

// The registration fields under the labels the protocol gives them, without
// its ": ".
void Fields(std::string& o, const Protocol& p) {
  auto values = SubjectFieldValues(p);
  o += "<dl class=\"fields\">";
  for (int f = 0; f < kSubjectFieldCount; f++) {
    std::string_view label = kSubjectFields[f].label;
    o += "<dt>";
    AppendHtmlCp866(o, label.substr(0, label.find_last_not_of(": ") + 1));
    o += "</dt><dd>";
    if (f == kFieldTestDate)
      AddTestDate(o, p);  // one way for every date, as typed where it is none
    else
      AppendHtmlCp866(o, *values[f]);
    o += "</dd>";
  }
  o += "</dl>\n";
}

// The section's start, the link back to the table, the name, where the
// protocol came from, the age at testing and the fields.
void SubjectIntro(std::string& o, long id, std::string_view file, const Protocol& p, const SubjectContext& c) {
  o += R"(<section class="subject" id="s)";
  AddInt(o, id);
  o += R"(" style="page:s)";
  AddInt(o, id);
  o += R"(" data-file=")";
  AppendHtml(o, file);
  o += R"(" data-protocol=")";
  AddInt(o, p.number);
  o += R"(" data-line=")";
  AddInt(o, p.line);
  o += R"(" data-ranked-among=")";
  o += c.fallback || c.whom == kAllSubjects ? "all" : "peers";
  o += "\">\n";
  if (c.links.table) {
    o += "<p class=\"back\"><a href=\"";
    TableHref(o, c.links, id);
    o += "\">↑ к таблице испытуемых</a></p>\n";
  }
  o += "<h2>";
  AppendHtmlCp866(o, p.subjectName);
  o += "</h2>\n<p class=\"source-line\">Файл ";
  FileName(o, file);
  o += ", протокол ";
  AddInt(o, p.number);
  o += ", строка ";
  AddInt(o, p.line);
  o += ". Возраст при тестировании: ";
  if (p.age == kNoAge)
    o += "не указан";
  else
    AddCount(o, p.age, "год", "года", "лет");
  o += ".</p>\n";
  Fields(o, p);
}

// A profile's grid, with a column for the percentile rank when there is a
// group, and for the T-score when there are norms; and their headings.
void ProfileStart(std::string& o, const SubjectContext& c) {
  o += "<div class=\"chart profile";
  if (c.ranks.n > 1) o += " with-rank";
  if (c.norms) o += " with-norms";
  o += "\">\n";
  ChartAxis(o);
  o += R"(<div class="column-head">балл, %</div>)";
  if (c.ranks.n > 1) o += R"(<div class="column-head">ПР</div>)";
  if (c.norms) o += R"(<div class="column-head">Т-балл, уровень</div>)";
  o += '\n';
}

// One measure of the profile as it stands in the page.
struct ProfileValue {
  int m;
  int value;           // in the report's units
  Standing standing;   // against the norms, where a row covers the subject
  bool compared;       // there is a group to rank against
};

// The row's data attributes, for programs that read the report.
void RowAttributes(std::string& o, const Protocol& p, const ProfileValue& v, const SubjectContext& c) {
  o += R"(<div class="chart-row" data-m=")";
  o += MeasureLabel(v.m);
  if (v.m < kScaleCount) {
    o += R"(" data-raw=")";
    AddInt(o, p.raw[v.m]);
    o += R"(" data-items=")";
    AddInt(o, ScaleSizes[v.m]);
  }
  o += R"(" data-pct=")";
  AddInt(o, v.value);
  if (v.compared) {
    o += R"(" data-pr=")";
    AddInt(o, c.ranks.rank[v.m][v.value]);
  }
  if (v.standing.norm) {
    o += R"(" data-t=")";
    AddInt(o, v.standing.t);
    o += R"(" data-level=")";
    o += NormLevelName(v.standing.level);
  }
  o += "\">";
}

// The bar above, the norm band (mean ± SD) beneath it, and the group's
// mean across both.
void ProfileBar(std::string& o, const ProfileValue& v, const SubjectContext& c) {
  o += "<div>";
  BarSvg(o, v.m, v.value, 6.5);
  if (v.standing.norm) NormBand(o, v.m, *v.standing.norm);
  if (v.compared) {
    std::string at;
    AddX(at, c.ranks.mean[v.m]);
    for (const char* cls : {"mean-halo", "mean-line"})
      o += std::string("<path class=\"") + cls + "\" d=\"M" + at + " -1V11\"/>";
  }
  o += "</svg></div>";
}

// The value's cells: the score, the percentile rank, the T-score.
void ProfileNumbers(std::string& o, const Protocol& p, const ProfileValue& v, const SubjectContext& c) {
  o += "<div class=\"value\">";
  if (v.m < kScaleCount) {
    AddInt(o, p.raw[v.m]);
    o += " из ";
    AddInt(o, ScaleSizes[v.m]);
    o += " · ";
  }
  o += "<b>";
  AddInt(o, v.value);
  o += v.m < kScaleCount ? "&nbsp;%</b>" : "</b>";
  o += "</div>";
  if (v.compared) {
    o += "<div class=\"value\">";
    AddInt(o, c.ranks.rank[v.m][v.value]);
    o += "</div>";
  }
  if (v.standing.norm) {
    o += "<div class=\"value\">Т&nbsp;";
    AddInt(o, v.standing.t);
    o += " · <span class=\"level\">";
    o += NormLevelName(v.standing.level);
    o += "</span></div>";
  } else if (c.norms) {
    o += "<div class=\"value\">нет норм</div>";
  }
}

// What the mean line, the rank, the band and the T-score are.
void ProfileNote(std::string& o, const SubjectContext& c) {
  bool compared = c.ranks.n > 1;
  o += "<p class=\"note\">";
  if (compared) {
    o += "Черта — среднее ";
    o += c.whom;
    o += " (N = ";
    AddInt(o, c.ranks.n);
    o += "); ПР — процентильный ранг среди них: доля тех, у кого меньше, и половина тех, у кого столько же, %";
    if (c.fallback) {
      o += " (того же пола и возраста в отчёте меньше ";
      AddInt(o, kPeersLeast);
      o += ")";
    }
    o += ".";
  }
  if (c.norms) {
    o += compared ? " " : "";
    o += "Полоса под столбиком — норма: среднее ± стандартное отклонение; Т-балл = 50 + 10·(значение − среднее) / "
         "ст. откл.; уровни: ";
    LevelRanges(o, c.cuts);
    o += ".";
  } else {
    // Nothing pretends to a level without norms.
    o += compared ? " " : "";
    o += "Нормы не заданы: Т-баллов и уровней нет.";
  }
  o += "</p>\n";
}

void Profile(std::string& o, const Protocol& p, const SubjectContext& c) {
  o += "<h3>Профиль: доля баллов от числа вопросов шкалы, %</h3>\n";
  ProfileStart(o, c);
  int16_t values[kMeasures];
  MeasureValues(values, p);
  for (int m = 0; m < kMeasures; m++) {
    if (m == kScaleCount) {
      o += "</div>\n<h3>Индексы</h3>\n";
      ProfileStart(o, c);
    }
    ProfileValue v{m, values[m], StandingOf(c.norms, c.cuts, m, p), c.ranks.n > 1};
    RowAttributes(o, p, v, c);
    NameCell(o, m);
    ProfileBar(o, v, c);
    ProfileNumbers(o, p, v, c);
    o += "</div>\n";
  }
  o += "</div>\n";
  ProfileNote(o, c);
}

}  // namespace

void Descriptions(std::string& o) {
  o += "<h3>Что измеряют шкалы и индексы</h3>\n<div class=\"descriptions\">";
  for (int m = 0; m < kMeasures; m++) {
    o += "<p><b>";
    o += MeasureLabel(m);
    o += " ";
    o += MeasureName(m);
    o += "</b> — ";
    o += kDescriptions[m];
    o += "</p>";
  }
  o += "</div>\n";
}

Ranks::Ranks(const GroupStats& all) : n(all.size()) {
  if (n == 0) return;
  for (int m = 0; m < kMeasures; m++) {
    mean[m] = all.Summary(m).mean;
    long below = 0;
    for (int v = 0; v <= kMaxMeasure; v++) {
      long at = all.CountAt(m, v);
      rank[m][v] = static_cast<int>(std::lround(100.0 * (below + at / 2.0) / static_cast<double>(n)));
      below += at;
    }
  }
}

void SubjectSection(std::string& o, long id, std::string_view file, const Protocol& p, const SubjectContext& c,
                    std::string_view retests) {
  SubjectIntro(o, id, file, p, c);
  Profile(o, p, c);
  o += retests;
  // The answers and what the scales measure side by side where there is room.
  o += "<div class=\"answers-and-descriptions\"><div class=\"answers\"><h3>Ответы</h3>\n";
  AnswerTable(o, p);
  o += "</div><div>";
  Descriptions(o);
  o += "</div></div>\n";
  o += "<div class=\"signature\"><span>Психолог (подпись, фамилия)</span><span>Дата</span></div>\n";
  o += "</section>\n";
}

}  // namespace report
