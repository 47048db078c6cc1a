#include "export/report/handout.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "export/files/platform.h"
#include "export/measures/cohort.h"
#include "export/measures/levels.h"
#include "export/measures/table.h"
#include "export/report/charts.h"
#include "export/report/descriptions.h"
#include "export/report/html.h"
#include "export/report/numbers.h"
#include "export/report/order.h"
#include "export/report/page.h"
#include "export/report/sections.h"

using report::AddCount;
using report::AddInt;

namespace {

// A measure's name with a capital, as a heading has it. The names begin
// with a Cyrillic small letter: а-п are D0 B0-BF, р-я D1 80-8F.
std::string Capitalised(const char* utf8) {
  std::string name = utf8;
  if (name.size() < 2) return name;
  auto lead = static_cast<unsigned char>(name[0]), next = static_cast<unsigned char>(name[1]);
  if (lead == 0xD0 && next >= 0xB0) {
    name[1] = static_cast<char>(next - 0x20);
  } else if (lead == 0xD1 && next <= 0x8F) {
    name[0] = '\xD0';
    name[1] = static_cast<char>(next + 0x20);
  }
  return name;
}

// One measure: its name and what the subject's score says, the bar with the
// norm's band, and what the measure is.
void MeasureRow(std::string& o, int m, int value, const Standing& s) {
  o += "<div class=\"handout-row\" data-m=\"";
  o += MeasureLabel(m);
  o += "\"><div class=\"handout-name\"><b>";
  o += Capitalised(MeasureName(m));
  o += "</b></div><div>";
  report::BarSvg(o, m, value, s.norm ? 6.5 : 10);
  if (s.norm) report::NormBand(o, m, *s.norm);
  o += "</svg></div><div class=\"handout-level\">";
  if (s.norm) {
    o += "<b>";
    o += NormLevelName(s.level);
    o += "</b> уровень";
  } else {
    AddInt(o, value);
    o += m < kScaleCount ? "&nbsp;% от максимума" : " из 100";
  }
  o += "</div><p class=\"handout-about\">";
  o += report::kDescriptions[m];
  o += "</p></div>\n";
}

// How to read the bars, with the norms or without.
void Legend(std::string& o, const ReportSettings& settings, bool covered) {
  o += "<p class=\"note\">Длина столбика — доля ответов, которые дали балл по шкале, от наибольшего возможного. ";
  if (covered) {
    o += "Полоска под ним — обычный диапазон для людей того же пола и возраста; уровень — по сравнению с ними (";
    report::LevelRanges(o, settings.levels);
    o += " по Т-баллам).";
  } else if (settings.norms) {
    o += "Для этого возраста и пола сравнительных данных нет, поэтому уровни не указаны.";
  } else {
    o += "Сравнительные данные (нормы) не заданы, поэтому уровни не указаны.";
  }
  o += "</p>\n";
}

void HandoutPage(std::string& o, long id, const Protocol& p, const ReportSettings& settings) {
  Standing s[kMeasures];
  Standings(settings.norms, settings.levels, p, s);
  bool covered = false;
  for (const Standing& x : s) covered = covered || x.norm;
  o += "<section class=\"handout\" id=\"h";
  AddInt(o, id);
  o += "\">\n";
  if (!settings.title.empty()) {
    o += "<p class=\"report-title\">";
    AppendHtml(o, settings.title);
    o += "</p>\n";
  }
  o += "<h1>Показатели и формы агрессии: заключение</h1>\n<h2>";
  AppendHtmlCp866(o, p.subjectName);
  o += "</h2>\n<p>Дата тестирования: ";
  report::AddTestDate(o, p);
  if (p.age != kNoAge) {
    o += ". Возраст: ";
    AddCount(o, p.age, "год", "года", "лет");
  }
  o += ".</p>\n<div class=\"handout-profile\">\n";
  int16_t v[kMeasures];
  MeasureValues(v, p);
  for (int m = 0; m < kMeasures; m++) MeasureRow(o, m, v[m], s[m]);
  o += "</div>\n";
  Legend(o, settings, covered);
  o += "<p class=\"note\">Результаты теста — не диагноз: их смысл обсуждается с психологом.</p>\n"
       "<div class=\"signature\"><span>Психолог (фамилия, подпись)</span><span>Дата</span></div>\n</section>\n";
}

}  // namespace

HandoutSink::HandoutSink(Output* output, ReportSettings settings) : Sink(output), settings_(std::move(settings)) {
  if (settings_.date.empty()) settings_.date = ReportDate();
}

bool HandoutSink::Finish(Outputs&, std::string* error) {
  if (!records_.Written(error)) return false;
  std::vector<uint32_t> order = report::SubjectOrder(settings_.sort, records_, files_);
  std::FILE* out = output()->stream();
  std::string o;
  Protocol p;
  int file;
  report::DocumentStart(o, "Заключения: " + std::to_string(order.size()), settings_, "", false);
  for (size_t id = 0; id < order.size(); id++) {
    records_.Load(order[id], &p, &file);
    HandoutPage(o, static_cast<long>(id + 1), p, settings_);
    if (o.size() > (1 << 16)) {
      if (std::fwrite(o.data(), 1, o.size(), out) != o.size()) break;
      o.clear();
    }
  }
  o += "</body>\n</html>\n";
  if (std::fwrite(o.data(), 1, o.size(), out) != o.size() || std::fflush(out) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  if (records_.Failed()) {
    *error = "its temporary file in " + TemporaryFolder() + " failed: read error";
    return false;
  }
  return true;
}
