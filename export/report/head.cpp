// The report's head: what the report is, of what, and what was left out.
#include <algorithm>

#include "export/report/html.h"
#include "export/report/sections.h"
#include "export/read/utf8.h"
#include "scoring/protolayout.h"

using report::AddInt;
using report::FileName;

namespace {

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

// What the norms are, in their file's own words (its first comment, once,
// though it may begin with the word itself), and the levels' cut-offs.
void NormsLine(std::string& o, const ReportSettings& s, bool levels) {
  if (!s.norms) {
    o += "<p class=\"note\">Нормы не заданы: баллы показаны без Т-баллов и уровней. Проверенных норм у "
         "программы нет; свои нормы можно дать отдельным файлом (см. руководство).</p>\n";
    return;
  }
  std::string_view source = s.norms->source;
  for (std::string_view lead : {"Нормы:", "Нормы"})
    if (source.starts_with(lead)) {
      source.remove_prefix(lead.size());
      source.remove_prefix(std::min(source.size(), source.find_first_not_of(' ')));
      break;
    }
  o += "<p>Нормы: ";
  if (source.empty())
    o += "без описания в их файле";
  else
    AppendHtml(o, source);
  o += ". Т-баллы и уровни — по ним, для каждой шкалы по полу и возрасту испытуемого при тестировании";
  if (levels) {
    o += "; уровни: ";
    report::LevelRanges(o, s.levels);
  }
  o += ".</p>\n";
}

}  // namespace

void HtmlReport::Head(std::string& o, const std::string& folder) const {
  // A report of one subject is that subject's page, the head at its top:
  // the same named page, or the browser would begin a new one.
  o += records_.size() == 1 && !settings_.summaryOnly ? "<header class=\"single\" style=\"page:s1\">\n" : "<header>\n";
  if (!settings_.title.empty()) {
    o += "<p class=\"report-title\">";
    AppendHtml(o, settings_.title);
    o += "</p>\n";
  }
  o += "<h1>Показатели и формы агрессии</h1>\n<p class=\"instrument\">";
  AppendHtml(o, InstrumentName());
  o += ".</p>\n<p>Отчёт от ";
  o += settings_.date;
  o += ". Протоколов: <b>";
  AddInt(o, static_cast<long>(records_.size()));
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
    report::LeftCounts(o, left_);
    o += " — <a href=\"#left\">список</a>.</p>\n";
  }
  if (!warnings_.empty()) {
    o += "<p><b>Предупреждения:</b> ";
    report::AddCount(o, static_cast<long>(warnings_.size()), "протокол", "протокола", "протоколов");
    o += " с невозможными данными — <a href=\"#warnings\">список</a>.</p>\n";
  }
  // One subject's page states the levels beneath the profile.
  NormsLine(o, settings_, records_.size() != 1 || settings_.summaryOnly);
  if (settings_.namesReplaced)
    o += "<p class=\"note\">Фамилии испытуемых заменены кодами, профессии не указаны: соответствие кодов "
         "людям — в файле кодов, который хранится у психолога.</p>\n";
  o += retestList_;
  if (!folder.empty()) {
    o += "<p class=\"note\">Страницы испытуемых — в папке ";
    AppendHtml(o, folder);
    o += ", по ";
    AddInt(o, kSubjectsPerPart);
    o += " в файле; имя в таблице ведёт к странице.</p>\n";
  }
  o += "</header>\n";
}
