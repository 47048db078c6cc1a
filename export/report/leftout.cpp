// The list of what was left out of the report, as standard error has it.
#include "export/report/html.h"
#include "export/report/sections.h"

void HtmlReport::LeftList(std::string& o, const std::function<void()>& flush) const {
  o += "<section class=\"left\" id=\"left\">\n<h2>Не вошли в отчёт</h2>\n<p>";
  report::LeftCounts(o, left_);
  o += ". Те же сообщения программа выводит в поток ошибок (по-русски — в русской локали).</p>\n<div class=\"wide\"><table class=\"left-table\">"
       "<thead><tr><th>Файл</th><th>Строка</th><th>Что не так</th></tr></thead><tbody>\n";
  for (const Left& l : left_) {
    o += "<tr data-kind=\"";
    o += l.kind == LeftOut::kProtocol ? "protocol" : l.kind == LeftOut::kStray ? "stray" : "file";
    o += "\"><td class=\"file-cell\">";
    report::FileName(o, files_[l.file]);
    o += "</td><td>";
    if (l.line > 0) report::AddInt(o, l.line);
    o += "</td><td>";
    AppendHtml(o, l.why);
    o += "</td></tr>\n";
    flush();
  }
  o += "</tbody></table></div>\n</section>\n";
}

// The protocols in the report whose data cannot be right, apart from what
// was left out.
void HtmlReport::WarningList(std::string& o, const std::function<void()>& flush) const {
  o += "<section class=\"warnings\" id=\"warnings\">\n<h2>Предупреждения</h2>\n<p>";
  report::AddCount(o, static_cast<long>(warnings_.size()), "протокол вошёл", "протокола вошли", "протоколов вошли");
  o += " в отчёт как записаны, хотя их данные не могут быть верны: исправьте запись по бланку.</p>\n<div class=\"wide\"><table class=\"left-table\">"
       "<thead><tr><th>Файл</th><th>Строка</th><th>Что не так</th></tr></thead><tbody>\n";
  for (const Left& w : warnings_) {
    o += "<tr><td class=\"file-cell\">";
    report::FileName(o, files_[w.file]);
    o += "</td><td>";
    report::AddInt(o, w.line);
    o += "</td><td>";
    AppendHtml(o, w.why);
    o += "</td></tr>\n";
    flush();
  }
  o += "</tbody></table></div>\n</section>\n";
}
