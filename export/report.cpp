#include "export/report.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "export/html.h"
#include "export/platform.h"
#include "export/table.h"

namespace {

constexpr int kAxisTicks[] = {0, 25, 50, 75, 100};
constexpr size_t kFlushSize = 1 << 16;

// A file as the text names it: standard input, given as -, in words.
void FileName(std::string& o, std::string_view file) {
  if (file == "-")
    o += "стандартный ввод";
  else
    AppendHtml(o, file);
}

// Screen: one column up to a comfortable line length; below 40rem the
// chart rows put the name above the bar. Print: A4, a page per section,
// black and white: the bars are told apart by fill pattern and label.
constexpr char kStyle[] = R"css(
:root{color:#111;background:#fff;font:16px/1.35 "DejaVu Sans","Segoe UI",Arial,sans-serif}
body{max-width:62rem;margin:0 auto;padding:1rem}
h1{font-size:1.45rem;margin:0 0 .4rem}
h2{font-size:1.3rem;margin:0 0 .3rem;overflow-wrap:anywhere}
h3{font-size:1rem;margin:1rem 0 .35rem}
p{margin:.3rem 0;overflow-wrap:anywhere}
.note,.src,.ch small,.ax,dt{color:#444}
.note,.src{font-size:.85rem}
section{border-top:2px solid #111;margin-top:2rem;padding-top:1rem}
dl{display:grid;grid-template-columns:max-content 1fr;gap:.1rem 1rem;margin:.5rem 0}
dd{margin:0;overflow-wrap:anywhere}
.ch{display:grid;grid-template-columns:minmax(9rem,17rem) 1fr 9rem;align-items:center;gap:.2rem .6rem}
.r{display:contents}
.ch .n{grid-column:1}
.ch svg{display:block;width:100%;height:1.1rem;overflow:visible}
.ch small{display:block}
.ch .x{margin-top:.5rem}
.ch .d svg{height:1.9rem}
.ax{grid-column:2;position:relative;height:1.1rem;font-size:.75rem}
.ax span{position:absolute;transform:translateX(-50%)}
.v{white-space:nowrap;font-variant-numeric:tabular-nums}
.t{fill:#fff;stroke:#777}
.g{stroke:#bbb}
.b{fill:#555}
.i{fill:url(#stripes);stroke:#111}
.w,.h,.k,.t,.g,.i{vector-effect:non-scaling-stroke}
.w{stroke:#000;stroke-width:1.5}
.h{stroke:#fff;stroke-width:4.5}
.k{fill:none;stroke:#000;stroke-width:2}
.p{stroke:#777;stroke-width:4.5;stroke-linecap:round;vector-effect:non-scaling-stroke}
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
@media (max-width:40rem){
body{padding:.5rem}
.ch{grid-template-columns:1fr 8.5rem}
.ch .n{grid-column:1/-1;margin-top:.3rem}
.ax{grid-column:1}
.a{font-size:.72rem}
.a td{min-width:0;padding:.05rem .15rem}
.s{font-size:.8rem}
.s td,.s th{padding:.1rem .3rem}
.s .f{display:none}
}
@page{size:A4;margin:12mm}
@media print{
:root{font-size:10pt}
body{max-width:none;padding:0}
section{border:0;margin:0;padding:0;break-before:page}
header+section{break-before:auto}
header{margin-bottom:.6rem}
h3{margin:.7rem 0 .25rem}
.ch{row-gap:.12rem}
.ch .d svg{height:1.45rem}
.ch .x{margin-top:.3rem}
.s td,.s th{padding:.05rem .45rem}
}
)css";

// The stripes that mark an index bar; referenced from every chart.
constexpr char kDefs[] =
    R"(<svg width="0" height="0" style="position:absolute" aria-hidden="true"><defs>)"
    R"(<pattern id="stripes" width="2" height="10" patternUnits="userSpaceOnUse">)"
    R"(<rect width="2" height="10" fill="#fff"/><rect width="1" height="10" fill="#111"/></pattern>)"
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

void ChartAxis(std::string& o) {
  o += R"(<div class="ax" aria-hidden="true">)";
  for (int t : kAxisTicks) {
    o += R"(<span style="left:)";
    AddInt(o, t);
    o += "%\">";
    AddInt(o, t);
    o += "</span>";
  }
  o += "</div>\n";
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

// One bar of a profile: the measure's value on the 0-100 axis.
void BarSvg(std::string& o, int m, double value) {
  o += R"(<svg viewBox="0 0 100 10" preserveAspectRatio="none" aria-hidden="true">)";
  o += kTrack;
  o += m < kScaleCount ? R"(<rect class="b" height="10" width=")" : R"(<rect class="i" height="10" width=")";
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

// The registration fields under the labels the protocol gives them, without
// its ": ".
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

// id is the section's place among the subjects, from 1, for links to it
// (report.html#s1 is the first subject).
void SubjectSection(std::string& o, long id, std::string_view file, const Protocol& p) {
  o += R"(<section class="subject" id="s)";
  AddInt(o, id);
  o += R"(" data-file=")";
  AppendHtml(o, file);
  o += R"(" data-protocol=")";
  AddInt(o, p.number);
  o += R"(" data-line=")";
  AddInt(o, p.line);
  o += "\">\n<h2>";
  AppendHtmlCp866(o, p.subjectName);
  o += "</h2>\n<p class=\"src\">Файл ";
  FileName(o, file);
  o += ", протокол ";
  AddInt(o, p.number);
  o += ", строка ";
  AddInt(o, p.line);
  o += "</p>\n";
  Fields(o, p);
  o += "<h3>Профиль: доля баллов от числа вопросов шкалы, %</h3>\n<div class=\"ch\">\n";
  ChartAxis(o);
  int16_t v[kMeasures];
  MeasureValues(v, p);
  for (int m = 0; m < kMeasures; m++) {
    if (m == kScaleCount) o += "</div>\n<h3>Индексы</h3>\n<div class=\"ch\">\n";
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
    o += "\">";
    NameCell(o, m);
    o += "<div>";
    BarSvg(o, m, v[m]);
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
    o += "</div></div>\n";
  }
  o += "</div>\n<h3>Ответы</h3>\n";
  AnswerTable(o, p);
  o += "</section>\n";
}

// The points beneath, the box over them. A subject's point is a round dot:
// a zero-length line with round caps, which stays round however the strip
// is stretched. A large group's points are written out as they come, so
// that the text held stays small.
void DistributionSvg(std::string& o, std::FILE* out, const GroupStats& g, int m, const MeasureSummary& s) {
  o += R"(<svg viewBox="0 0 100 20" preserveAspectRatio="none" aria-hidden="true">)"
       R"(<rect class="t" width="100" height="20"/><path class="g" d="M25 0V20M50 0V20M75 0V20"/>)";
  // Equal values stack in up to kLevels rows about the middle, then
  // draw over each other.
  constexpr int kLevels = 7;
  constexpr double kStep = 2.5;
  o += R"(<path class="p" d=")";
  for (int v = 0; v <= kMaxMeasure; v++) {
    long c = g.CountAt(m, v);
    for (long j = 0; j < c; j++) {
      int level = static_cast<int>(j % kLevels);
      double y = 10 + (level % 2 ? -1 : 1) * ((level + 1) / 2) * kStep;
      o += 'M';
      AddInt(o, v);
      o += ' ';
      AddX(o, y);
      o += "h0";
      if (o.size() >= kFlushSize) {
        std::fwrite(o.data(), 1, o.size(), out);
        o.clear();
      }
    }
  }
  o += "\"/>";
  // The box: quartiles and median; the whiskers reach the minimum and maximum.
  char box[192];
  std::snprintf(box, sizeof box, R"(<path class="k" d="M%g 10H%gM%g 10H%gM%g 4H%gV16H%gZM%g 2V18"/>)",
                static_cast<double>(s.min), s.q1, s.q3, static_cast<double>(s.max), s.q1, s.q3, s.q1,
                s.median);
  o += box;
  o += "</svg>";
}

void GroupSection(std::string& o, std::FILE* out, const std::string& name, const GroupStats& g) {
  MeasureSummary s[kMeasures];
  for (int m = 0; m < kMeasures; m++) s[m] = g.Summary(m);

  o += R"(<section class="group" data-group=")";
  AppendHtml(o, name);
  o += R"(" data-n=")";
  AddInt(o, g.size());
  o += "\">\n<h2>";
  if (name.empty()) {
    o += "Группа: все протоколы";
  } else {
    o += "Группа: файл ";
    FileName(o, name);
  }
  o += "</h2>\n<p>Испытуемых (N): <b>";
  AddInt(o, g.size());
  o += "</b></p>\n<div class=\"wide\"><table class=\"s\"><thead><tr><th>Шкала, индекс, %</th><th>Среднее</th>"
       "<th>Ст. откл.</th><th>Медиана</th><th>Мин.</th><th>Макс.</th></tr></thead><tbody>\n";
  for (int m = 0; m < kMeasures; m++) {
    o += R"(<tr data-m=")";
    o += MeasureLabel(m);
    o += "\"><th><b>";
    o += MeasureLabel(m);
    o += "</b><span class=\"f\"> ";  // left out on a phone, where the charts below name them
    o += MeasureName(m);
    o += "</span></th>";
    for (double v : {s[m].mean, s[m].sd, s[m].median}) {
      o += R"(<td data-v=")";
      AddData(o, v);
      o += "\">";
      AddDecimal(o, v);
      o += "</td>";
    }
    for (int v : {s[m].min, s[m].max}) {
      o += R"(<td data-v=")";
      AddInt(o, v);
      o += "\">";
      AddInt(o, v);
      o += "</td>";
    }
    o += "</tr>\n";
  }
  o += "</tbody></table></div>\n";

  o += "<h3>Средний профиль, %: черта — среднее ± стандартное отклонение</h3>\n<div class=\"ch\">\n";
  ChartAxis(o);
  for (int m = 0; m < kMeasures; m++) {
    o += "<div class=\"r\">";
    NameCell(o, m);
    o += "<div>";
    BarSvg(o, m, s[m].mean);
    // The whisker in black on a white halo, to stand out on the bar too.
    char whisker[64];
    std::snprintf(whisker, sizeof whisker, "M%g 5H%g", std::max(0.0, s[m].mean - s[m].sd),
                  std::min(100.0, s[m].mean + s[m].sd));
    for (const char* cls : {"h", "w"}) {
      o += "<path class=\"";
      o += cls;
      o += "\" d=\"";
      o += whisker;
      o += "\"/>";
    }
    o += "</svg></div><div class=\"v\"><b>";
    AddDecimal(o, s[m].mean);
    o += "</b> ± ";
    AddDecimal(o, s[m].sd);
    o += "</div></div>\n";
  }
  o += "</div>\n<h3>Распределение, %: точка — испытуемый; прямоугольник — от первого до третьего квартиля, "
       "черта в нём — медиана, усы — от минимума до максимума</h3>\n<div class=\"ch\">\n";
  ChartAxis(o);
  for (int m = 0; m < kMeasures; m++) {
    o += "<div class=\"r\">";
    NameCell(o, m);
    o += "<div class=\"d\">";
    DistributionSvg(o, out, g, m, s[m]);
    o += "</div><div class=\"v\">медиана ";
    AddDecimal(o, s[m].median);
    o += "</div></div>\n";
  }
  o += "</div>\n</section>\n";
}

}  // namespace

HtmlReport::~HtmlReport() {
  if (sections_) std::fclose(sections_);
}

bool HtmlReport::Open(std::string* error) {
  errno = 0;
  sections_ = TemporaryFile();
  if (!sections_)
    *error = "cannot make a temporary file in " + TemporaryFolder() + ": " + std::strerror(errno);
  return sections_ != nullptr;
}

void HtmlReport::BeginFile(std::string_view file) { files_.push_back(Group{std::string(file), {}}); }

void HtmlReport::Add(const Protocol& p) {
  int16_t v[kMeasures];
  MeasureValues(v, p);
  files_.back().stats.Add(v);
  buffer_.clear();
  SubjectSection(buffer_, ++subjects_, files_.back().name, p);
  std::fwrite(buffer_.data(), 1, buffer_.size(), sections_);
}

bool HtmlReport::Write(std::FILE* out, int skipped) {
  GroupStats all;
  int contributing = 0;
  for (const Group& f : files_) {
    all.Merge(f.stats);
    contributing += f.stats.size() > 0;
  }
  std::string& o = buffer_;
  o.clear();
  o += "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
       "<title>Показатели и формы агрессии, протоколов: ";
  AddInt(o, all.size());
  o += "</title>\n<style>";
  o += kStyle;
  o += "</style>\n</head>\n<body>\n";
  o += kDefs;
  o += "<header>\n<h1>Показатели и формы агрессии</h1>\n<p>Протоколов: <b>";
  AddInt(o, all.size());
  o += "</b>. Файлы: ";
  for (size_t i = 0; i < files_.size(); i++) {
    if (i > 0) o += ", ";
    FileName(o, files_[i].name);
    o += " (";
    AddInt(o, files_[i].stats.size());
    o += ")";
  }
  o += ".</p>\n";
  if (skipped > 0) {
    o += "<p><b>Не вошли в отчёт: ";
    AddInt(o, skipped);
    o += "</b> (повреждённые протоколы, строки вне протоколов или нечитаемые файлы; "
         "подробности — в сообщениях программы).</p>\n";
  }
  o +=
      "<p class=\"note\">Баллы без норм и без толкования: проверенных норм у программы нет.</p>\n</header>\n";
  if (all.size() > 1) GroupSection(o, out, "", all);
  // Each file is a group of its own (usually a class or a study) when
  // several files brought protocols.
  if (contributing > 1)
    for (const Group& f : files_)
      if (f.stats.size() > 1) GroupSection(o, out, f.name, f.stats);
  std::fwrite(o.data(), 1, o.size(), out);

  // A section that did not reach the scratch file (its file system full)
  // is told before rewind clears the error.
  bool kept = std::fflush(sections_) == 0 && !std::ferror(sections_);
  std::rewind(sections_);
  char chunk[1 << 16];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, sections_)) > 0) std::fwrite(chunk, 1, n, out);
  bool readBack = !std::ferror(sections_);
  std::fputs("</body>\n</html>\n", out);
  return kept && readBack;
}
