#include "export/report/report.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "data/subject.h"
#include "export/report/html.h"
#include "export/files/platform.h"
#include "export/read/selection.h"
#include "export/measures/table.h"
#include "export/read/utf8.h"
#include "scoring/protolayout.h"

namespace {

constexpr int kAxisTicks[] = {0, 25, 50, 75, 100};
constexpr size_t kFlushSize = 1 << 16;
constexpr int kBins = 10;
constexpr long kTableBlock = 250;  // rows of the subjects' table laid out together  // of the distributions: 0-9, 10-19, ..., 90-100

// A file as the text names it: standard input, given as -, in words.
void FileName(std::string& o, std::string_view file) {
  if (file == "-")
    o += "стандартный ввод";
  else
    AppendHtml(o, file);
}

// Screen: one column up to a comfortable line length; below 40rem the
// chart rows put the name above the bar. Print: A4, a page per section,
// black and white: the bars are told apart by fill pattern and label; the
// page margins carry the study, the date, the page number and, on a
// subject's page, the subject's name (named pages, in the head of each file).
constexpr char kStyle[] = R"css(
:root{color:#111;background:#fff;font:16px/1.35 "DejaVu Sans","Segoe UI",Arial,sans-serif}
body{max-width:62rem;margin:0 auto;padding:1rem}
h1{font-size:1.45rem;margin:0 0 .4rem}
h2{font-size:1.3rem;margin:0 0 .3rem;overflow-wrap:anywhere}
h3{font-size:1rem;margin:1rem 0 .35rem}
p{margin:.3rem 0;overflow-wrap:anywhere}
a{color:#114}
.note,.src,.ch small,.ax,dt,.cn{color:#444}
.note,.src{font-size:.85rem}
.org{font-size:1.1rem;font-weight:bold}
section{border-top:2px solid #111;margin-top:2rem;padding-top:1rem}
dl{display:grid;grid-template-columns:max-content 1fr;gap:.1rem 1rem;margin:.5rem 0}
dd{margin:0;overflow-wrap:anywhere}
.ch{display:grid;grid-template-columns:minmax(9rem,17rem) 1fr 9rem;align-items:center;gap:.2rem .6rem}
.ch.p{grid-template-columns:minmax(9rem,16rem) 1fr 8.4rem}
.ch.p.pr{grid-template-columns:minmax(9rem,16rem) 1fr 8.4rem 2.4rem}
.ch.p.tn{grid-template-columns:minmax(9rem,16rem) 1fr 8.4rem 4.9rem}
.ch.p.pr.tn{grid-template-columns:minmax(9rem,16rem) 1fr 8.4rem 2.4rem 4.9rem}
.r{display:contents}
.ch .n{grid-column:1}
.ch svg{display:block;width:100%;height:1.1rem;overflow:visible}
.ch.p svg{height:1.3rem}
.ch small{display:block}
.ch .x{margin-top:.5rem}
.ch .d svg{height:2.4rem}
.ax,.cn{grid-column:2;position:relative;height:1.1rem;font-size:.75rem}
.ax span,.cn span{position:absolute;transform:translateX(-50%)}
.cn{height:.9rem;margin-top:-.15rem}
.hv{font-size:.75rem;color:#444;padding-left:.6rem}
.v{white-space:nowrap;font-variant-numeric:tabular-nums}
.t{fill:#fff;stroke:#777}
.g{stroke:#bbb}
.b{fill:#555}
.i{fill:url(#stripes);stroke:#111}
.hb{fill:#777}
.nb{fill:url(#dots);stroke:#111}
.w,.h,.k,.t,.g,.i,.m,.nb{vector-effect:non-scaling-stroke}
.w{stroke:#000;stroke-width:1.5;fill:none}
.h{stroke:#fff;stroke-width:5}
.m{stroke:#000;stroke-width:2}
.k{fill:none;stroke:#000;stroke-width:2}
table{border-collapse:collapse;font-variant-numeric:tabular-nums}
th,td{border:1px solid #999;padding:.1rem .35rem}
th{text-align:left;font-weight:normal}
thead th{font-weight:bold;text-align:center}
td{text-align:right}
.s td,.s th{padding:.15rem .5rem}
.a{font-size:.8rem;margin-top:.4rem}
.a td{min-width:2.6em}
.a td.c{font-weight:bold;background:#ddd;print-color-adjust:exact;-webkit-print-color-adjust:exact}
.a td:empty{border:0}
.wide{overflow-x:auto}
.l{font-size:.8rem;table-layout:fixed;width:100%;min-width:62em}
.list{overflow-x:auto}
.l td,.l th{padding:.05rem .3rem}
.l th,.l td.f{overflow-wrap:anywhere;text-align:left}
.l thead th{text-align:center;font-size:.9em}
.l .cn{width:3.4em}.l .cs{width:3em}.l .ca{width:5.2em}.l .cy{width:4.6em}.l .cd{width:6.6em}.l .cf{width:9em}.l .cm{width:2.7em}
@media screen{.lb+.lb thead{visibility:collapse}
.lb{content-visibility:auto;contain-intrinsic-size:auto 5400px}
section.subject{content-visibility:auto;contain-intrinsic-size:auto 1500px}}
.o{font-size:.8rem}
.o td,.o th{padding:.05rem .3rem;text-align:left;overflow-wrap:anywhere}
.o td+td{text-align:right}
.o td+td+td{text-align:left}
.back{font-size:.85rem}
.sig{margin-top:1.6rem;display:flex;gap:2rem;flex-wrap:wrap}
.sig span{flex:1;min-width:14rem;border-top:1px solid #111;padding-top:.15rem;font-size:.8rem;color:#444}
@media (max-width:40rem){
body{padding:.5rem}
.ch{grid-template-columns:1fr 8.5rem}
.ch.p{grid-template-columns:1fr 8.6rem}
.ch.p.pr{grid-template-columns:1fr 8.6rem 2.2rem}
.ch.p.tn{grid-template-columns:1fr 8.6rem 4.6rem}
.ch.p.pr.tn{grid-template-columns:1fr 8.6rem 2.2rem 4.6rem}
.ch .n{grid-column:1/-1;margin-top:.3rem}
.ax,.cn{grid-column:1}
.a{font-size:.72rem}
.a td{min-width:0;padding:.05rem .15rem}
.s{font-size:.8rem}
.s td,.s th{padding:.1rem .3rem}
.s .f{display:none}
}
@page{size:A4;margin:14mm 12mm}
@media print{
:root{font-size:10pt}
body{max-width:none;padding:0}
section{border:0;margin:0;padding:0;break-before:page}
header+section{break-before:auto}
header{margin-bottom:.6rem}
h3{margin:.5rem 0 .15rem}
.ch .x{margin-top:.3rem}
.s td,.s th{padding:.05rem .4rem}
.s{font-size:8.5pt}
.s .f{display:none}
.ch .d svg{height:1.3rem}
.cn{font-size:6.5pt;height:.7rem}
.note,.src{font-size:.8rem}
.ch{row-gap:.05rem}
.l,.o{font-size:7.5pt}
thead{display:table-header-group}
tr{break-inside:avoid}
.back{display:none}
.sig{margin-top:1rem}
}
)css";

// The patterns that mark an index bar and a norm band; referenced from
// every chart.
constexpr char kDefs[] =
    R"(<svg width="0" height="0" style="position:absolute" aria-hidden="true"><defs>)"
    R"(<pattern id="stripes" width="2" height="10" patternUnits="userSpaceOnUse">)"
    R"(<rect width="2" height="10" fill="#fff"/><rect width="1" height="10" fill="#111"/></pattern>)"
    R"(<pattern id="dots" width="2" height="2" patternUnits="userSpaceOnUse">)"
    R"(<rect width="2" height="2" fill="#eee"/><rect width="1" height="1" fill="#555"/></pattern>)"
    "</defs></svg>\n";

// A bar track on the 0-100 axis: the frame and the quarter lines.
constexpr char kTrack[] =
    R"(<rect class="t" width="100" height="10"/><path class="g" d="M25 0V10M50 0V10M75 0V10"/>)";

void AddInt(std::string& o, long v) { o += std::to_string(v); }

// A number with one decimal and a decimal comma, as Russian text has it.
void AddDecimal(std::string& o, double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%.1f", v);
  for (char* c = s; *c; c++)
    if (*c == '.') *c = ',';
  o += s;
}

// The same with a point, for data attributes that programs read.
void AddData(std::string& o, double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%.4f", v);
  o += s;
}

void AddX(std::string& o, double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%g", v);
  o += s;
}

// Russian counts: the word for 1, for 2-4 and for 5 and more ("1 протокол",
// "3 протокола", "11 протоколов").
void AddCount(std::string& o, long n, const char* one, const char* few, const char* many) {
  AddInt(o, n);
  o += ' ';
  long tens = n % 100, last = n % 10;
  o += tens >= 11 && tens <= 14 ? many : last == 1 ? one : last >= 2 && last <= 4 ? few : many;
}

// The instrument's full name from the protocol's title lines, which every
// protocol has alike ("Заключение по методике ..." becomes "Методика ...").
std::string InstrumentName() {
  std::string t;
  AppendUtf8(t, layout::kTitle1);
  t += ' ';
  AppendUtf8(t, layout::kTitle2);
  constexpr std::string_view kLead = "Заключение по методике";
  if (t.starts_with(kLead)) t = "Методика" + t.substr(kLead.size());
  return t;
}

void ChartAxis(std::string& o) {
  o += R"(<div class="ax" aria-hidden="true">)";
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
  o += m == kScaleCount ? R"(<div class="n x"><b>)" : R"(<div class="n"><b>)";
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

// One bar of a profile: the measure's value on the 0-100 axis, in the
// upper part of the track; the lower part is left for what is drawn beneath.
void BarSvg(std::string& o, int m, double value, double height = 10) {
  o += R"(<svg viewBox="0 0 100 10" preserveAspectRatio="none" aria-hidden="true">)";
  o += kTrack;
  o += m < kScaleCount ? R"(<rect class="b" height=")" : R"(<rect class="i" height=")";
  AddX(o, height);
  o += R"(" width=")";
  AddX(o, value);
  o += "\"/>";
}

void Cell(std::string& o, std::string_view tag, std::string_view text) {
  o += '<';
  o += tag;
  o += '>';
  o += text;
  o += "</";
  o += tag;
  o += '>';
}

void AnswerTable(std::string& o, const Protocol& p) {
  o += R"(<div class="wide"><table class="a"><thead><tr>)";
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
      o += counts ? R"(<td class="c">)" : "<td>";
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

// The raw scores, and the indices again, which have no raw score.
void RawValues(int16_t (&v)[kMeasures], const Protocol& p) {
  for (int k = 0; k < kScaleCount; k++) v[k] = p.raw[k];
  v[kMeasureIA] = p.ia;
  v[kMeasureIV] = p.iv;
}

// The registration fields under the labels the protocol gives them, without
// its ": ", and the age at testing.
void Fields(std::string& o, const Protocol& p) {
  auto values = SubjectFieldValues(p);
  o += "<dl>";
  for (int f = 0; f < kSubjectFieldCount; f++) {
    std::string_view label = kSubjectFields[f].label;
    o += "<dt>";
    AppendHtmlCp866(o, label.substr(0, label.find_last_not_of(": ") + 1));
    o += "</dt><dd>";
    AppendHtmlCp866(o, *values[f]);
    o += "</dd>";
  }
  o += "</dl>\n";
}

void SexLetter(std::string& o, const Protocol& p) { o += IsMale(p) ? "М" : "Ж"; }

// How a subject stands among all subjects: for each value the share below
// it plus half the share at it, in percent (the percentile rank).
struct Ranks {
  long n = 0;
  double mean[kMeasures] = {};
  int rank[kMeasures][kMaxMeasure + 1] = {};

  explicit Ranks(const GroupStats& all) : n(all.size()) {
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
};

// Where a subject's page and table row are, and how one links to the other.
struct Links {
  bool pages = true;    // subjects' pages are written (not the summary alone)
  bool table = true;    // there is a table to link back to (more than one subject)
  std::string report;   // the report's file name, from a subjects' file
  std::string folder;   // the subjects' files' folder, from the report; empty: one file
  long PartOf(long id) const { return (id - 1) / HtmlReport::kSubjectsPerPart; }
};

std::string PartName(long part) {
  char name[48];
  std::snprintf(name, sizeof name, "subjects-%03ld.html", part + 1);
  return name;
}

void SubjectHref(std::string& o, const Links& l, long id) {
  if (!l.folder.empty()) {
    AppendUrlPath(o, l.folder);
    o += '/';
    o += PartName(l.PartOf(id));
  }
  o += "#s";
  AddInt(o, id);
}

void TableHref(std::string& o, const Links& l, long id) {
  if (!l.folder.empty()) {
    o += "../";
    AppendUrlPath(o, l.report);
  }
  o += "#t";
  AddInt(o, id);
}

struct SubjectContext {
  const Ranks& ranks;
  const Norms* norms;
  const Links& links;
};

// A profile's grid, with a column for the percentile rank when there is a
// group, and for the T-score when there are norms; and their headings.
void ProfileStart(std::string& o, const SubjectContext& c) {
  o += "<div class=\"ch p";
  if (c.ranks.n > 1) o += " pr";
  if (c.norms) o += " tn";
  o += "\">\n";
  ChartAxis(o);
  o += R"(<div class="hv">балл, %</div>)";
  if (c.ranks.n > 1) o += R"(<div class="hv">PR</div>)";
  if (c.norms) o += R"(<div class="hv">T</div>)";
  o += '\n';
}

// id is the subject's place in the table, from 1, for links to it
// (report.html#s1 is the first subject).
void SubjectSection(std::string& o, long id, std::string_view file, const Protocol& p, const SubjectContext& c) {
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
  o += "\">\n";
  if (c.links.table) {
    o += "<p class=\"back\"><a href=\"";
    TableHref(o, c.links, id);
    o += "\">↑ к таблице испытуемых</a></p>\n";
  }
  o += "<h2>";
  AppendHtmlCp866(o, p.subjectName);
  o += "</h2>\n<p class=\"src\">Файл ";
  FileName(o, file);
  o += ", протокол ";
  AddInt(o, p.number);
  o += ", строка ";
  AddInt(o, p.line);
  int age = AgeAtTesting(p);
  o += ". Возраст при тестировании: ";
  if (age == kNoAge)
    o += "не указан";
  else
    AddCount(o, age, "год", "года", "лет");
  o += ".</p>\n";
  Fields(o, p);
  o += "<h3>Профиль: доля баллов от числа вопросов шкалы, %</h3>\n";
  ProfileStart(o, c);
  int16_t v[kMeasures];
  MeasureValues(v, p);
  bool compared = c.ranks.n > 1;
  bool male = IsMale(p);
  for (int m = 0; m < kMeasures; m++) {
    if (m == kScaleCount) {
      o += "</div>\n<h3>Индексы</h3>\n";
      ProfileStart(o, c);
    }
    const NormRow* norm = c.norms ? c.norms->Find(m, male, age) : nullptr;
    o += R"(<div class="r" data-m=")";
    o += MeasureLabel(m);
    if (m < kScaleCount) {
      o += R"(" data-raw=")";
      AddInt(o, p.raw[m]);
      o += R"(" data-items=")";
      AddInt(o, ScaleSizes[m]);
    }
    o += R"(" data-pct=")";
    AddInt(o, v[m]);
    if (compared) {
      o += R"(" data-pr=")";
      AddInt(o, c.ranks.rank[m][v[m]]);
    }
    if (norm) {
      o += R"(" data-t=")";
      AddInt(o, TScore(v[m], *norm));
    }
    o += "\">";
    NameCell(o, m);
    o += "<div>";
    // The bar above, the norm band (mean ± SD) beneath it, and the group's
    // mean across both.
    BarSvg(o, m, v[m], 6.5);
    if (norm) {
      double from = std::clamp(norm->mean - norm->sd, 0.0, 100.0), to = std::clamp(norm->mean + norm->sd, 0.0, 100.0);
      o += R"(<rect class="nb" y="7.5" height="2.5" x=")";
      AddX(o, from);
      o += R"(" width=")";
      AddX(o, to - from);
      o += "\"/>";
    }
    if (compared) {
      std::string at;
      AddX(at, c.ranks.mean[m]);
      for (const char* cls : {"h", "m"}) o += std::string("<path class=\"") + cls + "\" d=\"M" + at + " -1V11\"/>";
    }
    o += "</svg></div><div class=\"v\">";
    if (m < kScaleCount) {
      AddInt(o, p.raw[m]);
      o += " из ";
      AddInt(o, ScaleSizes[m]);
      o += " · ";
    }
    o += "<b>";
    AddInt(o, v[m]);
    o += m < kScaleCount ? "&nbsp;%</b>" : "</b>";
    o += "</div>";
    if (compared) {
      o += "<div class=\"v\">";
      AddInt(o, c.ranks.rank[m][v[m]]);
      o += "</div>";
    }
    if (norm) {
      o += "<div class=\"v\">T&nbsp;";
      AddInt(o, TScore(v[m], *norm));
      o += "</div>";
    } else if (c.norms) {
      o += "<div class=\"v\">нет норм</div>";
    }
    o += "</div>\n";
  }
  o += "</div>\n";
  if (compared || c.norms) {
    o += "<p class=\"note\">";
    if (compared) {
      o += "Вертикальная черта — среднее всех испытуемых отчёта (N = ";
      AddInt(o, c.ranks.n);
      o += "); PR — процентильный ранг среди них: доля тех, у кого значение меньше, "
           "и половина тех, у кого такое же, %.";
    }
    if (c.norms) {
      o += compared ? " " : "";
      o += "Полоса под столбиком — норма, среднее ± стандартное отклонение; T = 50 + 10·(значение − среднее) / "
           "ст. откл., по нормам из файла ";
      AppendHtml(o, c.norms->file);
      o += ".";
    }
    o += "</p>\n";
  }
  o += "<h3>Ответы</h3>\n";
  AnswerTable(o, p);
  o += "<div class=\"sig\"><span>Психолог (подпись, фамилия)</span><span>Дата</span></div>\n";
  o += "</section>\n";
}

// The histogram above, the box beneath. A bin's bar is as high as its count
// against the highest bin of the row; the counts are written under the
// chart, so that 10 and 300 subjects do not look alike.
void DistributionSvg(std::string& o, const GroupStats& g, int m, const MeasureSummary& s, long (&bins)[kBins]) {
  for (long& b : bins) b = 0;
  for (int v = 0; v <= kMaxMeasure; v++) bins[std::min(v / 10, kBins - 1)] += g.CountAt(m, v);
  long highest = *std::max_element(std::begin(bins), std::end(bins));
  o += R"(<svg viewBox="0 0 100 24" preserveAspectRatio="none" aria-hidden="true">)"
       R"(<rect class="t" width="100" height="24"/><path class="g" d="M25 0V24M50 0V24M75 0V24"/>)";
  for (int b = 0; b < kBins; b++) {
    if (bins[b] == 0) continue;
    double h = 14.0 * static_cast<double>(bins[b]) / static_cast<double>(highest);
    char bar[128];
    std::snprintf(bar, sizeof bar, R"(<rect class="hb" x="%d.6" y="%g" width="8.8" height="%g"/>)", b * 10,
                  15 - h, h);
    o += bar;
  }
  // The box: quartiles and median; the whiskers reach the minimum and maximum.
  char box[192];
  std::snprintf(box, sizeof box, R"(<path class="k" d="M%g 20H%gM%g 20H%gM%g 17H%gV23H%gZM%g 16V24"/>)",
                static_cast<double>(s.min), s.q1, s.q3, static_cast<double>(s.max), s.q1, s.q3, s.q1,
                s.median);
  o += box;
  o += "</svg>";
}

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
  o += "<div class=\"wide\"><table class=\"s\"><thead><tr><th rowspan=\"2\">Шкала, индекс</th>"
       "<th colspan=\"5\">в процентах; IA, IV — индексы</th><th colspan=\"5\">в баллах</th></tr><tr>";
  for (int half = 0; half < 2; half++)
    for (const char* head : {"Среднее", "Ст. откл.", "Медиана", "Мин.", "Макс."}) Cell(o, "th", head);
  o += "</tr></thead><tbody>\n";
  for (int m = 0; m < kMeasures; m++) {
    o += R"(<tr data-m=")";
    o += MeasureLabel(m);
    o += "\"><th><b>";
    o += MeasureLabel(m);
    o += "</b><span class=\"f\"> ";  // left out on a phone, where the charts below name them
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

  o += "<h3>Средний профиль, %: под столбиком — среднее ± стандартное отклонение</h3>\n<div class=\"ch\">\n";
  ChartAxis(o);
  o += '\n';
  for (int m = 0; m < kMeasures; m++) {
    o += "<div class=\"r\">";
    NameCell(o, m);
    o += "<div>";
    BarSvg(o, m, s[m].mean, 6.5);
    // The whisker beneath the bar, with its ends marked, so that it reads
    // as a range and not as a cut through the bar.
    char whisker[96];
    double lo = std::max(0.0, s[m].mean - s[m].sd), hi = std::min(100.0, s[m].mean + s[m].sd);
    std::snprintf(whisker, sizeof whisker, R"(<path class="w" d="M%g 8.6H%gM%g 7.3V10M%g 7.3V10"/>)", lo, hi, lo,
                  hi);
    o += whisker;
    o += "</svg></div><div class=\"v\"><b>";
    AddDecimal(o, s[m].mean);
    o += "</b> ± ";
    AddDecimal(o, s[m].sd);
    o += "</div></div>\n";
  }
  o += "</div>\n<h3>Распределение, %</h3>\n<p class=\"note\">Столбик — число испытуемых в интервале "
       "0–9, 10–19, …, 90–100 (число — под ним), высота — относительно самого высокого столбика строки; "
       "прямоугольник — от первого до третьего квартиля, черта в нём — медиана, усы — от минимума до "
       "максимума. Квартили и медиана — с линейной интерполяцией между соседними значениями ряда "
       "(включающий метод: R type 7, КВАРТИЛЬ.ВКЛ в Excel).</p>\n<div class=\"ch\">\n";
  ChartAxis(o);
  o += '\n';
  for (int m = 0; m < kMeasures; m++) {
    long bins[kBins];
    o += "<div class=\"r\" data-m=\"";
    o += MeasureLabel(m);
    o += "\">";
    NameCell(o, m);
    o += "<div class=\"d\">";
    DistributionSvg(o, g, m, s[m], bins);
    o += "</div><div class=\"v\">медиана ";
    AddDecimal(o, s[m].median);
    o += "</div><div class=\"cn\">";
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
    o += "</div></div>\n";
  }
  o += "</div>\n</section>\n";
}

// The page rule of subject id's page (page: sN), with the name in its lower left margin.
void NamedPage(std::string& o, long id, std::string_view utf8) {
  o += "@page s";
  AddInt(o, id);
  o += "{@bottom-left{content:";
  AppendCssString(o, utf8);
  o += "}}\n";
}

// The page rules every file has: the study or the instrument top left,
// the date top right, the page number bottom right.
void PageFurniture(std::string& o, const ReportSettings& s) {
  o += "@page{@top-left{content:";
  AppendCssString(o, s.title.empty() ? "Показатели и формы агрессии" : s.title);
  o += ";font-size:8pt;color:#444}@top-right{content:";
  AppendCssString(o, "Отчёт от " + s.date);
  o += R"(;font-size:8pt;color:#444}@bottom-right{content:"стр. " counter(page) " из " counter(pages);)"
       "font-size:8pt;color:#444}@bottom-left{font-size:8pt;color:#444;width:75%}}\n";
}

void DocumentStart(std::string& o, const std::string& title, const ReportSettings& s, const std::string& pages) {
  o += "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  o += title;
  o += "</title>\n<style>";
  o += kStyle;
  PageFurniture(o, s);
  o += pages;
  o += "</style>\n</head>\n<body>\n";
  o += kDefs;
}

// A name key that sorts as a Russian reader expects: case folded, Ё after
// Е, Cyrillic after Latin.
std::u16string NameKey(std::string_view cp866) {
  std::u16string key;
  for (unsigned char c : cp866) {
    char16_t k = c;
    if (c >= 'a' && c <= 'z') k = c - 32;
    else if (c >= 0x80 && c <= 0x9F) k = 0x400 + 2 * (c - 0x80);         // А-Я
    else if (c >= 0xA0 && c <= 0xAF) k = 0x400 + 2 * (c - 0xA0);         // а-п
    else if (c >= 0xE0 && c <= 0xEF) k = 0x400 + 2 * (c - 0xE0 + 16);    // р-я
    else if (c == 0xF0 || c == 0xF1) k = 0x400 + 2 * 5 + 1;              // Ё, ё after Е
    key += k;
  }
  return key;
}

int DateKey(const Protocol& p) {
  CalendarDate d;
  return ParseDate(p.testDate, &d) ? d.year * 10000 + d.month * 100 + d.day : INT_MAX;
}

// A protocol as it waits in the temporary file.
struct Record {
  int32_t file, number;
  int64_t line;
  char name[61], profession[51], birthYear[5], sexWord[8], testDate[11];
  int16_t answers[kItemCount], raw[kScaleCount], percent[kScaleCount], ia, iv;
};

template <size_t N>
void Put(char (&to)[N], const std::string& from) {
  size_t n = std::min(from.size(), N - 1);
  std::memcpy(to, from.data(), n);
  to[n] = 0;
}

// The kinds of left-out blocks, counted: for 1, 2-4 and 5 or more.
constexpr const char* kLeftWords[3][3] = {
    {"повреждённый протокол", "повреждённых протокола", "повреждённых протоколов"},
    {"блок строк вне протоколов", "блока строк вне протоколов", "блоков строк вне протоколов"},
    {"файл не прочитан", "файла не прочитаны", "файлов не прочитаны"}};

// "2 повреждённых протокола, 1 блок строк вне протоколов".
template <class List>
void LeftCounts(std::string& o, const List& left) {
  long counts[3] = {};
  for (const auto& l : left) counts[static_cast<int>(l.kind)]++;
  bool first = true;
  for (int k = 0; k < 3; k++) {
    if (counts[k] == 0) continue;
    o += first ? "" : ", ";
    first = false;
    AddCount(o, counts[k], kLeftWords[k][0], kLeftWords[k][1], kLeftWords[k][2]);
  }
}

}  // namespace

std::string ReportDate() {
  std::time_t t = std::time(nullptr);
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  std::tm tm{};
  bool fixed = epoch && *epoch && std::strspn(epoch, "0123456789") == std::strlen(epoch);
  if (fixed) t = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
#ifdef _WIN32
  fixed ? gmtime_s(&tm, &t) : localtime_s(&tm, &t);
#else
  fixed ? gmtime_r(&t, &tm) : localtime_r(&t, &tm);
#endif
  char s[32];
  std::strftime(s, sizeof s, "%d.%m.%Y", &tm);
  return s;
}

void HtmlReport::Tally::Add(const Protocol& p) {
  int16_t v[kMeasures];
  MeasureValues(v, p);
  percent.Add(v);
  RawValues(v, p);
  raw.Add(v);
}

HtmlReport::HtmlReport(ReportSettings settings) : settings_(std::move(settings)) {
  if (settings_.date.empty()) settings_.date = ReportDate();
  bands_.resize(settings_.bands.count());
}

HtmlReport::~HtmlReport() {
  if (records_) std::fclose(records_);
  // A failed run's subjects' files are gone by now; so goes the folder.
  if (!folderMade_.empty()) RemoveEmptyFolder(folderMade_.c_str());
}

bool HtmlReport::Open(std::string* error) {
  errno = 0;
  records_ = TemporaryFile();
  if (!records_) *error = "cannot make a temporary file in " + TemporaryFolder() + ": " + std::strerror(errno);
  return records_ != nullptr;
}

void HtmlReport::BeginFile(std::string_view file) {
  files_.emplace_back(file);
  byFile_.emplace_back();
}

void HtmlReport::Add(const Protocol& p) {
  all_.Add(p);
  byFile_.back().Add(p);
  sexes_[IsMale(p)].Add(p);
  int age = AgeAtTesting(p);
  (age == kNoAge ? noAge_ : bands_[settings_.bands.BandOf(age)]).Add(p);

  Record r{};
  r.file = static_cast<int32_t>(files_.size() - 1);
  r.number = p.number;
  r.line = p.line;
  Put(r.name, p.subjectName);
  Put(r.profession, p.profession);
  Put(r.birthYear, p.birthYear);
  Put(r.sexWord, p.sexWord);
  Put(r.testDate, p.testDate);
  std::memcpy(r.answers, p.answers, sizeof r.answers);
  std::memcpy(r.raw, p.raw, sizeof r.raw);
  std::memcpy(r.percent, p.percent, sizeof r.percent);
  r.ia = p.ia;
  r.iv = p.iv;
  std::fwrite(&r, sizeof r, 1, records_);
  subjects_++;
}

void HtmlReport::LeaveOut(LeftOut kind, std::string_view file, long line, std::string_view why) {
  // The file is one of those begun, the last of them with that name.
  int f = static_cast<int>(files_.size()) - 1;
  while (f > 0 && files_[f] != file) f--;
  if (files_.empty() || files_[f] != file) {
    files_.emplace_back(file);
    byFile_.emplace_back();
    f = static_cast<int>(files_.size()) - 1;
  }
  left_.push_back(Left{kind, f, line, std::string(why)});
}

bool HtmlReport::Load(uint32_t index, Protocol* p, int* file) {
  Record r;
  if (std::fseek(records_, static_cast<long>(index * sizeof r), SEEK_SET) != 0 ||
      std::fread(&r, sizeof r, 1, records_) != 1) {
    failed_ = true;
    *p = Protocol{};
    *file = 0;
    return false;
  }
  *file = r.file;
  p->number = r.number;
  p->line = static_cast<long>(r.line);
  p->subjectName = r.name;
  p->profession = r.profession;
  p->birthYear = r.birthYear;
  p->sexWord = r.sexWord;
  p->testDate = r.testDate;
  std::memcpy(p->answers, r.answers, sizeof r.answers);
  std::memcpy(p->raw, r.raw, sizeof r.raw);
  std::memcpy(p->percent, r.percent, sizeof r.percent);
  p->ia = r.ia;
  p->iv = r.iv;
  return true;
}

// The subjects in the table's order; equal keys keep the reading order.
std::vector<uint32_t> HtmlReport::Order() {
  std::vector<uint32_t> order(subjects_);
  for (uint32_t i = 0; i < subjects_; i++) order[i] = i;
  if (settings_.sort == SortOrder::kRead) return order;
  Protocol p;
  int file;
  if (settings_.sort == SortOrder::kName) {
    std::vector<std::u16string> keys(subjects_);
    for (uint32_t i = 0; i < subjects_; i++)
      if (Load(i, &p, &file)) keys[i] = NameKey(p.subjectName);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
  } else {
    std::vector<int> keys(subjects_);
    for (uint32_t i = 0; i < subjects_; i++)
      if (Load(i, &p, &file)) keys[i] = settings_.sort == SortOrder::kDate ? DateKey(p) : file;
    if (settings_.sort == SortOrder::kFile) {
      // By the files' names; a file named twice keeps its first place.
      std::vector<int> rank(files_.size());
      std::vector<int> byName(files_.size());
      for (size_t f = 0; f < files_.size(); f++) byName[f] = static_cast<int>(f);
      std::stable_sort(byName.begin(), byName.end(), [&](int a, int b) { return files_[a] < files_[b]; });
      for (size_t k = 0; k < byName.size(); k++) rank[byName[k]] = static_cast<int>(k);
      for (int& k : keys) k = rank[k];
    }
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
  }
  return order;
}

// The head: what the report is, of what, and what was left out.
void HtmlReport::Head(std::string& o, const std::string& folder) const {
  o += "<header>\n";
  if (!settings_.title.empty()) {
    o += "<p class=\"org\">";
    AppendHtml(o, settings_.title);
    o += "</p>\n";
  }
  o += "<h1>Показатели и формы агрессии</h1>\n<p>";
  AppendHtml(o, InstrumentName());
  o += ".</p>\n<p>Отчёт от ";
  o += settings_.date;
  o += ". Протоколов: <b>";
  AddInt(o, static_cast<long>(subjects_));
  o += "</b>. Файлы: ";
  for (size_t i = 0; i < files_.size(); i++) {
    if (i > 0) o += ", ";
    FileName(o, files_[i]);
    o += " (";
    AddInt(o, byFile_[i].percent.size());
    o += ")";
  }
  o += ".</p>\n";
  if (!left_.empty()) {
    o += "<p><b>Не вошли в отчёт:</b> ";
    LeftCounts(o, left_);
    o += " — <a href=\"#left\">список</a>.</p>\n";
  }
  if (settings_.norms) {
    o += "<p>Нормы: файл ";
    AppendHtml(o, settings_.norms->file);
    if (!settings_.norms->source.empty()) {
      o += " — ";
      AppendHtml(o, settings_.norms->source);
    }
    o += ". T-баллы и полосы норм — по нему; подбор строки норм — по шкале, полу и возрасту при тестировании.</p>\n";
  } else {
    o += "<p class=\"note\">Баллы без норм и без толкования: проверенных норм у программы нет "
         "(свои нормы можно дать файлом, --norms).</p>\n";
  }
  if (!folder.empty()) {
    o += "<p class=\"note\">Страницы испытуемых — в папке ";
    AppendHtml(o, folder);
    o += ", по ";
    AddInt(o, kSubjectsPerPart);
    o += " в файле; имя в таблице ведёт к странице.</p>\n";
  }
  o += "</header>\n";

}

// In blocks of kTableBlock rows, each a table of its own with the same
// fixed columns, which a browser lays out only when scrolled to: ten
// thousand rows then open as fast as a few hundred.
void HtmlReport::Table(std::string& o, const std::vector<uint32_t>& order, const Href& href, bool plain,
                       const std::function<void()>& flush) {
  o += "<section class=\"list\" id=\"list\">\n<h2>Испытуемые</h2>\n<p class=\"note\">Шкалы — в процентах; ";
  switch (settings_.sort) {
    case SortOrder::kRead: o += "по порядку чтения файлов"; break;
    case SortOrder::kName: o += "по фамилии и имени"; break;
    case SortOrder::kDate: o += "по дате тестирования"; break;
    case SortOrder::kFile: o += "по имени файла"; break;
  }
  o += ".</p>\n";
  std::string head = "<table class=\"l\"><colgroup><col class=\"cn\"><col><col class=\"cs\"><col class=\"cy\">"
                     "<col class=\"ca\"><col class=\"cd\">";
  if (files_.size() > 1) head += "<col class=\"cf\">";
  for (int m = 0; m < kMeasures; m++) head += "<col class=\"cm\">";
  head += "</colgroup><thead><tr><th>№</th><th>Испытуемый</th><th>Пол</th><th>Год рожд.</th><th>Возраст</th>"
          "<th>Дата</th>";
  if (files_.size() > 1) head += "<th>Файл</th>";
  for (int m = 0; m < kMeasures; m++) Cell(head, "th", MeasureLabel(m));
  head += "</tr></thead><tbody>\n";
  const long n = static_cast<long>(subjects_);
  for (long id = 1; id <= n; id++) {
    if (id % kTableBlock == 1) {
      o += "<div class=\"lb\">";
      o += head;
    }
    Protocol p;
    int file;
    Load(order[id - 1], &p, &file);
    o += "<tr id=\"t";
    AddInt(o, id);
    o += "\"><td>";
    AddInt(o, id);
    o += "</td><th>";
    if (!plain) {
      o += "<a href=\"";
      href(o, id);
      o += "\">";
    }
    AppendHtmlCp866(o, p.subjectName);
    if (!plain) o += "</a>";
    o += "</th><td>";
    SexLetter(o, p);
    o += "</td><td>";
    AppendHtmlCp866(o, p.birthYear);
    o += "</td><td>";
    int age = AgeAtTesting(p);
    if (age == kNoAge)
      o += "—";
    else
      AddInt(o, age);
    o += "</td><td>";
    AppendHtmlCp866(o, p.testDate);
    o += "</td>";
    if (files_.size() > 1) {
      o += "<td class=\"f\">";
      FileName(o, files_[file]);
      o += "</td>";
    }
    int16_t v[kMeasures];
    MeasureValues(v, p);
    for (int16_t x : v) {
      o += "<td>";
      AddInt(o, x);
      o += "</td>";
    }
    o += "</tr>\n";
    if (id % kTableBlock == 0 || id == n) o += "</tbody></table></div>\n";
    flush();
  }
  o += "</section>\n";
}

// The groups: all subjects, then each file, sex and age band of two or
// more. A sex or band that holds every subject is said under the first
// group instead of being repeated.
void HtmlReport::Groups(std::string& o, const std::function<void()>& flush) const {
  const long n = static_cast<long>(subjects_);
  std::string alike;
  auto same = [&](const char* what) {
    alike += alike.empty() ? "" : "; ";
    alike += what;
  };
  const char* sexNames[] = {"Женский пол", "Мужской пол"};
  for (int s = 0; s < 2; s++)
    if (sexes_[s].percent.size() == n) same(sexNames[s]);
  std::vector<std::string> bandNames;
  for (int b = 0; b < settings_.bands.count(); b++) bandNames.push_back(settings_.bands.Name(b));
  for (int b = 0; b < settings_.bands.count(); b++)
    if (bands_[b].percent.size() == n) same(bandNames[b].c_str());
  if (noAge_.percent.size() == n) same("возраст не указан");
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
  auto shown = [&](const Tally& t) { return t.percent.size() > 1 && t.percent.size() < n; };
  for (int s : {1, 0})
    if (shown(sexes_[s])) {
      GroupSection(o, "sex", sexNames[s], "", sexes_[s].percent, sexes_[s].raw, "");
      flush();
    }
  for (int b = 0; b < settings_.bands.count(); b++)
    if (shown(bands_[b])) {
      GroupSection(o, "age", bandNames[b], "", bands_[b].percent, bands_[b].raw, "");
      flush();
    }
  if (shown(noAge_)) {
    GroupSection(o, "age", "возраст не указан", "", noAge_.percent, noAge_.raw, "");
    flush();
  }
}

void HtmlReport::LeftList(std::string& o, const std::function<void()>& flush) const {
  o += "<section class=\"left\" id=\"left\">\n<h2>Не вошли в отчёт</h2>\n<p>";
  LeftCounts(o, left_);
  o += ". Те же сообщения программа выводит в поток ошибок.</p>\n<div class=\"wide\"><table class=\"o\">"
       "<thead><tr><th>Файл</th><th>Строка</th><th>Что не так</th></tr></thead><tbody>\n";
  for (const Left& l : left_) {
    o += "<tr data-kind=\"";
    o += l.kind == LeftOut::kProtocol ? "protocol" : l.kind == LeftOut::kStray ? "stray" : "file";
    o += "\"><td class=\"f\">";
    FileName(o, files_[l.file]);
    o += "</td><td>";
    if (l.line > 0) AddInt(o, l.line);
    o += "</td><td>";
    AppendHtml(o, l.why);
    o += "</td></tr>\n";
    flush();
  }
  o += "</tbody></table></div>\n</section>\n";
}

void HtmlReport::RemoveStaleParts() const {
  if (folder_.empty()) return;
  FileId id;
  for (long part = parts_;; part++) {
    std::string path = folder_ + "/" + PartName(part);
    if (KindOfName(path, &id) != NameKind::kFile) break;
    // Only a page of a report: never a file of another kind that happens
    // to bear the name (a protocol file the run has read, say).
    constexpr std::string_view kStart = "<!DOCTYPE html>\n<html lang=\"ru\">";
    char start[kStart.size()];
    std::FILE* f = std::fopen(path.c_str(), "rb");
    bool page = f && std::fread(start, 1, sizeof start, f) == sizeof start &&
                std::string_view(start, sizeof start) == kStart;
    if (f) std::fclose(f);
    if (!page) break;
    Remove(path);
  }
  if (parts_ == 0) RemoveEmptyFolder(folder_.c_str());
}

bool HtmlReport::Write(std::FILE* out, const std::string& name, const PartOpener& openPart, std::string* error) {
  // A section that did not reach the scratch file (its file system full)
  // is told before anything is read back.
  if (std::fflush(records_) != 0 || std::ferror(records_)) {
    *error = "its temporary file in " + TemporaryFolder() + " failed: " + std::strerror(errno);
    return false;
  }
  std::vector<uint32_t> order = Order();
  const long n = static_cast<long>(subjects_);

  Links links;
  links.pages = !settings_.summaryOnly;
  links.table = n > 1;
  std::string folderPath;
  if (name != "-") {
    size_t slash = name.find_last_of("/\\");
    std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    size_t dot = base.rfind('.');
    std::string folder = (dot == std::string::npos || dot == 0 ? base : base.substr(0, dot)) + "_files";
    folder_ = dir + folder;
    if (links.pages && n > kOneFileSubjects) {
      links.report = base;
      links.folder = folder;
      folderPath = folder_;
    }
  }
  if (!folderPath.empty()) {
    FileId id;
    bool existed = IdOfName(folderPath.c_str(), &id);
    if (!MakeFolder(folderPath.c_str())) {
      *error = "cannot make the folder " + folderPath + ": " + std::strerror(errno);
      return false;
    }
    if (!existed) folderMade_ = folderPath;
  }

  std::string o;
  int writeError = 0;  // errno of the first write that failed
  auto flush = [&](std::FILE* f) {
    if (std::fwrite(o.data(), 1, o.size(), f) != o.size() && !writeError) writeError = errno ? errno : EIO;
    o.clear();
  };

  // The named pages of the subjects in one file.
  auto pageRules = [&](long from, long to) {
    std::string rules;
    Protocol p;
    int file;
    for (long id = from; id < to; id++) {
      Load(order[id], &p, &file);
      std::string utf8;
      AppendUtf8(utf8, p.subjectName);
      NamedPage(rules, id + 1, utf8);
    }
    return rules;
  };

  std::string title = "Показатели и формы агрессии, протоколов: " + std::to_string(n);
  bool pagesHere = links.pages && links.folder.empty();
  DocumentStart(o, title, settings_, pagesHere ? pageRules(0, n) : "");

  Head(o, links.folder);
  auto flushLarge = [&] {
    if (o.size() >= kFlushSize) flush(out);
  };
  // One subject's page is the whole report; with no pages (the summary
  // alone) the table's row is, since a group of one says nothing more.
  if (n > 1 || (n == 1 && !links.pages))
    Table(o, order, [&](std::string& to, long id) { SubjectHref(to, links, id); }, !links.pages, flushLarge);
  if (n > 1) Groups(o, flushLarge);
  if (!left_.empty()) LeftList(o, flushLarge);

  Ranks ranks(all_.percent);
  SubjectContext context{ranks, settings_.norms, links};
  auto subjects = [&](std::FILE* f, long from, long to) {
    Protocol p;
    int file;
    for (long id = from; id < to; id++) {
      Load(order[id], &p, &file);
      SubjectSection(o, id + 1, files_[file], p, context);
      if (o.size() >= kFlushSize) flush(f);
    }
  };
  if (pagesHere) subjects(out, 0, n);
  o += "</body>\n</html>\n";
  flush(out);

  // A large report's subjects, a file of kSubjectsPerPart at a time.
  for (long from = 0; !links.folder.empty() && from < n; from += kSubjectsPerPart) {
    long to = std::min(n, from + kSubjectsPerPart);
    std::string path = folderPath + "/" + PartName(links.PartOf(from + 1));
    std::string why;
    std::FILE* part = openPart(path, &why);
    if (!part) {
      *error = why;
      return false;
    }
    parts_++;
    std::string partTitle = "Испытуемые " + std::to_string(from + 1) + "–" + std::to_string(to) + " из " +
                            std::to_string(n);
    DocumentStart(o, partTitle, settings_, pageRules(from, to));
    o += "<header>\n<p><a href=\"../";
    AppendUrlPath(o, links.report);
    o += "\">← к сводке и таблице испытуемых</a></p>\n<h1>";
    o += partTitle;
    o += "</h1>\n</header>\n";
    subjects(part, from, to);
    o += "</body>\n</html>\n";
    flush(part);
  }
  if (writeError) {
    *error = std::strerror(writeError);
    return false;
  }
  if (failed_ || std::ferror(records_)) {
    *error = "its temporary file in " + TemporaryFolder() + " failed: read error";
    return false;
  }
  return true;
}
