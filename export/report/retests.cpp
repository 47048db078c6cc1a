#include "export/report/retests.h"

#include <algorithm>
#include <climits>

#include "export/measures/table.h"
#include "export/report/html.h"
#include "export/report/order.h"
#include "export/report/report.h"
#include "export/report/sections.h"

namespace report {
namespace {

// CP866: capitals to small letters, Ё and ё to е.
unsigned char Folded(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0x80 && c <= 0x8F) return static_cast<unsigned char>(c + 0x20);  // А-П
  if (c >= 0x90 && c <= 0x9F) return static_cast<unsigned char>(c + 0x50);  // Р-Я
  if (c == 0xF0 || c == 0xF1) return 0xA5;                                  // Ё, ё
  return c;
}

// The text's words, folded, one space between them.
void AddWords(std::string& key, std::string_view text, bool fold) {
  bool space = false;
  for (unsigned char c : text) {
    if (c == ' ' || c == '\t') {
      space = true;
      continue;
    }
    if (space && !key.empty() && key.back() != '\n') key += ' ';
    space = false;
    key += static_cast<char>(fold ? Folded(c) : c);
  }
}

uint64_t Digest(std::string_view s) {
  uint64_t h = 0xCBF29CE484222325;  // FNV-1a
  for (unsigned char c : s) h = (h ^ c) * 0x100000001B3;
  return h;
}

}  // namespace

std::string PersonKey(const Protocol& p) {
  std::string key;
  AddWords(key, p.subjectName, true);
  if (key.empty()) return key;
  key += '\n';
  AddWords(key, p.birthYear, false);
  return key;
}

void Retests::Add(uint32_t record, const Protocol& p) {
  std::string key = PersonKey(p);
  if (key.empty()) return;
  entries_.push_back({Digest(key), p.dated ? DateKey(p.date) : LONG_MAX, record});
}

void Retests::Find() {
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return a.person != b.person ? a.person < b.person : a.date < b.date;
  });
  for (size_t from = 0, to; from < entries_.size(); from = to) {
    int dates = 0;
    for (to = from; to < entries_.size() && entries_[to].person == entries_[from].person; to++)
      dates += entries_[to].date != LONG_MAX && (to == from || entries_[to].date != entries_[to - 1].date);
    if (dates < 2) continue;
    std::vector<uint32_t> records;
    for (size_t i = from; i < to; i++) records.push_back(entries_[i].record);
    people_.push_back(std::move(records));
  }
  entries_ = {};
  std::sort(people_.begin(), people_.end(), [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    return *std::min_element(a.begin(), a.end()) < *std::min_element(b.begin(), b.end());
  });
  for (size_t i = 0; i < people_.size(); i++)
    for (uint32_t r : people_[i]) personOf_[r] = static_cast<uint32_t>(i);
}

const std::vector<uint32_t>* Retests::Of(uint32_t record) const {
  auto at = personOf_.find(record);
  return at == personOf_.end() ? nullptr : &people_[at->second];
}

}  // namespace report

// The report's parts of it: the list in the head and the block on each of
// the person's pages.
namespace report {
namespace {

// To the page of the subject in table place id (from 1): from the report
// itself, from a subjects' file (inPart), or to the table's row when there
// are no pages.
void PageHref(std::string& o, const Links& links, long id, bool inPart) {
  if (!links.pages) {
    o += "#t";
    AddInt(o, id);
  } else if (inPart) {
    o += PartName(links.PartOf(id));
    o += "#s";
    AddInt(o, id);
  } else {
    SubjectHref(o, links, id);
  }
}

void AddChange(std::string& o, int change) {
  o += change > 0 ? "+" : change < 0 ? "−" : "";
  AddInt(o, change < 0 ? -change : change);
}

}  // namespace
}  // namespace report

std::string HtmlReport::RetestList(const report::Links& links) {
  const auto& people = retests_.people();
  if (people.empty()) return "";
  std::string o = "<p class=\"retested\"><b>Тестировались повторно</b> (";
  report::AddCount(o, static_cast<long>(people.size()), "человек", "человека", "человек");
  o += "): ";
  Protocol p;
  int file;
  for (size_t i = 0; i < people.size(); i++) {
    o += i ? "; " : "";
    for (size_t k = 0; k < people[i].size(); k++) {
      records_.Load(people[i][k], &p, &file);
      if (k == 0) {
        AppendHtmlCp866(o, p.subjectName);
        if (!p.birthYear.empty()) {
          o += ", ";
          AppendHtmlCp866(o, p.birthYear);
          o += "&nbsp;г.&nbsp;р.";
        }
        o += " — ";
      }
      o += k ? ", " : "";
      o += "<a href=\"";
      report::PageHref(o, links, place_[people[i][k]] + 1, false);
      o += "\">";
      report::AddTestDate(o, p);
      o += "</a>";
    }
  }
  o += ".</p>\n";
  return o;
}

std::string HtmlReport::RetestBlock(uint32_t record, const report::Links& links) {
  const std::vector<uint32_t>* person = retests_.Of(record);
  if (!person) return "";
  bool inPart = !links.folder.empty();
  std::string o = "<div class=\"retests\" data-protocols=\"";
  report::AddInt(o, static_cast<long>(person->size()));
  o += "\">\n<h3>Повторные тестирования: профиль по датам, %</h3>\n<div class=\"wide\"><table class=\"retest-table\">"
       "<thead><tr><th>Дата тестирования</th>";
  for (int m = 0; m < kMeasures; m++) report::Cell(o, "th", MeasureLabel(m));
  o += "</tr></thead><tbody>\n";
  Protocol p;
  int file;
  int16_t last[kMeasures] = {};
  for (size_t k = 0; k < person->size(); k++) {
    uint32_t r = (*person)[k];
    records_.Load(r, &p, &file);
    int16_t v[kMeasures];
    MeasureValues(v, p);
    o += r == record ? "<tr class=\"this\"><th>" : "<tr><th>";
    if (r != record) {
      o += "<a href=\"";
      report::PageHref(o, links, place_[r] + 1, inPart);
      o += "\">";
    }
    report::AddTestDate(o, p);
    o += r == record ? " (эта страница)" : "</a>";
    o += "</th>";
    for (int m = 0; m < kMeasures; m++) {
      o += "<td>";
      report::AddInt(o, v[m]);
      if (k > 0) {
        o += "<span class=\"change\"> (";
        report::AddChange(o, v[m] - last[m]);
        o += ")</span>";
      }
      o += "</td>";
    }
    o += "</tr>\n";
    std::copy(std::begin(v), std::end(v), std::begin(last));
  }
  o += "</tbody></table></div>\n<p class=\"note\">Тот же человек (те же фамилия и имя, без различия прописных "
       "и строчных, ё и е, и год рождения) в другие дни, у каждого протокола своя страница; в скобках — изменение "
       "с прошлого раза.</p>\n</div>\n";
  return o;
}
