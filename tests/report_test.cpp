// The HTML report of the exporter: its numbers against the CSV's, its
// groups, text that looks like markup, and the page as a browser prints it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "console/cp866.h"
#include "data/subject.h"
#include "export/measures/groupstats.h"
#include "export/measures/levels.h"
#include "scoring/protocol.h"
#include "tests/harness.h"
#include "tests/tmux_pane.h"

namespace {

struct Person {
  std::string name, profession;  // UTF-8
  double yes;                    // share of yes answers
  // As typed into the form; empty: made up from the person's place.
  std::string year = "", date = "", sex = "";
};

// Appends one protocol per person to file, written by the program itself;
// answers are drawn with the person's share of yes answers.
void WriteProtocols(const std::string& file, const std::vector<Person>& people, unsigned seed) {
  std::filesystem::remove("protokol.txt");
  if (std::filesystem::exists(file)) std::filesystem::rename(file, "protokol.txt");
  int n = 0;
  for (const Person& person : people) {
    SubjectRecord r{};
    std::string name = Cp866(person.name), profession = Cp866(person.profession);
    std::snprintf(r.subjectName, sizeof r.subjectName, "%s", name.c_str());
    std::snprintf(r.profession, sizeof r.profession, "%s", profession.c_str());
    std::string year = person.year.empty() ? std::to_string(1950 + n * 7 % 50) : person.year;
    std::string date = person.date.empty() ? std::to_string(10 + n % 18) + ".03.2024" : person.date;
    std::snprintf(r.birthYear, sizeof r.birthYear, "%s", year.c_str());
    std::strcpy(r.sex, !person.sex.empty() ? Cp866(person.sex).c_str() : n % 2 ? "М"_cp : "ж"_cp);
    std::snprintf(r.testDate, sizeof r.testDate, "%s", date.c_str());
    AnswerSheet sheet{};
    for (int16_t& a : sheet.answers) {
      seed = seed * 1103515245 + 12345;
      a = ((seed >> 8) % 1000) < person.yes * 1000;
    }
    ScriptPresenter p({key::kEsc});
    RunScript(p, [&] { WriteProtocol(r, sheet); });
    n++;
  }
  std::filesystem::rename("protokol.txt", file);
}

// Runs the exporter with args in the current directory, stderr to err.txt;
// env goes before it (InRussian()).
int Export(const std::string& args, const std::string& env = "") {
  std::string cmd = env + AI_EXPORT_BINARY + " " + args + " 2>err.txt";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Unescape(std::string s) {
  const std::pair<const char*, const char*> refs[] = {{"&lt;", "<"},  {"&gt;", ">"},        {"&quot;", "\""},
                                                      {"&#39;", "'"}, {"&nbsp;", "\u00A0"}, {"&amp;", "&"}};
  for (auto [from, to] : refs)
    for (size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, std::strlen(from), to);
  return s;
}

// Every text between open and the next close, in order.
std::vector<std::string> Between(const std::string& s, const std::string& open, const std::string& close) {
  std::vector<std::string> found;
  for (size_t at = 0; (at = s.find(open, at)) != std::string::npos;) {
    at += open.size();
    size_t end = s.find(close, at);
    if (end == std::string::npos) break;
    found.push_back(s.substr(at, end - at));
    at = end + close.size();
  }
  return found;
}

std::string First(const std::string& s, const std::string& open, const std::string& close) {
  std::vector<std::string> found = Between(s, open, close);
  return found.empty() ? "" : found[0];
}

// The value of the first attribute name="..." in s.
std::string Attr(const std::string& s, const std::string& name) { return First(s, " " + name + "=\"", "\""); }

std::string NoSpace(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
  return s;
}

// The report's sections in document order: the table ("list"), the
// groups, what was left out ("left") and the subjects.
struct Sections {
  std::vector<std::string> groups, subjects, list, left, comparisons, warnings;
  std::vector<std::string> order;  // their classes
};

Sections Parse(const std::string& html) {
  Sections s;
  std::vector<std::string> parts = Split(html, "<section class=\"");
  for (size_t i = 1; i < parts.size(); i++) {
    std::string kind = parts[i].substr(0, parts[i].find('"'));
    (kind == "group"        ? s.groups
     : kind == "list"       ? s.list
     : kind == "left"       ? s.left
     : kind == "comparison" ? s.comparisons
     : kind == "warnings"   ? s.warnings
                            : s.subjects)
        .push_back(parts[i]);
    s.order.push_back(kind);
  }
  return s;
}

// The cells of a table row, markup inside them stripped.
std::vector<std::string> Cells(const std::string& tr) {
  std::vector<std::string> cells;
  for (size_t at = 0; (at = tr.find("<t", at)) != std::string::npos;) {
    char kind = tr[at + 2];
    if (kind != 'd' && kind != 'h') {
      at += 2;
      continue;
    }
    size_t from = tr.find('>', at) + 1, to = tr.find(std::string("</t") + kind + ">", from);
    std::string plain;
    bool tag = false;
    for (char c : tr.substr(from, to - from)) {
      if (c == '<') tag = true;
      if (!tag) plain += c;
      if (c == '>') tag = false;
    }
    cells.push_back(Unescape(plain));
    at = to;
  }
  return cells;
}

// The table's rows: id="tN" and the cells.
std::vector<std::pair<std::string, std::vector<std::string>>> TableRows(const std::string& list) {
  std::vector<std::pair<std::string, std::vector<std::string>>> rows;
  for (const std::string& tr : Between(list, "<tr id=\"", "</tr>"))
    rows.emplace_back(tr.substr(0, tr.find('"')), Cells(tr));
  return rows;
}

// CSV columns: 8 fields, 75 answers, 8 raw scores, 8 percentages, IA, IV.
constexpr int kAnswer0 = 8, kRaw0 = kAnswer0 + kItemCount, kPct0 = kRaw0 + kScaleCount,
              kIA = kPct0 + kScaleCount, kT0 = kIA + 4;  // after IV, test_date_iso and age

std::vector<std::vector<std::string>> CsvRows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> records = Split(csv, "\r\n");
  for (size_t i = 1; i + 1 < records.size(); i++) rows.push_back(Split(records[i], ","));
  return rows;
}

std::string ChromiumBinary() {
  for (const char* name : {"chromium-headless-shell", "chromium"}) {
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) return name;
  }
  return "";
}

// Headless, with a profile of its own, offline, bounded in time. The
// sandbox is off because it cannot start as root, and the page is our own;
// /dev/shm is left alone, being small in containers.
int Chromium(const std::string& browser, const std::string& what, const std::string& url) {
  std::filesystem::remove_all("profile");
  std::string cmd =
      "timeout 90 " + browser +
      " --headless --no-sandbox --disable-dev-shm-usage --disable-gpu --user-data-dir=profile --no-first-run"
      " --disable-background-networking --disable-component-update"
      " --host-resolver-rules='MAP * ~NOTFOUND' --hide-scrollbars " +
      what + " '" + url + "' >chromium.txt 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  while (n-- > 0) out += s;
  return out;
}

}  // namespace

TEST(ReportGroupStats, QuantilesMeanAndDeviation) {
  struct Case {
    std::vector<int> values;
    double mean, sd, median, q1, q3;
    int min, max;
  } const cases[] = {
      {{40}, 40, 0, 40, 40, 40, 40, 40},
      {{0, 100}, 50, 70.7107, 50, 25, 75, 0, 100},
      {{10, 20, 30, 40}, 25, 12.9099, 25, 17.5, 32.5, 10, 40},
      {{30, 10, 20}, 20, 10, 20, 15, 25, 10, 30},
      {{5, 5, 5, 5, 95}, 23, 40.2492, 5, 5, 5, 5, 95},
  };
  for (const Case& c : cases) {
    GroupStats g;
    for (int v : c.values) {
      int16_t m[kMeasures] = {};
      m[kMeasureIV] = static_cast<int16_t>(v);
      g.Add(m);
    }
    SCOPED_TRACE(testing::PrintToString(c.values));
    MeasureSummary s = g.Summary(kMeasureIV);
    EXPECT_NEAR(s.mean, c.mean, 1e-4);
    EXPECT_NEAR(s.sd, c.sd, 1e-4);
    EXPECT_DOUBLE_EQ(s.median, c.median);
    EXPECT_DOUBLE_EQ(s.q1, c.q1);
    EXPECT_DOUBLE_EQ(s.q3, c.q3);
    EXPECT_EQ(s.min, c.min);
    EXPECT_EQ(s.max, c.max);
    EXPECT_EQ(g.Summary(0).max, 0);  // the other measures saw only zeros
  }
}

// A T-score's level on each side of each cut-off, the usual ones and others.
TEST(ReportLevels, EachSideOfEachCutOff) {
  const struct {
    LevelCuts cuts;
    std::vector<std::pair<int, NormLevel>> scores;
  } cases[] = {
      {{}, {{0, NormLevel::kLow}, {39, NormLevel::kLow}, {40, NormLevel::kAverage}, {59, NormLevel::kAverage},
            {60, NormLevel::kRaised}, {69, NormLevel::kRaised}, {70, NormLevel::kHigh}, {120, NormLevel::kHigh}}},
      {{45, 55, 65}, {{44, NormLevel::kLow}, {45, NormLevel::kAverage}, {54, NormLevel::kAverage},
                      {55, NormLevel::kRaised}, {64, NormLevel::kRaised}, {65, NormLevel::kHigh}}},
  };
  for (const auto& c : cases)
    for (auto [t, level] : c.scores) EXPECT_EQ(NormLevelOf(t, c.cuts), level) << c.cuts.average << " T " << t;
  LevelCuts cuts;
  std::string error;
  ASSERT_TRUE(ParseLevelCuts("45,55,65", &cuts, &error)) << error;
  EXPECT_EQ(std::tuple(cuts.average, cuts.raised, cuts.high), std::tuple(45, 55, 65));
}

// Every number a subject's page shows is the CSV's, and every group's
// statistics are those worked out here from the CSV's columns.
TEST(ReportCommand, NumbersMatchTheCsv) {
  TempDir dir;
  WriteProtocols("a.txt",
                 {{"Иванова Анна", "врач", 0.2},
                  {"Петров-Водкин Кузьма", "художник", 0.5},
                  {"Сидоров Иван", "студент", 0.8},
                  {"Орлова Вера", "учитель", 0.35},
                  {"Смирнов Олег", "инженер", 0.65}},
                 7);
  WriteProtocols(
      "b.txt", {{"Кузнецова Мария", "врач", 1}, {"Зайцев Пётр", "водитель", 0}, {"Ли Ян", "повар", 0.5}}, 11);
  ASSERT_EQ(Export("--html report.html -o results.csv a.txt b.txt"), 0) << dir.Read("err.txt");
  EXPECT_EQ(dir.Read("err.txt"), "");
  std::vector<std::vector<std::string>> rows = CsvRows(dir.Read("results.csv"));
  ASSERT_EQ(rows.size(), 8u);
  Sections s = Parse(dir.Read("report.html"));
  std::vector<std::string> order = {"list"};
  order.resize(1 + 7, "group");
  order.resize(1 + 7 + 1, "comparison");  // the sexes
  order.resize(1 + 7 + 1 + 8, "subject");
  EXPECT_EQ(s.order, order);
  ASSERT_EQ(s.subjects.size(), rows.size());

  for (size_t n = 0; n < rows.size(); n++) {
    const std::vector<std::string>& row = rows[n];
    const std::string& page = s.subjects[n];
    SCOPED_TRACE(row[3]);
    EXPECT_EQ(Attr(page, "data-file"), row[0]);
    EXPECT_EQ(Attr(page, "data-protocol"), row[1]);
    EXPECT_EQ(Attr(page, "data-line"), row[2]);
    EXPECT_EQ(Unescape(First(page, "<h2>", "</h2>")), row[3]);
    std::vector<std::string> fields = Between(First(page, "<dl class=\"fields\">", "</dl>"), "<dd>", "</dd>");
    for (std::string& f : fields) f = Unescape(f);
    EXPECT_EQ(fields, std::vector<std::string>(row.begin() + 3, row.begin() + 8));

    // Without norms nothing pretends to a level, and the page says why.
    EXPECT_NE(page.find("Нормы не заданы: Т-баллов и уровней нет."), std::string::npos);
    EXPECT_EQ(page.find("data-level"), std::string::npos);
    EXPECT_EQ(page.find("data-t="), std::string::npos);
    // The bars: raw score, item count and percentage per scale, then IA, IV.
    std::vector<std::string> got, want;
    for (const std::string& bar : Between(page, "<div class=\"chart-row\"", ">"))
      got.push_back(Attr(bar, "data-m") + " " + Attr(bar, "data-raw") + " " + Attr(bar, "data-items") + " " +
                    Attr(bar, "data-pct"));
    for (int k = 0; k < kScaleCount; k++)
      want.push_back(std::string(ScaleLabels[k]) + " " + row[kRaw0 + k] + " " +
                     std::to_string(ScaleSizes[k]) + " " + row[kPct0 + k]);
    want.push_back("IA   " + row[kIA]);
    want.push_back("IV   " + row[kIA + 1]);
    EXPECT_EQ(got, want);

    // The percentile rank among all subjects: those below and half of those
    // at the same value, in percent.
    std::vector<std::string> ranks, wantRanks;
    for (const std::string& bar : Between(page, "<div class=\"chart-row\"", ">")) ranks.push_back(Attr(bar, "data-pr"));
    for (int m = 0; m < kMeasures; m++) {
      double below = 0, at = 0, x = std::stod(row[kPct0 + m]);
      for (const auto& other : rows) {
        double y = std::stod(other[kPct0 + m]);
        below += y < x;
        at += y == x;
      }
      wantRanks.push_back(std::to_string(std::lround(100 * (below + at / 2) / static_cast<double>(rows.size()))));
    }
    EXPECT_EQ(ranks, wantRanks);

    // The answer table: every item once, with the CSV's answer, in the
    // column of its scale; the cells marked as scoring add up to the raw scores.
    std::vector<std::string> answers(kItemCount), counted(kScaleCount, "0");
    std::string table = page.substr(page.find("<table class=\"answer-table\">"));
    table = table.substr(0, table.find("</table>"));
    for (const std::string& tr : Between(table, "<tr>", "</tr>")) {
      if (tr.find("<th>") != std::string::npos) continue;
      std::vector<std::string> cells = Between(tr, "<td", "</td>");  // ' class="scored">9&nbsp;−', '>'
      ASSERT_EQ(cells.size(), static_cast<size_t>(kScaleCount)) << tr;
      for (int k = 0; k < kScaleCount; k++) {
        std::string cell = cells[k].substr(cells[k].find('>') + 1);
        if (cell.empty()) continue;
        std::vector<std::string> parts = Split(cell, "&nbsp;");
        ASSERT_EQ(parts.size(), 2u) << cell;
        int item = std::atoi(parts[0].c_str()) - 1;
        ASSERT_TRUE(item >= 0 && item < kItemCount) << cell;
        EXPECT_EQ(ItemPlaces[item].scale, k) << "item " << item + 1;
        EXPECT_EQ(answers[item], "") << "item " << item + 1 << " twice";
        EXPECT_TRUE(parts[1] == "+" || parts[1] == "−") << cell;
        answers[item] = parts[1] == "+" ? "1" : "0";
        if (cells[k].starts_with(" class=\"scored\">")) counted[k] = std::to_string(std::stoi(counted[k]) + 1);
      }
    }
    EXPECT_EQ(answers, std::vector<std::string>(row.begin() + kAnswer0, row.begin() + kRaw0));
    EXPECT_EQ(counted, std::vector<std::string>(row.begin() + kRaw0, row.begin() + kPct0));
  }

  // The groups: all protocols, each file, each sex, each age band with
  // two or more (45-59: 53 and 46; 60 and over: the rest); statistics of the
  // percentages and indices, and of the raw scores: mean, sample deviation,
  // median, min, max.
  using Row = std::vector<std::string>;
  auto age = [](const Row& r) { return std::stoi(r[7].substr(r[7].size() - 4)) - std::stoi(r[5]); };
  const struct {
    std::string kind, heading;
    std::function<bool(size_t, const Row&)> in;
  } groups[] = {
      {"all", "все протоколы", [](size_t, const Row&) { return true; }},
      {"file", "файл a.txt", [](size_t i, const Row&) { return i < 5; }},
      {"file", "файл b.txt", [](size_t i, const Row&) { return i >= 5; }},
      {"sex", "мужчины", [](size_t, const Row& r) { return r[6] == "Мужской"; }},
      {"sex", "женщины", [](size_t, const Row& r) { return r[6] == "Женский"; }},
      {"age", "45–59 лет", [&](size_t, const Row& r) { return age(r) >= 45 && age(r) < 60; }},
      {"age", "60 лет и старше", [&](size_t, const Row& r) { return age(r) >= 60; }},
  };
  ASSERT_EQ(s.groups.size(), std::size(groups));
  for (size_t g = 0; g < std::size(groups); g++) {
    const std::string& page = s.groups[g];
    SCOPED_TRACE("group " + groups[g].heading);
    EXPECT_EQ(Attr(page, "data-kind"), groups[g].kind);
    EXPECT_EQ(First(page, "<h2>", "</h2>"), "Группа: " + groups[g].heading);
    std::vector<size_t> members;
    for (size_t r = 0; r < rows.size(); r++)
      if (groups[g].in(r, rows[r])) members.push_back(r);
    EXPECT_EQ(Attr(page, "data-n"), std::to_string(members.size()));
    for (int m = 0; m < kMeasures; m++) {
      std::string label = m < kScaleCount ? ScaleLabels[m] : m == kMeasureIA ? "IA" : "IV";
      std::string tr = First(page, "<tr data-m=\"" + label + "\">", "</tr>");
      for (auto [column, attribute] : {std::pair{kPct0, " data-v=\""}, std::pair{kRaw0, " data-r=\""}}) {
        if (column == kRaw0 && m >= kScaleCount) continue;  // the indices have no raw score
        std::vector<double> v;
        for (size_t r : members) v.push_back(std::stod(rows[r][column + m]));
        double n = static_cast<double>(v.size()), mean = 0, squares = 0;
        for (double x : v) mean += x / n;
        for (double x : v) squares += (x - mean) * (x - mean);
        std::sort(v.begin(), v.end());
        double median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        std::vector<double> want = {mean, std::sqrt(squares / (n - 1)), median, v.front(), v.back()};
        std::vector<std::string> got = Between(tr, attribute, "\"");
        ASSERT_EQ(got.size(), want.size()) << label << attribute;
        for (size_t i = 0; i < want.size(); i++)
          EXPECT_NEAR(std::stod(got[i]), want[i], 1e-3) << label << attribute << i;
      }
      // The distribution's bars, as "bar:count" for those not empty.
      std::map<int, int> bins;
      // A scale's by raw score, one for each it can take; an index's by tenths.
      for (size_t r : members)
        bins[m < kScaleCount ? std::stoi(rows[r][kRaw0 + m]) : std::min(std::stoi(rows[r][kPct0 + m]) / 10, 9)]++;
      std::vector<std::string> wantBins, gotBins;
      for (auto [bin, count] : bins) wantBins.push_back(std::to_string(bin) + ":" + std::to_string(count));
      std::string chart = First(page, "<div class=\"chart-row\" data-m=\"" + label + "\">", "\n");
      for (const std::string& span : Between(chart, "<span data-bin=\"", "</span>"))
        gotBins.push_back(span.substr(0, span.find('"')) + ":" + span.substr(span.find('>') + 1));
      EXPECT_EQ(gotBins, wantBins) << label;
    }
  }
}

// A group section stands first when more than one protocol was read; a file
// is a group of its own when several files brought protocols and it has
// more than one. (The groups by sex and age: GroupsBySexAndAge.)
TEST(ReportCommand, WhichGroupsAppear) {
  TempDir dir;
  WriteProtocols("one.txt", {{"Иванова Анна", "врач", 0.5}}, 1);
  WriteProtocols("three.txt", {{"А Б", "врач", 0.1}, {"В Г", "врач", 0.5}, {"Д Е", "врач", 0.9}}, 2);
  WriteProtocols("two.txt", {{"Ж З", "врач", 0.3}, {"И К", "врач", 0.7}}, 3);
  WriteFile("empty.txt", "");
  std::filesystem::copy_file("three.txt", "copy.txt");
  ASSERT_EQ(std::system("iconv -f CP866 -t CP1251 two.txt >two-1251.txt"), 0);
  struct Case {
    std::string files;
    std::vector<std::string> groups;  // data-group of each group section, in order
    size_t subjects;
  } const cases[] = {
      {"one.txt", {}, 1},
      {"three.txt", {""}, 3},
      {"three.txt empty.txt", {""}, 3},
      {"three.txt one.txt", {"", "three.txt"}, 4},
      {"two.txt three.txt one.txt", {"", "two.txt", "three.txt"}, 6},
      // A file named again, and a copy of one: their subjects count once.
      {"three.txt ./three.txt one.txt", {"", "three.txt"}, 4},
      {"three.txt copy.txt one.txt", {"", "three.txt"}, 4},
      // Saved again by an editor in the Windows code page: read as it was.
      {"two-1251.txt three.txt", {"", "two-1251.txt", "three.txt"}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    ASSERT_EQ(Export("--html r.html -o r.csv " + c.files), 0) << dir.Read("err.txt");
    std::string html = dir.Read("r.html");
    Sections s = Parse(html);
    std::vector<std::string> groups;
    for (const std::string& g : s.groups)
      if (Attr(g, "data-kind") == "all" || Attr(g, "data-kind") == "file") groups.push_back(Attr(g, "data-group"));
    EXPECT_EQ(groups, c.groups);
    EXPECT_EQ(s.subjects.size(), c.subjects);
    EXPECT_EQ(First(html, "Протоколов: <b>", "</b>"), std::to_string(c.subjects));
  }
}

// The table of all subjects: a row per subject in the order asked for,
// with the CSV's values, linked to the subject's page and back; past the
// threshold the pages go to files in a folder beside the report, which the
// links reach whatever the report's name.
TEST(ReportCommand, SubjectsTableAndLinks) {
  TempDir dir;
  WriteProtocols("a.txt",
                 {{"Петров Иван", "врач", 0.2, "1980", "05.03.2024", "М"},
                  {"ёжикова Анна", "врач", 0.5, "2010", "01.02.2024", "ж"},
                  {"Абрамов Олег", "врач", 0.8, "1975", "3/2024", "М"}},
                 7);
  WriteProtocols("0.txt",
                 {{"Жуков Пётр", "врач", 0.4, "1999", "15.01.2023", "М"},
                  {"Ежов Илья", "врач", 0.6, "2001", "15.01.2023", "М"}},
                 8);
  struct Case {
    std::string sort;
    std::vector<std::string> names;
  } const cases[] = {
      {"", {"Петров Иван", "ёжикова Анна", "Абрамов Олег", "Жуков Пётр", "Ежов Илья"}},
      {"--sort name", {"Абрамов Олег", "Ежов Илья", "ёжикова Анна", "Жуков Пётр", "Петров Иван"}},
      // Equal dates keep the reading order; a date that is no date comes last.
      {"--sort=date", {"Жуков Пётр", "Ежов Илья", "ёжикова Анна", "Петров Иван", "Абрамов Олег"}},
      {"--sort file", {"Жуков Пётр", "Ежов Илья", "Петров Иван", "ёжикова Анна", "Абрамов Олег"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sort);
    ASSERT_EQ(Export("--html r.html -o r.csv " + c.sort + " a.txt 0.txt"), 0) << dir.Read("err.txt");
    std::map<std::string, std::vector<std::string>> csv;  // by name
    for (const auto& row : CsvRows(dir.Read("r.csv"))) csv[row[3]] = row;
    Sections s = Parse(dir.Read("r.html"));
    ASSERT_EQ(s.list.size(), 1u);
    auto rows = TableRows(s.list[0]);
    ASSERT_EQ(rows.size(), c.names.size());
    // The file column's numbers, and the files they stand for under the table.
    std::map<std::string, std::string> legend;
    for (const std::string& span : Between(s.list[0], "<span data-file=\"", "</span>")) {
      std::string number = span.substr(0, span.find('"')), text = span.substr(span.find('>') + 1);
      EXPECT_TRUE(text.starts_with(number + " — ")) << text;
      legend[number] = text.substr(number.size() + 5, text.rfind(" (") - number.size() - 5);
    }
    EXPECT_EQ(legend.size(), 2u);
    ASSERT_EQ(s.subjects.size(), c.names.size());
    for (size_t i = 0; i < rows.size(); i++) {
      const auto& [id, cells] = rows[i];
      std::string n = std::to_string(i + 1);
      ASSERT_EQ(cells.size(), 7u + kMeasures);
      EXPECT_EQ(id, "t" + n);
      EXPECT_EQ(cells[0], n);
      EXPECT_EQ(cells[1], c.names[i]);
      const std::vector<std::string>& row = csv[c.names[i]];
      ASSERT_FALSE(row.empty()) << c.names[i];
      // Sex, birth year, age (the test year less the birth year), date, file.
      // (Day, month and year, or no age.)
      bool dated = std::count_if(row[7].begin(), row[7].end(), [](char c) { return c == '.' || c == '/'; }) == 2;
      std::string age = dated ? std::to_string(std::stoi(row[7].substr(row[7].size() - 4)) - std::stoi(row[5])) : "—";
      EXPECT_EQ((std::vector<std::string>{cells[2], cells[3], cells[4], cells[5], legend[cells[6]]}),
                (std::vector<std::string>{row[6].substr(0, 2), row[5], age, row[7], row[0]}));
      EXPECT_EQ(std::vector<std::string>(cells.begin() + 7, cells.end()),
                std::vector<std::string>(row.begin() + kPct0, row.begin() + kPct0 + kMeasures));
      // Both ways: the row to the page, the page back to the row.
      std::string tr = First(s.list[0], "<tr id=\"" + id + "\">", "</tr>");
      EXPECT_EQ(Attr(tr, "href"), "#s" + n);
      EXPECT_EQ(Attr(s.subjects[i], "id"), "s" + n);
      EXPECT_EQ(Unescape(First(s.subjects[i], "<h2>", "</h2>")), c.names[i]);
      EXPECT_EQ(Attr(s.subjects[i], "href"), "#t" + n);
    }
  }

  // A large study: the subjects' pages in files of 200 in a folder named
  // after the report, each row linking to its subject there and back.
  WriteProtocols("many.txt", std::vector<Person>(401, {"Иванова Анна", "врач", 0.5}), 1);
  const std::string report = "Отчёт 7 «А».html", folder = "Отчёт 7 «А»_files";
  ASSERT_EQ(Export("-o r.csv --html " + Quote(report) + " many.txt"), 0) << dir.Read("err.txt");
  Sections s = Parse(dir.Read(report));
  EXPECT_EQ(s.subjects.size(), 0u);
  auto rows = TableRows(s.list.at(0));
  ASSERT_EQ(rows.size(), 401u);
  std::map<std::string, std::string> parts;
  for (std::string part : {"subjects-001.html", "subjects-002.html", "subjects-003.html"}) {
    ASSERT_TRUE(dir.Exists(folder + "/" + part)) << part;
    parts[part] = dir.Read(folder + "/" + part);
  }
  EXPECT_FALSE(dir.Exists(folder + "/subjects-004.html"));
  size_t sections = 0;
  for (const auto& [name, text] : parts) sections += Parse(text).subjects.size();
  EXPECT_EQ(sections, 401u);
  for (size_t i : {0, 199, 200, 400}) {
    std::string n = std::to_string(i + 1);
    std::string part = i < 200 ? "subjects-001.html" : i < 400 ? "subjects-002.html" : "subjects-003.html";
    std::string href = Attr(First(s.list[0], "<tr id=\"t" + n + "\">", "</tr>"), "href");
    EXPECT_EQ(href, "%D0%9E%D1%82%D1%87%D1%91%D1%82%207%20%C2%AB%D0%90%C2%BB_files/" + part + "#s" + n);
    std::string page = First(parts[part], "<section class=\"subject\" id=\"s" + n + "\"", "</section>");
    ASSERT_NE(page, "") << n;
    EXPECT_EQ(Attr(page, "href"), "../%D0%9E%D1%82%D1%87%D1%91%D1%82%207%20%C2%AB%D0%90%C2%BB.html#t" + n);
  }

  // A new report under the same name keeps none of the old one's pages
  // that it does not link to (other subjects' data, mailed with it).
  WriteProtocols("fewer.txt", std::vector<Person>(201, {"Петров Иван", "врач", 0.4}), 2);
  ASSERT_EQ(Export("-o r.csv --html " + Quote(report) + " fewer.txt"), 0) << dir.Read("err.txt");
  EXPECT_TRUE(dir.Exists(folder + "/subjects-002.html"));
  EXPECT_FALSE(dir.Exists(folder + "/subjects-003.html"));
  ASSERT_EQ(Export("-o r.csv --html " + Quote(report) + " a.txt"), 0) << dir.Read("err.txt");
  EXPECT_FALSE(dir.Exists(folder));
  // The subjects' files are outputs like the others: never the CSV's file
  // or a protocol file.
  std::filesystem::create_directory("r_files");
  std::filesystem::copy_file("many.txt", "r_files/subjects-002.html");
  EXPECT_EQ(Export("--html r.html -o r_files/subjects-001.html many.txt"), 2);
  EXPECT_NE(dir.Read("err.txt").find("the report's subjects' file and the CSV would be the same file"),
            std::string::npos)
      << dir.Read("err.txt");
  EXPECT_FALSE(dir.Exists("r_files/subjects-001.html"));
  EXPECT_EQ(Export("--html r.html -o r.csv r_files/subjects-002.html"), 2);
  EXPECT_NE(dir.Read("err.txt").find("the output is the protocol file r_files/subjects-002.html"), std::string::npos)
      << dir.Read("err.txt");
  EXPECT_EQ(dir.Read("r_files/subjects-002.html"), dir.Read("many.txt"));
  // Nor does a new report remove a file there that is not one of its pages.
  std::filesystem::copy_file("many.txt", "r_files/subjects-001.html");
  ASSERT_EQ(Export("--html r.html -o r.csv a.txt"), 0) << dir.Read("err.txt");
  EXPECT_EQ(dir.Read("r_files/subjects-001.html"), dir.Read("many.txt"));

  // The summary alone: the table without links, no subjects, no folder.
  ASSERT_EQ(Export("-o r.csv --summary --html summary.html many.txt"), 0) << dir.Read("err.txt");
  std::string summary = dir.Read("summary.html");
  EXPECT_EQ(TableRows(Parse(summary).list.at(0)).size(), 401u);
  EXPECT_EQ(summary.find("href=\"summary_files"), std::string::npos);
  EXPECT_EQ(summary.find("<section class=\"subject\""), std::string::npos);
  EXPECT_FALSE(dir.Exists("summary_files"));
}

// The summary alone of one subject, a file's only one or the one --match
// leaves: the table's row, with the CSV's figures, and no subject's page.
TEST(ReportCommand, SummaryOfOneSubject) {
  TempDir dir;
  WriteProtocols("one.txt", {{"Иванова Анна", "врач", 0.3}}, 5);
  WriteProtocols("two.txt", {{"Иванова Анна", "врач", 0.3}, {"Петров Иван", "инженер", 0.6}}, 5);
  for (const std::string input : {"one.txt", "--match иванова two.txt"}) {
    SCOPED_TRACE(input);
    ASSERT_EQ(Export("-o r.csv --summary --html s.html " + input), 0) << dir.Read("err.txt");
    std::vector<std::vector<std::string>> csv = CsvRows(dir.Read("r.csv"));
    ASSERT_EQ(csv.size(), 1u);
    std::string html = dir.Read("s.html");
    EXPECT_EQ(html.find("<section class=\"subject\""), std::string::npos);
    Sections s = Parse(html);
    ASSERT_EQ(s.list.size(), 1u);
    std::vector<std::pair<std::string, std::vector<std::string>>> rows = TableRows(s.list[0]);
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<std::string>& cells = rows[0].second;
    ASSERT_GE(cells.size(), static_cast<size_t>(kMeasures));
    EXPECT_EQ(cells[1], "Иванова Анна");
    EXPECT_EQ(std::vector<std::string>(cells.end() - kMeasures, cells.end()),
              std::vector<std::string>(csv[0].begin() + kPct0, csv[0].begin() + kPct0 + kMeasures));
  }
}

// A group for each sex and each age band of two or more subjects, with its
// heading and N; ages that cannot be read make a group of their own.
TEST(ReportCommand, GroupsBySexAndAge) {
  TempDir dir;
  WriteProtocols("p.txt",
                 {{"А", "ученик", 0.1, "2010", "01.09.2024", "М"},    // 14
                  {"Б", "ученик", 0.2, "2009", "01.09.2024", "М"},    // 15
                  {"В", "ученик", 0.3, "2011", "01.09.2024", "ж"},    // 13
                  {"Г", "ученик", 0.4, "2012", "01.09.2024", "ж"},    // 12
                  {"Д", "учитель", 0.5, "1990", "01.09.2024", "ж"},   // 34
                  {"Е", "учитель", 0.6, "85", "01.09.2024", "М"},     // a year of two digits
                  {"Ж", "учитель", 0.7, "1980", "31.02.2024", "ж"},   // no day of the calendar
                  {"З", "учитель", 0.8, "2030", "01.09.2024", "М"}},  // born after the test
                 5);
  struct Case {
    std::string args;
    std::vector<std::pair<std::string, int>> groups;  // heading and N
  } const cases[] = {
      {"",
       {{"все протоколы", 8},
        {"мужчины", 4},
        {"женщины", 4},
        {"до 14 лет", 2},
        {"14–17 лет", 2},
        {"возраст не указан", 3}}},
      {"--age-bands 13,30",
       {{"все протоколы", 8}, {"мужчины", 4}, {"женщины", 4}, {"13–29 лет", 3}, {"возраст не указан", 3}}},
      {"--age-bands=12,13,15,16",
       {{"все протоколы", 8}, {"мужчины", 4}, {"женщины", 4}, {"13–14 лет", 2}, {"возраст не указан", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ASSERT_EQ(Export("--html r.html -o r.csv " + c.args + " p.txt"), 0) << dir.Read("err.txt");
    Sections s = Parse(dir.Read("r.html"));
    std::vector<std::pair<std::string, int>> got;
    for (const std::string& g : s.groups)
      got.emplace_back(First(g, "<h2>Группа: ", "</h2>"), std::stoi(Attr(g, "data-n")));
    EXPECT_EQ(got, c.groups);
    std::vector<std::string> ages;
    for (const auto& [id, cells] : TableRows(s.list.at(0))) ages.push_back(cells.at(4));
    EXPECT_EQ(ages, (std::vector<std::string>{"14", "15", "13", "12", "34", "—", "—", "—"}));
  }
  // One sex, one band: said once under the group of all, not repeated.
  WriteProtocols("boys.txt", {{"А", "ученик", 0.1, "2010", "01.09.2024", "М"},
                              {"Б", "ученик", 0.2, "2009", "01.09.2024", "М"}}, 6);
  ASSERT_EQ(Export("--html r.html -o r.csv boys.txt"), 0) << dir.Read("err.txt");
  Sections s = Parse(dir.Read("r.html"));
  ASSERT_EQ(s.groups.size(), 1u);
  EXPECT_NE(s.groups[0].find("Все испытуемые: мужчины; 14–17 лет."), std::string::npos);
}

// Norms from a file: each covered measure gets the T-score worked out here
// and a band; one no row covers says so; the file and its source are named.
// A faulty norm file is refused with its line before any output is made.
TEST(ReportCommand, NormsFromAFile) {
  TempDir dir;
  WriteProtocols("p.txt",
                 {{"А", "ученик", 0.3, "2010", "01.09.2024", "М"},    // 14
                  {"Б", "ученик", 0.7, "2011", "01.09.2024", "ж"},    // 13
                  {"В", "учитель", 0.5, "1990", "01.09.2024", "ж"},   // 34
                  {"Г", "учитель", 0.6, "85", "01.09.2024", "М"}},    // age unknown
                 9);
  // Plainly artificial figures, for the test only.
  const std::string source = "Искусственные нормы для проверки отчёта, не для толкования";
  struct Norm {
    std::string scale, sex;
    int from, to;
    double mean, sd;
  } const norms[] = {{"FA", "*", 0, 120, 50, 20},
                     {"KA", "М", 14, 17, 40, 15},    // А, 14: at the row's first age
                     {"KA", "Ж", 10, 13, 60, 12.5},  // Б, 13: at its last
                     {"IA", "*", 10, 17, 45.5, 9}};
  std::string comma = "# " + source + "\nscale,sex,age_from,age_to,mean,sd\n# a second comment\n\n";
  std::string semicolon = "\xEF\xBB\xBF# " + source + "\r\nscale;sex;age_from;age_to;mean;sd\r\n";
  for (const Norm& n : norms) {
    char line[96];
    std::snprintf(line, sizeof line, "%s,%s,%d,%d,%g,%g\n", n.scale.c_str(), n.sex.c_str(), n.from, n.to, n.mean,
                  n.sd);
    comma += line;
    std::string l = line;
    std::replace(l.begin(), l.end(), ',', ';');
    std::replace(l.begin(), l.end(), '.', ',');
    semicolon += l.substr(0, l.size() - 1) + "\r\n";
  }
  WriteFile("norms.csv", comma);
  WriteFile("excel.csv", semicolon);  // as a spreadsheet in a Russian locale saves it
  // ... and as its plain "CSV" saves it on Windows: in the code page, CP1251.
  WriteFile("ansi.csv", semicolon.substr(3));
  ASSERT_EQ(std::system("iconv -f UTF-8 -t CP1251 ansi.csv >ansi1251.csv"), 0);
  const int ages[] = {14, 13, 34, -1};
  for (const std::string file : {"norms.csv", "excel.csv", "ansi1251.csv"}) {
    SCOPED_TRACE(file);
    ASSERT_EQ(Export("--html r.html -o r.csv --norms " + file + " p.txt"), 0) << dir.Read("err.txt");
    std::string html = dir.Read("r.html");
    // The file's own words once, without its name; the cut-offs stated.
    EXPECT_NE(html.find("Нормы: " + source + ". "), std::string::npos);
    EXPECT_EQ(html.find(file), std::string::npos);
    EXPECT_NE(html.find("низкий — ниже 40, средний — 40–59, повышенный — 60–69, высокий — 70 и выше"),
              std::string::npos);
    std::vector<std::vector<std::string>> rows = CsvRows(dir.Read("r.csv"));
    Sections s = Parse(html);
    ASSERT_EQ(s.subjects.size(), rows.size());
    auto tableRows = TableRows(s.list.at(0));
    ASSERT_EQ(tableRows.size(), rows.size());
    // Subjects per level and measure, recounted here for the group of all.
    std::map<std::string, std::vector<int>> levels;
    for (size_t i = 0; i < rows.size(); i++) {
      std::vector<std::string> bars = Between(s.subjects[i], "<div class=\"chart-row\"", "</div></div>");
      ASSERT_EQ(bars.size(), static_cast<size_t>(kMeasures));
      for (int m = 0; m < kMeasures; m++) {
        std::string label = m < kScaleCount ? ScaleLabels[m] : m == kMeasureIA ? "IA" : "IV";
        SCOPED_TRACE(rows[i][3] + " " + label);
        const Norm* covering = nullptr;
        for (const Norm& n : norms)
          if (n.scale == label && (n.sex == "*" || rows[i][6].starts_with(n.sex)) && ages[i] >= n.from &&
              ages[i] <= n.to)
            covering = &n;
        std::string cell = tableRows[i].second.at(6 + m);  // after №, name, sex, year, age, date
        levels[label].resize(5);
        // The CSV's T-score and level columns, after its others.
        const std::string& csvT = rows[i].at(kT0 + m);
        const std::string& csvLevel = rows[i].at(kT0 + kMeasures + m);
        if (!covering) {
          EXPECT_EQ(csvT, "");
          EXPECT_EQ(csvLevel, "");
          EXPECT_EQ(Attr(bars[m], "data-t"), "");
          EXPECT_NE(bars[m].find("нет норм"), std::string::npos);
          EXPECT_EQ(bars[m].find("class=\"bar-norm\""), std::string::npos);
          EXPECT_EQ(cell, "—");
          levels[label][4]++;
          continue;
        }
        double x = std::stod(rows[i][kPct0 + m]);
        long t = std::lround(50 + 10 * (x - covering->mean) / covering->sd);
        int level = t < 40 ? 0 : t < 60 ? 1 : t < 70 ? 2 : 3;
        const char* words[] = {"низкий", "средний", "повышенный", "высокий"};
        levels[label][level]++;
        EXPECT_EQ(csvT, std::to_string(t));
        EXPECT_EQ(csvLevel, words[level]);
        EXPECT_EQ(Attr(bars[m], "data-t"), std::to_string(t));
        EXPECT_EQ(Attr(bars[m], "data-level"), words[level]);
        EXPECT_TRUE(bars[m].ends_with("Т&nbsp;" + std::to_string(t) + " · <span class=\"level\">" + words[level] +
                                      "</span>"))
            << bars[m];
        EXPECT_NE(bars[m].find("class=\"bar-norm\""), std::string::npos);
        // The table: the T-score, marked by its level.
        const char* marks[] = {"↓", "", "↑", "↑↑"};
        EXPECT_EQ(cell, std::to_string(t) + marks[level]);
      }
    }
    std::string levelTable = First(s.groups.at(0), "<table class=\"level-table\">", "</table>");
    for (const auto& [label, counts] : levels) {
      std::vector<int> got;
      for (const std::string& n : Between(First(levelTable, "<tr data-m=\"" + label + "\">", "</tr>"),
                                          "data-count=\"", "\""))
        got.push_back(std::stoi(n));
      EXPECT_EQ(got, counts) << label;
    }
  }

  struct Fault {
    std::string text, error;
  } const faults[] = {
      {"scale,sex,from,to,mean,sd\n", "bad.csv:1: expected the header"},
      {"# source\n\nscale,sex,age_from,age_to,mean,sd\nXX,*,0,1,1,1\n", "bad.csv:4: scale 'XX'"},
      {"scale,sex,age_from,age_to,mean,sd\nFA,M,0,1,1,1\n", "bad.csv:2: sex 'M' is none of"},  // a Latin M
      {"scale,sex,age_from,age_to,mean,sd\nFA,*,18,1,1,1\n", "bad.csv:2: age_from is above age_to"},
      {"scale,sex,age_from,age_to,mean,sd\nFA,*,1.5,2,1,1\n", "bad.csv:2: ages must be whole years"},
      {"scale,sex,age_from,age_to,mean,sd\nFA,*,0,120,abc,1\n", "bad.csv:2: mean 'abc' is not a number"},
      {"scale,sex,age_from,age_to,mean,sd\nFA,*,0,120,50,0\n", "bad.csv:2: sd '0' is not a number from 0.01 to 100"},
      // Values no norm table holds: T would run past an int, or come out 0.
      {"scale,sex,age_from,age_to,mean,sd\nFA,*,0,120,50,0.0000000001\n", "bad.csv:2: sd '0.0000000001' is not"},
      {"scale,sex,age_from,age_to,mean,sd\nFA,*,0,120,50,0." + std::string(299, '0') + "1\n", "bad.csv:2: sd '0.000"},
      {"scale,sex,age_from,age_to,mean,sd\nFA,*,0,120,50,100.5\n", "bad.csv:2: sd '100.5' is not"},
      {"scale,sex,age_from,age_to,mean,sd\nFA,*,0,120,1" + std::string(299, '0') + ",10\n", "bad.csv:2: mean '1000"},
      {"scale,sex,age_from,age_to,mean,sd\nFA,*,0,120,-0.5,10\n", "bad.csv:2: mean '-0.5' is not a number from 0 to 100"},
      {"scale,sex,age_from,age_to,mean,sd\nFA,*,0,120,50\n", "bad.csv:2: 5 fields, not 6"},
      {"scale,sex,age_from,age_to,mean,sd\nFA,*,0,20,1,1\nFA,М,15,30,1,1\n", "bad.csv:3: overlaps line 2"},
      {"scale,sex,age_from,age_to,mean,sd\nFA,Ж,14,17,1,1\nFA,*,17,20,1,1\n", "bad.csv:3: overlaps line 2"},
      {"scale,sex,age_from,age_to,mean,sd\n", "bad.csv: no norm rows"},
      {"", "bad.csv: no norm rows"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.text);
    WriteFile("bad.csv", f.text);
    std::filesystem::remove("r.csv");
    std::filesystem::remove("r.html");
    EXPECT_EQ(Export("--html r.html -o r.csv --norms bad.csv p.txt"), 2);
    EXPECT_NE(dir.Read("err.txt").find(f.error), std::string::npos) << dir.Read("err.txt");
    EXPECT_FALSE(dir.Exists("r.csv") || dir.Exists("r.html"));
  }
  EXPECT_EQ(Export("--html r.html -o r.csv --norms missing.csv p.txt"), 2);
  EXPECT_NE(dir.Read("err.txt").find("missing.csv: cannot open"), std::string::npos);

  // The norm file is an input: an output named like it is refused, and
  // the file stays as it was.
  for (const std::string outputs : {"--html r.html -o norms.csv", "--html ./norms.csv -o r.csv",
                                    "--html r.html --xlsx norms.csv -o r.csv"}) {
    SCOPED_TRACE(outputs);
    WriteFile("norms.csv", comma);
    EXPECT_EQ(Export(outputs + " --norms norms.csv p.txt"), 2);
    EXPECT_NE(dir.Read("err.txt").find("the output is the norm file norms.csv"), std::string::npos)
        << dir.Read("err.txt");
    EXPECT_EQ(dir.Read("norms.csv"), comma);
  }
}

// A norm file in raw scores, as handbooks print them, gives the same
// T-scores as its percentage form; the unit may be the file's or a row's.
TEST(ReportCommand, NormsInRawScores) {
  TempDir dir;
  WriteProtocols("p.txt", {{"А", "ученик", 0.2}, {"Б", "ученик", 0.5}, {"В", "ученик", 0.7}, {"Г", "ученик", 0.9}},
                 4);
  // FA has 10 statements and Ne 5, so that the percentages are exact.
  const std::pair<std::string, std::string> files[] = {
      {"percent.csv", "scale,sex,age_from,age_to,mean,sd\nFA,*,0,120,50,20\nNe,*,0,120,40,20\nIA,*,0,120,45.5,9\n"},
      {"raw.csv", "# Нормы: искусственные\nunit,raw\nscale,sex,age_from,age_to,mean,sd\nFA,*,0,120,5,2\nNe,*,0,120,2,1\n"
                  "IA,*,0,120,45.5,9\n"},
      {"rows.csv", "scale;sex;age_from;age_to;mean;sd;unit\nFA;*;0;120;5;2;баллы\nNe;*;0;120;40;20;percent\n"
                   "IA;*;0;120;45,5;9;\n"},
  };
  std::vector<std::string> first;
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    WriteFile(name, text);
    ASSERT_EQ(Export("--html r.html -o r.csv --norms " + name + " p.txt"), 0) << dir.Read("err.txt");
    std::vector<std::string> ts;
    for (const std::string& page : Parse(dir.Read("r.html")).subjects)
      for (const std::string& bar : Between(page, "<div class=\"chart-row\"", ">"))
        ts.push_back(Attr(bar, "data-m") + "=" + Attr(bar, "data-t"));
    ASSERT_EQ(ts.size(), 4u * kMeasures);
    // A comment that begins as the README's example does is not said twice.
    if (name == "raw.csv") {
      EXPECT_NE(dir.Read("r.html").find("<p>Нормы: искусственные. "), std::string::npos);
    }
    EXPECT_EQ(dir.Read("r.html").find("Нормы: Нормы"), std::string::npos);
    EXPECT_NE(ts[0], "FA=");
    if (first.empty())
      first = ts;
    else
      EXPECT_EQ(ts, first);
  }
  const std::pair<std::string, std::string> faults[] = {
      {"unit,points\nscale,sex,age_from,age_to,mean,sd\nFA,*,0,120,5,2\n", "bad.csv:1: unit 'points' is neither"},
      {"unit,raw\nscale,sex,age_from,age_to,mean,sd\nFA,*,0,120,11,2\n", "bad.csv:3: mean '11' is not a number from 0 to 10"},
      {"unit,raw\nscale,sex,age_from,age_to,mean,sd\nNe,*,0,120,2,6\n", "bad.csv:3: sd '6' is not a number from 0.01 to 5"},
      {"scale,sex,age_from,age_to,mean,sd,unit\nFA,*,0,120,5,2,raw,x\n", "bad.csv:2: 8 fields, not 7"},
      {"scale,sex,age_from,age_to,mean,sd,unit\nFA,*,0,120,5,2,сырые\n", "bad.csv:2: unit 'сырые' is neither"},
  };
  for (const auto& [text, error] : faults) {
    SCOPED_TRACE(text);
    WriteFile("bad.csv", text);
    EXPECT_EQ(Export("--html r.html -o r.csv --norms bad.csv p.txt"), 2);
    EXPECT_NE(dir.Read("err.txt").find(error), std::string::npos) << dir.Read("err.txt");
  }
}

// The sexes side by side: each measure's N, mean, SD, Welch's t, df, p and
// Cohen's d are PSPP's T-TEST on the same values to 3 decimals (PSPP asked
// for 6); the p of each t and df is PSPP's Student's t distribution to 6.
// Groups of one are not compared.
TEST(ReportCommand, ComparisonIsPsppsTTest) {
  if (std::system("command -v pspp >/dev/null 2>&1") != 0) {
    if (std::getenv("CI")) FAIL() << "no pspp";
    GTEST_SKIP() << "no pspp";
  }
  TempDir dir;
  std::vector<Person> people;
  for (int k = 0; k < 14; k++) people.push_back({"Ж " + std::to_string(k), "врач", 0.3 + 0.03 * k, "1990", "", "ж"});
  for (int k = 0; k < 9; k++) people.push_back({"М " + std::to_string(k), "врач", 0.5 + 0.05 * k, "1990", "", "М"});
  WriteProtocols("p.txt", people, 17);
  ASSERT_EQ(Export("--html r.html -o r.csv p.txt"), 0) << dir.Read("err.txt");
  std::string data;
  for (const auto& row : CsvRows(dir.Read("r.csv"))) {
    data += row[6].starts_with("Ж") ? "1" : "2";
    for (int m = 0; m < kMeasures; m++) data += " " + row[kPct0 + m];
    data += "\n";
  }
  WriteFile("d.txt", data);
  WriteFile("t.sps",
            "DATA LIST LIST FILE='d.txt' /g m0 TO m9.\n"
            "OUTPUT MODIFY /SELECT TABLES /TABLECELLS SELECT = [ SIGNIFICANCE ] FORMAT = F40.6.\n"
            "SET FORMAT = F40.6.\nT-TEST /GROUPS=g(1,2) /VARIABLES=m0 TO m9.\n");
  ASSERT_EQ(std::system("LC_ALL=C.UTF-8 timeout 60 pspp t.sps -O format=csv -o t.csv >pspp.txt 2>&1"), 0)
      << dir.Read("pspp.txt");
  // "m3,1.00,14,65.33,20.66,5.33" then ",2.00,9,..."; "m3,Equal variances assumed,..." then
  // ",Equal variances not assumed,,,t,df,p,difference,...".
  std::vector<std::string> lines = Split(dir.Read("t.csv"), "\n");
  Sections s = Parse(dir.Read("r.html"));
  std::vector<std::string> comparisons;
  for (const std::string& part : Split(dir.Read("r.html"), "<section class=\"comparison\"")) comparisons.push_back(part);
  ASSERT_EQ(comparisons.size(), 2u);
  std::string cdf = "DATA LIST LIST /t df.\nBEGIN DATA.\n";
  std::vector<double> ours;
  for (int m = 0; m < kMeasures; m++) {
    std::string label = m < kScaleCount ? ScaleLabels[m] : m == kMeasureIA ? "IA" : "IV";
    SCOPED_TRACE(label);
    std::string tr = First(comparisons[1], "<tr data-m=\"" + label + "\">", "</tr>");
    auto value = [&](const char* a) { return std::stod(Attr(tr, a)); };
    std::string m0 = "m" + std::to_string(m) + ",";
    std::vector<std::string> stats, test;
    for (size_t i = 0; i + 1 < lines.size(); i++) {
      if (lines[i].starts_with(m0 + "1.00,")) stats = {lines[i], lines[i + 1]};
      if (lines[i].starts_with(m0 + "Equal variances assumed")) test = Split(lines[i + 1], ",");
    }
    ASSERT_EQ(stats.size(), 2u);
    ASSERT_GE(test.size(), 8u);
    std::vector<std::string> means = Between(tr, "data-mean=\"", "\""), sds = Between(tr, "data-sd=\"", "\"");
    ASSERT_EQ(means.size(), 2u);
    double pooledSquares = 0;
    long total = 0;
    for (int g = 0; g < 2; g++) {
      std::vector<std::string> f = Split(stats[g], ",");
      EXPECT_NEAR(std::stod(means[g]), std::stod(f[3]), 0.0005);
      EXPECT_NEAR(std::stod(sds[g]), std::stod(f[4]), 0.0005);
      pooledSquares += (std::stod(f[2]) - 1) * std::stod(f[4]) * std::stod(f[4]);
      total += std::stol(f[2]);
    }
    EXPECT_NEAR(value("data-t"), std::stod(test[4]), 0.0005);
    EXPECT_NEAR(value("data-df"), std::stod(test[5]), 0.0005);
    EXPECT_NEAR(value("data-p"), std::stod(test[6]), 0.0005);
    EXPECT_NEAR(value("data-difference"), std::stod(test[7]), 0.0005);
    // d from PSPP's difference, means and deviations.
    EXPECT_NEAR(value("data-d"), std::stod(test[7]) / std::sqrt(pooledSquares / static_cast<double>(total - 2)),
                0.0005);
    cdf += Attr(tr, "data-t") + " " + Attr(tr, "data-df") + "\n";
    ours.push_back(value("data-p"));
  }
  cdf += "END DATA.\nCOMPUTE p = 2 * (1 - CDF.T(ABS(t), df)).\nFORMATS p (F10.6).\nLIST p.\n";
  WriteFile("cdf.sps", cdf);
  ASSERT_EQ(std::system("LC_ALL=C.UTF-8 timeout 60 pspp cdf.sps -O format=csv -o cdf.csv >pspp.txt 2>&1"), 0)
      << dir.Read("pspp.txt");
  std::vector<std::string> ps = Split(dir.Read("cdf.csv").substr(dir.Read("cdf.csv").find("\np\n") + 3), "\n");
  ASSERT_GE(ps.size(), static_cast<size_t>(kMeasures));
  for (int m = 0; m < kMeasures; m++) EXPECT_NEAR(ours[m], std::stod(ps[m]), 2e-6) << m;
  // In words: each significant measure named, with the group higher on it.
  EXPECT_NE(comparisons[1].find("<p class=\"in-words\">"), std::string::npos);

  // One man: no comparison.
  WriteProtocols("q.txt", {{"А", "врач", 0.3, "", "", "ж"}, {"Б", "врач", 0.4, "", "", "ж"}, {"В", "врач", 0.5, "", "", "М"}}, 3);
  ASSERT_EQ(Export("--html q.html -o q.csv q.txt"), 0) << dir.Read("err.txt");
  EXPECT_EQ(dir.Read("q.html").find("<section class=\"comparison\""), std::string::npos);
}

// A subject's percentile rank is among those of the same sex and age band
// once that group holds 30, else among all; the page says which.
TEST(ReportCommand, PercentileRanksAmongPeersFromThirty) {
  TempDir dir;
  for (int girls : {29, 30}) {
    SCOPED_TRACE(girls);
    std::vector<Person> people;
    for (int k = 0; k < girls; k++)
      people.push_back({"Д " + std::to_string(k), "ученица", 0.2 + 0.02 * k, "2009", "01.09.2024", "ж"});  // 15
    for (int k = 0; k < 6; k++)
      people.push_back({"М " + std::to_string(k), "учитель", 0.5 + 0.05 * k, "1980", "01.09.2024", "М"});
    std::string file = std::to_string(girls) + ".txt";
    WriteProtocols(file, people, 5);
    ASSERT_EQ(Export("--html r.html -o r.csv " + file), 0) << dir.Read("err.txt");
    std::vector<std::vector<std::string>> rows = CsvRows(dir.Read("r.csv"));
    Sections s = Parse(dir.Read("r.html"));
    ASSERT_EQ(s.subjects.size(), rows.size());
    for (size_t i : {size_t{0}, static_cast<size_t>(girls) - 1, rows.size() - 1}) {
      bool peers = girls >= 30 && i < static_cast<size_t>(girls);
      EXPECT_EQ(Attr(s.subjects[i], "data-ranked-among"), peers ? "peers" : "all") << i;
      EXPECT_NE(s.subjects[i].find(peers ? "среднее женщин в возрасте 14–17 лет (N = 30)" : "среднее всех испытуемых отчёта"),
                std::string::npos);
      std::vector<std::string> ranks, want;
      for (const std::string& bar : Between(s.subjects[i], "<div class=\"chart-row\"", ">"))
        ranks.push_back(Attr(bar, "data-pr"));
      for (int m = 0; m < kMeasures; m++) {
        double below = 0, at = 0, n = 0, x = std::stod(rows[i][kPct0 + m]);
        for (size_t j = 0; j < rows.size(); j++) {
          if (peers && j >= static_cast<size_t>(girls)) continue;
          double y = std::stod(rows[j][kPct0 + m]);
          below += y < x;
          at += y == x;
          n++;
        }
        want.push_back(std::to_string(std::lround(100 * (below + at / 2) / n)));
      }
      EXPECT_EQ(ranks, want) << i;
    }
  }
}

// Data that cannot be right are exported as read, named on standard error
// and in the report's list of warnings, apart from what was left out; the
// exit status stays that of the run.
TEST(ReportCommand, ImpossibleDataWarnedNotDropped) {
  TempDir dir;
  WriteProtocols("p.txt",
                 {{"Верная Вера", "врач", 0.3, "1990", "01.09.2024", "ж"},
                  {"Нет Даты", "врач", 0.4, "1990", "45.13.2025", "ж"},
                  {"Позже Теста", "врач", 0.5, "2030", "01.09.2024", "М"},
                  {"Мал Годами", "врач", 0.6, "2021", "01.09.2024", "М"},
                  {"Стар Годами", "врач", 0.7, "1914", "01.09.2024", "М"},
                  {"Пять Лет", "врач", 0.2, "2019", "01.09.2024", "М"},
                  {"Сто Лет", "врач", 0.8, "1924", "01.09.2024", "ж"}},
                 6);
  ASSERT_EQ(Export("--html r.html -o r.csv p.txt"), 0) << dir.Read("err.txt");
  EXPECT_EQ(CsvRows(dir.Read("r.csv")).size(), 7u);
  std::vector<std::string> errors = Split(dir.Read("err.txt"), "\n");
  errors.pop_back();
  const std::vector<std::string> expected = {
      "p.txt:31: protocol 2 (Нет Даты): the test date '45.13.2025' is no date; the age at testing is not known",
      "p.txt:61: protocol 3 (Позже Теста): born in 2030, after the test in 2024",
      "p.txt:91: protocol 4 (Мал Годами): 3 years old at the test, which cannot be",
      "p.txt:121: protocol 5 (Стар Годами): 110 years old at the test, which cannot be",
  };
  ASSERT_EQ(errors.size(), expected.size()) << dir.Read("err.txt");
  for (size_t i = 0; i < expected.size(); i++) EXPECT_EQ(errors[i], "aggression-inventory-export: " + expected[i]);
  Sections s = Parse(dir.Read("r.html"));
  EXPECT_EQ(s.subjects.size(), 7u);
  EXPECT_TRUE(s.left.empty());
  ASSERT_EQ(s.warnings.size(), 1u);
  std::vector<std::string> rows;
  for (const std::string& tr : Between(s.warnings[0], "<tr><td", "</tr>")) {
    std::vector<std::string> cells = Cells("<td" + tr);
    ASSERT_EQ(cells.size(), 3u);
    rows.push_back(cells[0] + ":" + cells[1]);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"p.txt:31", "p.txt:61", "p.txt:91", "p.txt:121"}));
  EXPECT_NE(s.warnings[0].find("протокол 3 (Позже Теста): год рождения 2030 — позже тестирования в 2024 году"),
            std::string::npos);
  EXPECT_NE(dir.Read("r.html").find("<b>Предупреждения:</b> 4 протокола с невозможными данными"), std::string::npos);
}

// A retest: the same person (the name's case, ё and spaces aside, and the
// birth year) tested on another date with the very same answers is two
// protocols, no duplicate: two rows, two pages, each with both profiles by
// date and the change, and the head names the person with both dates,
// linked to the pages. The same name with another birth year, or twice on
// one day, is no retest. The comparison of groups says it counts protocols.
TEST(ReportCommand, RetestWithTheSameAnswers) {
  TempDir dir;
  WriteProtocols("p.txt", {{"Семёнова Анна", "врач", 0.4, "1985", "15.04.2024", "ж"}}, 5);
  WriteProtocols("p.txt",
                 {{"Петров Иван", "врач", 0.5, "1970", "01.02.2024", "м"},
                  {"Петров Иван", "врач", 0.6, "1970", "01.02.2024", "м"},
                  {"Семёнова Анна", "врач", 0.4, "1990", "20.05.2025", "ж"}},
                 9);
  WriteProtocols("p.txt", {{" СЕМЕНОВА  анна ", "врач", 0.4, "1985", "20.05.2025", "ж"}}, 5);
  ASSERT_EQ(Export("--sort name --html r.html -o r.csv p.txt"), 0) << dir.Read("err.txt");
  EXPECT_EQ(dir.Read("err.txt"), "");
  std::vector<std::vector<std::string>> rows = CsvRows(dir.Read("r.csv"));
  ASSERT_EQ(rows.size(), 5u);
  // The very same answers, on two dates.
  EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 8, rows[0].end() - 2),
            std::vector<std::string>(rows[4].begin() + 8, rows[4].end() - 2));

  std::string html = dir.Read("r.html");
  std::string head = First(html, "<p class=\"retested\">", "</p>");
  EXPECT_EQ(NoSpace(Unescape(std::regex_replace(head, std::regex("<[^>]*>"), ""))),
            NoSpace("Тестировались повторно (1 человек): Семёнова Анна, 1985\u00A0г.\u00A0р. — 15.04.2024, 20.05.2025."));
  std::vector<std::string> links = Between(head, "<a href=\"#", "\"");
  ASSERT_EQ(links.size(), 2u);
  Sections s = Parse(html);
  ASSERT_EQ(s.subjects.size(), 5u);
  int retested = 0;
  for (const std::string& page : s.subjects) {
    std::string block = First(page, "<div class=\"retests\"", "</table>");
    if (block.empty()) continue;
    retested++;
    std::string id = page.substr(page.find(" id=\"") + 5);
    id = id.substr(0, id.find('"'));
    SCOPED_TRACE(id);
    EXPECT_NE(std::find(links.begin(), links.end(), id), links.end());
    EXPECT_EQ(Attr(block, "data-protocols"), "2");
    std::vector<std::string> dates = Between(block, "<tr", "</th>");
    ASSERT_EQ(dates.size(), 3u);  // the head, two dates
    EXPECT_NE(dates[1].find("15.04.2024"), std::string::npos);
    EXPECT_NE(dates[2].find("20.05.2025"), std::string::npos);
    // This page's date is marked, the other links to its page.
    EXPECT_NE(page.find(Attr(page, "data-line") == rows[0][2] ? "15.04.2024 (эта страница)" : "20.05.2025 (эта страница)"),
              std::string::npos);
    // The change from the first date, beside each value of the second.
    EXPECT_EQ(Between(block, "<span class=\"change\"> (", ")</span>"), std::vector<std::string>(kMeasures, "0"));
  }
  EXPECT_EQ(retested, 2);
  // The comparison of the sexes says that its observations are protocols.
  ASSERT_EQ(s.comparisons.size(), 1u);
  EXPECT_NE(s.comparisons[0].find("тестированных повторно (1 человек)"), std::string::npos);
}

// The report options are checked like the others.
TEST(ReportCommand, WrongReportOptions) {
  TempDir dir;
  WriteProtocols("p.txt", {{"А Б", "врач", 0.2}}, 9);
  struct Case {
    std::string args, err;
  } const cases[] = {
      {"--html r.html --sort size p.txt", "--sort takes name, date or file, not 'size'"},
      {"--html r.html --age-bands 14,14 p.txt", "age band bounds must increase"},
      {"--html r.html --age-bands 0,14 p.txt", "age band bound '0' is not"},
      {"--html r.html --age-bands 14,,18 p.txt", "age band bound '' is not"},
      {"--html r.html --title= p.txt", "the title is empty"},
      {"--html r.html --compare class p.txt", "--compare takes sex, file or age, not 'class'"},
      {"--html r.html --levels 40,60 p.txt", "--levels takes three increasing T-scores"},
      {"--html r.html --levels 60,40,70 p.txt", "--levels takes three increasing T-scores"},
      {"--html r.html --levels 40,60,100 p.txt", "--levels takes three T-scores from 1 to 99"},
      {"--html r.html --levels=40,,70 p.txt", "--levels takes three T-scores from 1 to 99"},
      {"--summary p.txt", "option '--summary' needs a report (--html or --handout)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Export(c.args + " >out.txt"), 2);
    EXPECT_NE(dir.Read("err.txt").find(c.err), std::string::npos) << dir.Read("err.txt");
  }
}

// What was left out is listed in the report, in Russian, with the file, the
// line and the message standard error has in a Russian locale (in another,
// the report's list is the same and standard error speaks English); the
// head counts damaged protocols, stray lines and unread files apart.
TEST(ReportCommand, LeftOutList) {
  if (InRussian().empty()) GTEST_SKIP() << "localedef cannot make ru_RU.UTF-8";
  TempDir dir;
  WriteProtocols("p.txt", {{"А Б", "врач", 0.2}, {"В Г", "врач", 0.5}, {"Д Е", "врач", 0.8}}, 9);
  std::string text = dir.Read("p.txt");
  size_t second = text.find("Испытуемый: В Г"_cp);
  ASSERT_NE(second, std::string::npos);
  text.replace(text.find("IA (", second), 4, "IA [");
  WriteFile("damaged.txt", "a stray line\r\nand another\r\n" + text);
  EXPECT_EQ(Export("--html r.html -o r.csv damaged.txt missing.txt", "LC_ALL=C.UTF-8 "), 1);
  std::string english = dir.Read("err.txt"), report = Parse(dir.Read("r.html")).left.at(0);
  EXPECT_NE(english.find("damaged.txt:60: protocol 2 (В Г, from line 33): IA line reads"), std::string::npos) << english;
  EXPECT_EQ(Export("--html r.html -o r.csv damaged.txt missing.txt", InRussian()), 1);
  std::vector<std::string> errors = Split(dir.Read("err.txt"), "\n");
  errors.pop_back();
  ASSERT_EQ(errors.size(), 3u) << dir.Read("err.txt");
  EXPECT_EQ(errors[1], "aggression-inventory-export: damaged.txt:60: протокол 2 (В Г, со строки 33): в строке IA "
                       "«IA [60+44+69)/3 = 58», по ответам «IA (60+44+69)/3 = 58»; строки 33–62 пропущены. Возьмите "
                       "протокол из более ранней копии файла или проведите тестирование заново.");
  std::string html = dir.Read("r.html");
  EXPECT_EQ(Parse(html).left.at(0), report);
  EXPECT_NE(html.find("<b>Не вошли в отчёт:</b> 1 повреждённый протокол, 1 блок строк вне протоколов, 1 файл не "
                      "прочитан"),
            std::string::npos);
  Sections s = Parse(html);
  ASSERT_EQ(s.left.size(), 1u);
  std::vector<std::string> kinds, lines;
  for (const std::string& tr : Between(s.left[0], "<tr data-kind=\"", "</tr>")) {
    kinds.push_back(tr.substr(0, tr.find('"')));
    std::vector<std::string> cells = Cells(tr);
    ASSERT_EQ(cells.size(), 3u);
    // As standard error has it: "program: file:line: message" or "program: file: message".
    lines.push_back("aggression-inventory-export: " + cells[0] + (cells[1].empty() ? "" : ":" + cells[1]) + ": " +
                    cells[2]);
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"stray", "protocol", "file"}));
  EXPECT_EQ(lines, errors);
}

// Whatever a protocol or a file name holds comes out as text; and the
// report needs nothing from outside itself.
TEST(ReportCommand, MarkupInNamesIsText) {
  const std::string script = "<script>alert(1)</script>", img = "\"><img src=x onerror=alert(1)>",
                    file = "g'<b>.txt";
  TempDir dir;
  WriteProtocols(file, {{script, img, 0.5}, {img, "a & b", 0.5}}, 5);
  ASSERT_EQ(Export("--html r.html -o r.csv " + Quote(file)), 0) << dir.Read("err.txt");
  std::string html = dir.Read("r.html");
  Sections s = Parse(html);
  ASSERT_EQ(s.subjects.size(), 2u);
  EXPECT_EQ(Unescape(First(s.subjects[0], "<h2>", "</h2>")), script);
  EXPECT_EQ(Unescape(Between(First(s.subjects[0], "<dl class=\"fields\">", "</dl>"), "<dd>", "</dd>").at(1)), img);
  EXPECT_EQ(Unescape(First(s.subjects[1], "<h2>", "</h2>")), img);
  EXPECT_EQ(Unescape(Between(First(s.subjects[1], "<dl class=\"fields\">", "</dl>"), "<dd>", "</dd>").at(1)), "a & b");
  EXPECT_EQ(Unescape(Attr(s.subjects[1], "data-file")), file);
  for (const char* markup : {"<script", "<img", "<b>.txt", "<link", "@import", "http:", "https:"})
    EXPECT_EQ(html.find(markup), std::string::npos) << markup;
  // Links only within the report.
  for (const std::string& tag : Between(html, "<", ">"))
    EXPECT_TRUE(tag.find(" src=") == std::string::npos &&
                (tag.find(" href=") == std::string::npos || tag.find(" href=\"#") != std::string::npos))
        << tag;
  for (size_t at = 0; (at = html.find("url(", at)) != std::string::npos; at++)
    EXPECT_EQ(html.substr(at, 5), "url(#") << "only references inside the page";
  EXPECT_NE(html.find("<html lang=\"ru\">"), std::string::npos);
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);

  // A file name is bytes: what is not UTF-8 in it is shown as U+FFFD, one
  // for each longest broken sequence, as a browser decodes it, so that the
  // report stays UTF-8.
  const std::string r = "\uFFFD";
  const std::pair<std::string, std::string> names[] = {
      {"\xC3\xF0\xF3\xEF\xEF\xE0.txt", Repeat(r, 6) + ".txt"},  // the Windows code page's Cyrillic
      {"a\xE0\xFF&\x01.txt", "a" + r + r + "&" + r + ".txt"},
      {"\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80.txt", Repeat(r, 9) + ".txt"},  // overlong, surrogate, too high
      {"cut\xE2\x82", "cut" + r},
      {"Группа \xF0\x9F\x98\x80.txt", "Группа \xF0\x9F\x98\x80.txt"},
  };
  for (const auto& [name, shown] : names) {
    SCOPED_TRACE(shown);
    std::filesystem::copy_file(file, name, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(Export("--html r.html -o r.csv " + Quote(name)), 0) << dir.Read("err.txt");
    EXPECT_EQ(Unescape(Attr(Parse(dir.Read("r.html")).subjects.at(0), "data-file")), shown);
    EXPECT_EQ(std::system("iconv -f UTF-8 -t UTF-8 r.html >/dev/null 2>&1"), 0) << "not UTF-8";
  }
}

// Damaged protocols are left out of the report as out of the CSV, with
// the same messages; outputs that would destroy a file are refused.
TEST(ReportCommand, DamagedProtocolsAndRefusedOutputs) {
  TempDir dir;
  WriteProtocols("p.txt", {{"А Б", "врач", 0.2}, {"В Г", "врач", 0.5}, {"Д Е", "врач", 0.8}}, 9);
  std::string good = dir.Read("p.txt");
  std::string damaged = good;
  size_t second = damaged.find("Испытуемый: В Г"_cp);
  ASSERT_NE(second, std::string::npos);
  damaged.replace(damaged.find("IA (", second), 4, "IA [");
  WriteFile("damaged.txt", damaged);

  EXPECT_EQ(Export("-o plain.csv damaged.txt"), 1);
  std::string plainErr = dir.Read("err.txt");
  EXPECT_NE(plainErr, "");
  EXPECT_EQ(Export("--html r.html -o r.csv damaged.txt"), 1);
  EXPECT_EQ(dir.Read("err.txt"), plainErr);
  EXPECT_EQ(dir.Read("r.csv"), dir.Read("plain.csv"));
  std::string html = dir.Read("r.html");
  Sections s = Parse(html);
  ASSERT_EQ(s.subjects.size(), 2u);
  EXPECT_EQ(First(s.subjects[1], "<h2>", "</h2>"), "Д Е");
  EXPECT_EQ(Attr(s.groups.at(0), "data-n"), "2");
  EXPECT_NE(html.find("<b>Не вошли в отчёт:</b> 1 повреждённый протокол —"), std::string::npos);

  struct Case {
    std::string args, err;
  } const cases[] = {
      {"--html p.txt p.txt", "the output is the protocol file p.txt"},
      {"--html=p.txt -o r.csv p.txt", "the output is the protocol file p.txt"},
      // One file by other names: existing, made by the first open, and
      // standard output sent to it.
      {"--html r.csv -o r.csv p.txt", "the report and the CSV would be the same file"},
      {"--html \"$PWD/r.csv\" -o r.csv p.txt", "the report and the CSV would be the same file"},
      {"--html ./new.csv -o new.csv p.txt", "the report and the CSV would be the same file"},
      {"--html out.txt p.txt", "the report and the CSV would be the same file"},
      {"-o r.csv p.txt --html", "option '--html' needs a file name"},
      {"--html= p.txt", "the report file name is empty"},
      {"--html no/such/dir/r.html p.txt", "cannot write no/such/dir/r.html: "},
      {"--html /dev/full -o r.csv p.txt", "cannot write /dev/full: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Export(c.args + " >out.txt"), 2);
    EXPECT_NE(dir.Read("err.txt").find(c.err), std::string::npos) << dir.Read("err.txt");
  }
  EXPECT_EQ(dir.Read("p.txt"), good);
}

// The sections wait in a scratch file under /tmp: when that file system is
// full, the report would lack subjects, and that is a failure, not a
// report. /tmp is a small file system of its own in a mount namespace; the
// test's folder, and the program copied into it, stay reachable as the
// current directory.
TEST(ReportCommand, FullScratchFileIsAWriteFailure) {
  std::string prefix = std::string(geteuid() == 0 ? "unshare -m" : "unshare -r -m") +
                       " sh -c 'mount -t tmpfs -o size=64k none /tmp && exec \"$0\" \"$@\"' ";
  if (Shell(prefix + "echo yes 2>/dev/null") != "yes\n") GTEST_SKIP() << "cannot mount a small /tmp";
  TempDir dir;
  WriteProtocols("p.txt", std::vector<Person>(400, {"А Б", "врач", 0.5}), 1);  // some 120 KB of records
  EXPECT_EQ(Export("--html r.html -o r.csv p.txt"), 0) << dir.Read("err.txt");
  EXPECT_EQ(TableRows(Parse(dir.Read("r.html")).list.at(0)).size(), 400u);

  // A copy in the test's folder: the build may lie under /tmp too, and be
  // hidden there by the mount.
  std::filesystem::copy_file(AI_EXPORT_BINARY, "exporter");
  std::string cmd = prefix + "./exporter --html r.html -o r.csv p.txt 2>err.txt";
  int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_NE(dir.Read("err.txt").find("cannot write r.html: "), std::string::npos) << dir.Read("err.txt");
}

// A real browser prints the report: the head and the table, then one A4
// page per group with its N, the left-out list, and a page per subject
// with its name, indices and a T-score from the norms in the text; the
// study, the date, the page number and the subject's name in the page
// margins; and passes tidy's check. The summary alone prints as a few
// pages. A
// file name too long for a line is broken, not left to widen the page,
// which the browser would print shrunk to fit.
// The printed first subject's page and the screen at 1280 px and at a phone's
// width are kept in the build folder (report-artefacts/) to be looked at.
TEST(ReportBrowser, PrintsAPagePerGroupAndSubject) {
  std::string browser = ChromiumBinary();
  if (browser.empty()) {
    if (std::getenv("CI")) FAIL() << "no chromium-headless-shell or chromium";
    GTEST_SKIP() << "no chromium-headless-shell or chromium";
  }
  const std::vector<Person> a = {{"Иванова Анна Петровна", "врач", 0.25},
                                 {Repeat("Ш", 30) + Repeat("Щ", 30), "Ж" + std::string(49, 'W'), 1},
                                 {"<script>alert(1)</script>", "учитель", 0.6}};
  const std::vector<Person> b = {{"Петров-Водкин Кузьма", "художник", 0.4}, {"Ли Ян", "повар", 0}};
  TempDir dir;
  WriteProtocols("a.txt", a, 3);
  const std::string bFile = "b" + std::string(150, 'x') + ".txt";
  WriteProtocols(bFile, b, 4);
  WriteFile("a.txt", "a stray line\r\n" + dir.Read("a.txt"));  // for the left-out list
  // An artificial norm for IA only.
  WriteFile("norms.csv", "# artificial\nscale,sex,age_from,age_to,mean,sd\nIA,*,0,120,40,8\n");
  // The report's date is SOURCE_DATE_EPOCH's when it is set.
  setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  // In a Russian locale standard error has the report's words for what was
  // left out.
  if (InRussian().empty()) GTEST_SKIP() << "localedef cannot make ru_RU.UTF-8";
  ASSERT_EQ(Export("--html report.html --title 'Школа № 5 «А»' --norms norms.csv -o results.csv a.txt " + bFile,
                   InRussian()),
            1)
      << dir.Read("err.txt");
  unsetenv("SOURCE_DATE_EPOCH");
  // "program: a.txt:1: message": the list's row reads "a.txt 1 message".
  std::string stray = dir.Read("err.txt");
  stray = stray.substr(0, stray.find('\n'));
  ASSERT_NE(stray.find(": a.txt:1: "), std::string::npos) << stray;
  stray = "a.txt1" + stray.substr(stray.find(": a.txt:1: ") + 10);
  std::vector<std::vector<std::string>> rows = CsvRows(dir.Read("results.csv"));
  ASSERT_EQ(rows.size(), 5u);

  if (std::system("command -v tidy >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system("tidy -q -e report.html >tidy.txt 2>&1"), 0) << dir.Read("tidy.txt");
  } else if (std::getenv("CI")) {
    ADD_FAILURE() << "no tidy";
  }

  ASSERT_EQ(Chromium(browser, "--no-pdf-header-footer --print-to-pdf=report.pdf",
                     "file://" + dir.path + "/report.html"),
            0)
      << dir.Read("chromium.txt");
  std::string keep = std::string(AI_BUILD_DIR) + "/report-artefacts";
  std::filesystem::create_directories(keep);
  std::filesystem::copy_file("report.pdf", keep + "/report.pdf", std::filesystem::copy_options::overwrite_existing);
  std::string info = Shell("pdfinfo report.pdf");
  // The head and the table, 5 groups (all, two files, two sexes) of two
  // pages each (the figures, then the distributions), the comparison of
  // the sexes, what was left out, 5 subjects.
  EXPECT_NE(info.find("Pages:           18\n"), std::string::npos) << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
  auto pageText = [](int page) {
    return Shell("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " report.pdf -");
  };
  // The words in a page's top and bottom margins (14 mm of 297), as text.
  auto margins = [](int page) {
    std::string words = Shell("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
                              " -bbox report.pdf -");
    std::string top, bottom;
    for (const std::string& w : Between(words, "<word ", "</word>")) {
      double y = std::stod(Attr(" " + w, "yMin"));
      std::string text = Unescape(w.substr(w.find('>') + 1));
      if (y < 40) top += text;
      if (y > 802) bottom += text;
    }
    return std::pair{top, bottom};
  };
  std::string first = NoSpace(pageText(1));
  EXPECT_NE(first.find("Испытуемые"), std::string::npos);
  for (const auto& row : rows) EXPECT_NE(first.find(NoSpace(row[3]).substr(0, 20)), std::string::npos) << row[3];
  const std::pair<std::string, int> groups[] = {{"Группа: все протоколы", 5}, {"Группа: файл a.txt", 3},
                                                 {"Группа: файл " + bFile, 2}, {"Группа: мужчины", 2},
                                                 {"Группа: женщины", 3}};
  for (int g = 0; g < 5; g++) {
    std::string flat = NoSpace(pageText(2 + 2 * g));
    const auto& [title, n] = groups[g];
    EXPECT_NE(flat.find(NoSpace(title) + "Испытуемых(N):" + std::to_string(n)), std::string::npos) << flat;
    EXPECT_TRUE(NoSpace(pageText(3 + 2 * g)).starts_with(NoSpace("Школа № 5 «А»Отчёт от 14.11.2023Распределение")))
        << pageText(3 + 2 * g);
  }
  EXPECT_NE(NoSpace(pageText(13)).find("Невошливотчёт"), std::string::npos);
  // Names on one line in the table; the left-out table's heads whole.
  std::string firstLayout = Shell("pdftotext -layout -f 1 -l 1 report.pdf -");
  for (const char* name : {"Иванова Анна Петровна", "Петров-Водкин Кузьма"})
    EXPECT_NE(firstLayout.find(name), std::string::npos) << name << "\n" << firstLayout;
  EXPECT_NE(pageText(13).find("Строка"), std::string::npos) << pageText(13);
  EXPECT_NE(NoSpace(pageText(13)).find(NoSpace(stray)), std::string::npos) << pageText(13) << stray;
  for (int page = 1; page <= 18; page++) {
    auto [top, bottom] = margins(page);
    EXPECT_EQ(top, NoSpace("Школа № 5 «А»Отчёт от 14.11.2023")) << "page " << page;
    EXPECT_NE(bottom.find(NoSpace("стр. " + std::to_string(page) + " из 18")), std::string::npos) << bottom;
  }
  // The text is printed at its size (10 pt; a word's box is some 1.15 em high).
  std::string words = Shell("pdftotext -f 1 -l 1 -bbox report.pdf -");
  size_t word = words.rfind("<word ", words.find(">Протоколов:</word>"));
  ASSERT_NE(word, std::string::npos) << words;
  std::string box = words.substr(word, words.find('>', word) - word);
  EXPECT_GT(std::stod(Attr(box, "yMax")) - std::stod(Attr(box, "yMin")), 10.0) << box;
  for (size_t n = 0; n < rows.size(); n++) {
    int page = 14 + static_cast<int>(n);
    std::string text = pageText(page);
    std::string flat = NoSpace(text);
    SCOPED_TRACE("page " + std::to_string(page));
    EXPECT_NE(flat.find(NoSpace(rows[n][3])), std::string::npos) << text;
    EXPECT_NE(flat.find("Психолог(подпись,фамилия)"), std::string::npos) << text;
    // The subject's name in the bottom margin.
    EXPECT_NE(margins(page).second.find(NoSpace(rows[n][3])), std::string::npos) << margins(page).second;
    // The value follows the name on its line or the next, the percentile
    // rank after it.
    std::string layout = Shell("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) +
                               " report.pdf -");
    for (auto [index, column] : {std::pair{"IA индекс агрессивности", kIA}, std::pair{"IV индекс враждебности", kIA + 1}}) {
      size_t at = layout.find(index);
      std::string value = at == std::string::npos ? "" : layout.substr(at + std::strlen(index));
      value = value.substr(std::min(value.size(), value.find_first_not_of(" \n")));
      value = value.substr(0, value.find_first_not_of("0123456789"));
      EXPECT_EQ(value, rows[n][column]) << index << "\n" << layout;
    }
    // IA's T-score from the norm, worked out here, after its percentile rank; IV has none.
    long t = std::lround(50 + 10 * (std::stod(rows[n][kIA]) - 40) / 8);
    std::string ia = layout.substr(layout.find("IA индекс агрессивности"));
    ia = ia.substr(0, ia.find("IV индекс враждебности"));
    const char* level = t < 40 ? "низкий" : t < 60 ? "средний" : t < 70 ? "повышенный" : "высокий";
    EXPECT_NE(ia.find(" Т " + std::to_string(t) + " · " + level + "\n"), std::string::npos) << ia;
    EXPECT_NE(flat.find("нетнорм"), std::string::npos);
  }

  // The summary alone prints as the head with the table, two pages a group,
  // the comparison and the left-out list.
  ASSERT_EQ(Export("--summary --html summary.html -o results.csv a.txt " + bFile), 1) << dir.Read("err.txt");
  ASSERT_EQ(Chromium(browser, "--no-pdf-header-footer --print-to-pdf=summary.pdf",
                     "file://" + dir.path + "/summary.html"),
            0)
      << dir.Read("chromium.txt");
  EXPECT_NE(Shell("pdfinfo summary.pdf").find("Pages:           13\n"), std::string::npos)
      << Shell("pdfinfo summary.pdf");
  EXPECT_EQ(Shell("pdftotext summary.pdf -").find("Психолог"), std::string::npos);

  // For a person to look at: the first subject's printed page, and the
  // same subject on screen.
  ASSERT_EQ(
      std::system(
          ("pdftoppm -f 14 -l 14 -r 80 -png -singlefile report.pdf " + keep + "/first-subject-print").c_str()),
      0);
  WriteProtocols("first.txt", {a[0]}, 3);
  ASSERT_EQ(Export("--html first.html -o first.csv first.txt"), 0);
  for (auto [width, height] : {std::pair{1280, 1100}, std::pair{390, 1900}}) {
    std::string png = keep + "/first-subject-" + std::to_string(width) + ".png";
    std::filesystem::remove(png);
    EXPECT_EQ(Chromium(browser,
                       "--window-size=" + std::to_string(width) + "," + std::to_string(height) +
                           " --screenshot=" + png,
                       "file://" + dir.path + "/first.html"),
              0)
        << dir.Read("chromium.txt");
    // A blank page compresses to a few kilobytes.
    EXPECT_GT(std::filesystem::exists(png) ? std::filesystem::file_size(png) : 0, 20000u) << png;
  }
  EXPECT_GT(std::filesystem::file_size(keep + "/first-subject-print.png"), 20000u);

  // A report of one subject prints as that page alone, the head at its top,
  // with norms and without, whatever the name holds.
  WriteProtocols("long.txt", {a[1]}, 3);
  for (const std::string args : {"first.txt", "--norms norms.csv first.txt", "--norms norms.csv long.txt"}) {
    SCOPED_TRACE(args);
    ASSERT_EQ(Export("--html one.html -o one.csv --title 'Школа № 5 «А»' " + args), 0) << dir.Read("err.txt");
    ASSERT_EQ(Chromium(browser, "--no-pdf-header-footer --print-to-pdf=one.pdf", "file://" + dir.path + "/one.html"),
              0);
    EXPECT_NE(Shell("pdfinfo one.pdf").find("Pages:           1\n"), std::string::npos) << Shell("pdfinfo one.pdf");
    EXPECT_NE(NoSpace(Shell("pdftotext one.pdf -")).find("Психолог(подпись,фамилия)"), std::string::npos);
  }
}

// The pages to hand over: one printed A4 page per subject, whatever the name
// and the profession hold; the profile in words, no answers, codes, file
// or lines; levels where norms cover the subject, and the page says when
// none do.
TEST(ReportBrowser, HandoutPrintsAPagePerSubject) {
  std::string browser = ChromiumBinary();
  if (browser.empty()) {
    if (std::getenv("CI")) FAIL() << "no chromium-headless-shell or chromium";
    GTEST_SKIP() << "no chromium-headless-shell or chromium";
  }
  TempDir dir;
  const std::vector<Person> people = {{"Иванова Анна Петровна", "врач", 0.25, "1990", "3.4.2025", "ж"},
                                      {Repeat("Ш", 30) + Repeat("Щ", 30), "Ж" + std::string(49, 'W'), 1},
                                      {"Ли Ян", "повар", 0, "2010", "01.09.2024", "М"}};
  WriteProtocols("class.txt", people, 3);
  WriteFile("norms.csv", "# Искусственные\nscale,sex,age_from,age_to,mean,sd\nIA,*,0,120,40,8\nFA,Ж,30,40,50,20\n");
  struct Case {
    std::string args;
    size_t subjects;
    std::string note;  // what the pages say of the norms
  } const cases[] = {
      {"--norms norms.csv class.txt", 3, "обычныйдиапазондлялюдейтогожеполаивозраста"},
      {"class.txt", 3, "Сравнительныеданные(нормы)незаданы"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ASSERT_EQ(Export("--handout h.html -o r.csv " + c.args), 0) << dir.Read("err.txt");
    ASSERT_EQ(Chromium(browser, "--no-pdf-header-footer --print-to-pdf=h.pdf", "file://" + dir.path + "/h.html"), 0)
        << dir.Read("chromium.txt");
    EXPECT_NE(Shell("pdfinfo h.pdf").find("Pages:           " + std::to_string(c.subjects) + "\n"), std::string::npos)
        << Shell("pdfinfo h.pdf");
    std::string text = Shell("pdftotext h.pdf -");
    for (const char* absent : {"class.txt", "FA", "KA", "IA", "протокол", "строка", "PR", "T "})
      EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    EXPECT_EQ(dir.Read("h.html").find("<table"), std::string::npos) << "no answer table";
    for (size_t n = 0; n < c.subjects; n++) {
      std::string page = NoSpace(Shell("pdftotext -f " + std::to_string(n + 1) + " -l " + std::to_string(n + 1) +
                                       " h.pdf -"));
      EXPECT_NE(page.find(NoSpace(people[n].name).substr(0, 20)), std::string::npos) << page;
      EXPECT_NE(page.find("Физическаяагрессия"), std::string::npos) << page;
      EXPECT_NE(page.find("Психолог(фамилия,подпись)"), std::string::npos) << page;
      EXPECT_NE(page.find(c.note), std::string::npos) << page;
    }
  }
  // Levels where a norm covers the subject: the first (35 at the test, a
  // woman) on FA and IA, the third (14) on IA alone; the date as a date.
  ASSERT_EQ(Export("--handout h.html -o r.csv --norms norms.csv class.txt"), 0) << dir.Read("err.txt");
  std::vector<std::string> pages = Split(dir.Read("h.html"), "<section class=\"handout\"");
  ASSERT_EQ(pages.size(), 4u);
  std::vector<size_t> levels;
  for (size_t n = 1; n < pages.size(); n++) levels.push_back(Between(pages[n], "</b> уровень", "<").size());
  EXPECT_EQ(levels, (std::vector<size_t>{2, 1, 1}));
  EXPECT_NE(pages[1].find("Дата тестирования: 03.04.2025."), std::string::npos);
}

// In a large report every subject is reached from the table and back: a
// browser following a link lands on its target, at the top of the window,
// though the table's blocks and the pages are laid out only when scrolled
// to. A page of the test's own, with a script, follows each link in a frame.
TEST(ReportBrowser, LinksLandOnTheirTargetsInALargeReport) {
  std::string browser = ChromiumBinary();
  if (browser.empty()) {
    if (std::getenv("CI")) FAIL() << "no chromium-headless-shell or chromium";
    GTEST_SKIP() << "no chromium-headless-shell or chromium";
  }
  TempDir dir;
  WriteProtocols("many.txt", std::vector<Person>(401, {"Иванова Анна", "врач", 0.5}), 2);
  ASSERT_EQ(Export("-o r.csv --html report.html many.txt"), 0) << dir.Read("err.txt");
  std::string table = dir.Read("report.html");
  std::string part = dir.Read("report_files/subjects-002.html");
  // The row's link and the page's link back, as the report has them.
  std::string down = Attr(First(table, "<tr id=\"t350\">", "</tr>"), "href");
  std::string up = Attr(First(part, "<section class=\"subject\" id=\"s350\"", "</section>"), "href");
  ASSERT_EQ(down, "report_files/subjects-002.html#s350");
  ASSERT_EQ(up, "../report.html#t350");
  for (auto [url, id] : {std::pair{down, "s350"}, std::pair{"report_files/" + up, "t350"}}) {
    SCOPED_TRACE(url);
    WriteFile("probe.html", "<!DOCTYPE html><html><body><iframe id=\"f\" src=\"" + url +
                                "\" width=\"1200\" height=\"800\"></iframe><pre id=\"out\"></pre><script>"
                                "document.getElementById('f').addEventListener('load', () => setTimeout(() => {"
                                "const e = document.getElementById('f').contentDocument.getElementById('" +
                                id + "');"
                                "document.getElementById('out').textContent = e ? 'top=' + "
                                "Math.round(e.getBoundingClientRect().top) + ';' : 'none;';}, 1000));"
                                "</script></body></html>");
    ASSERT_EQ(Chromium(browser, "--allow-file-access-from-files --virtual-time-budget=5000 --dump-dom",
                       "file://" + dir.path + "/probe.html"),
              0);
    EXPECT_EQ(First(dir.Read("chromium.txt"), "<pre id=\"out\">", "</pre>"), "top=0;") << dir.Read("chromium.txt");
  }
}
