// The subjects' table: a row per subject, linked to the subject's page.
#include "export/measures/cohort.h"
#include "export/report/html.h"
#include "export/report/sections.h"
#include "export/measures/table.h"

using report::AddInt;
using report::Cell;

namespace {

// Rows of the subjects' table laid out together.
constexpr long kTableBlock = 250;

// The head of each block's table, with the file column when there are
// several files.
std::string TableHead(bool files, bool norms) {
  std::string head = norms ? "<table class=\"subject-table with-norms\">" : "<table class=\"subject-table\">";
  head += "<colgroup><col class=\"col-number\"><col>"
                     "<col class=\"col-sex\"><col class=\"col-year\"><col class=\"col-age\"><col class=\"col-date\">";
  if (files) head += "<col class=\"col-file\">";
  for (int m = 0; m < kMeasures; m++) head += "<col class=\"col-measure\">";
  head += "</colgroup><thead><tr><th>№</th><th>Испытуемый</th><th>Пол</th><th>Год рожд.</th><th>Возраст</th>"
          "<th>Дата</th>";
  if (files) head += "<th>Файл</th>";
  for (int m = 0; m < kMeasures; m++) Cell(head, "th", MeasureLabel(m));
  head += "</tr></thead><tbody>\n";
  return head;
}

const char* SortWords(SortOrder sort) {
  switch (sort) {
    case SortOrder::kRead: return "по порядку чтения файлов";
    case SortOrder::kName: return "по фамилии и имени";
    case SortOrder::kDate: return "по дате тестирования";
    case SortOrder::kFile: return "по имени файла";
  }
  return "";
}

void PercentCells(std::string& o, const Protocol& p) {
  int16_t v[kMeasures];
  MeasureValues(v, p);
  for (int16_t x : v) {
    o += "<td>";
    AddInt(o, x);
    o += "</td>";
  }
}

// The T-scores, marked by level so that they stand out in print too: low
// ↓, raised ↑ and high ↑↑, those two in bold; — where no norm covers.
void TScoreCells(std::string& o, const Protocol& p, const ReportSettings& s) {
  Standing st[kMeasures];
  Standings(s.norms, s.levels, p, st);
  for (const Standing& x : st) {
    if (!x.norm) {
      o += "<td>—</td>";
      continue;
    }
    // No attributes: ten thousand rows are large enough, and the mark says the level.
    o += "<td>";
    bool up = x.level == NormLevel::kRaised || x.level == NormLevel::kHigh;
    if (up) o += "<b>";
    AddInt(o, x.t);
    o += x.level == NormLevel::kLow ? "↓" : x.level == NormLevel::kRaised ? "↑" : x.level == NormLevel::kHigh ? "↑↑" : "";
    if (up) o += "</b>";
    o += "</td>";
  }
}

}  // namespace

void HtmlReport::TableRow(std::string& o, long id, const Protocol& p, int file, const Href& href, bool plain) const {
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
  o += p.male ? "М" : "Ж";
  o += "</td><td>";
  AppendHtmlCp866(o, p.birthYear);
  o += "</td><td>";
  if (p.age == kNoAge)
    o += "—";
  else
    AddInt(o, p.age);
  o += "</td><td>";
  report::AddTestDate(o, p);
  o += "</td>";
  if (files_.size() > 1) {
    o += "<td class=\"file-cell\">";
    AddInt(o, file + 1);
    o += "</td>";
  }
  if (settings_.norms)
    TScoreCells(o, p, settings_);
  else
    PercentCells(o, p);
  o += "</tr>\n";
}

// The files by the numbers the table gives them, with their protocols.
void HtmlReport::FileLegend(std::string& o) const {
  o += "<p class=\"file-legend\">Файлы: ";
  bool first = true;
  for (size_t f = 0; f < files_.size(); f++) {
    if (byFile_[f].percent.size() == 0) continue;
    o += first ? "" : "; ";
    first = false;
    o += "<span data-file=\"";
    AddInt(o, static_cast<long>(f + 1));
    o += "\">";
    AddInt(o, static_cast<long>(f + 1));
    o += " — ";
    report::FileName(o, files_[f]);
    o += " (";
    AddInt(o, byFile_[f].percent.size());
    o += ")</span>";
  }
  o += ".</p>\n";
}

// In blocks of kTableBlock rows, each a table of its own with the same
// fixed columns, which a browser lays out only when scrolled to: ten
// thousand rows then open as fast as a few hundred.
void HtmlReport::Table(std::string& o, const std::vector<uint32_t>& order, const Href& href, bool plain,
                       const std::function<void()>& flush) {
  o += "<section class=\"list\" id=\"list\">\n<h2>Испытуемые</h2>\n<p class=\"note\">";
  o += settings_.norms ? "Шкалы и индексы — Т-баллы по нормам: ↓ низкий, ↑ повышенный, ↑↑ высокий уровень, "
                         "без знака — средний; «—» — норм для испытуемого нет"
                       // in the workbook's and the SPSS labels' words: the CSV's FA is the raw score
                       : "Шкалы — в процентах от максимума (%), IA и IV — индексы; сырые баллы — в книге Excel, CSV "
                         "и файлах SPSS";
  o += "; ";
  o += SortWords(settings_.sort);
  o += ".</p>\n";
  const std::string head = TableHead(files_.size() > 1, settings_.norms);
  const long n = static_cast<long>(records_.size());
  for (long id = 1; id <= n; id++) {
    if (id % kTableBlock == 1) {
      o += "<div class=\"table-block\">";
      o += head;
    }
    Protocol p;
    int file;
    records_.Load(order[id - 1], &p, &file);
    TableRow(o, id, p, file, href, plain);
    if (id % kTableBlock == 0 || id == n) o += "</tbody></table></div>\n";
    flush();
  }
  if (files_.size() > 1) FileLegend(o);
  o += "</section>\n";
}
