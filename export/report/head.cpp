// The report's head: what the report is, of what, and what was left out.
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

}  // namespace

void HtmlReport::Head(std::string& o, const std::string& folder) const {
  o += "<header>\n";
  if (!settings_.title.empty()) {
    o += "<p class=\"report-title\">";
    AppendHtml(o, settings_.title);
    o += "</p>\n";
  }
  o += "<h1>Показатели и формы агрессии</h1>\n<p>";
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
