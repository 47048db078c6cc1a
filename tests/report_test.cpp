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
#include <string>
#include <tuple>
#include <vector>

#include "console/cp866.h"
#include "data/subject.h"
#include "export/groupstats.h"
#include "scoring/protocol.h"
#include "tests/harness.h"
#include "tests/tmux_pane.h"

namespace {

struct Person {
  std::string name, profession;  // UTF-8
  double yes;                    // share of yes answers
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
    std::string year = std::to_string(1950 + n * 7 % 50), date = std::to_string(10 + n % 18) + ".03.2024";
    std::snprintf(r.birthYear, sizeof r.birthYear, "%s", year.c_str());
    std::strcpy(r.sex, n % 2 ? "М"_cp : "ж"_cp);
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

// Runs the exporter with args in the current directory, stderr to err.txt.
int Export(const std::string& args) {
  std::string cmd = std::string(AI_EXPORT_BINARY) + " " + args + " 2>err.txt";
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

// The report's sections, group and subject, in document order.
struct Sections {
  std::vector<std::string> groups, subjects;
  std::vector<std::string> order;  // "group" or "subject"
};

Sections Parse(const std::string& html) {
  Sections s;
  std::vector<std::string> parts = Split(html, "<section class=\"");
  for (size_t i = 1; i < parts.size(); i++) {
    std::string kind = parts[i].substr(0, parts[i].find('"'));
    (kind == "group" ? s.groups : s.subjects).push_back(parts[i]);
    s.order.push_back(kind);
  }
  return s;
}

// CSV columns: 8 fields, 75 answers, 8 raw scores, 8 percentages, IA, IV.
constexpr int kAnswer0 = 8, kRaw0 = kAnswer0 + kItemCount, kPct0 = kRaw0 + kScaleCount,
              kIA = kPct0 + kScaleCount;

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
  EXPECT_EQ(s.order, (std::vector<std::string>{"group", "group", "group", "subject", "subject", "subject",
                                               "subject", "subject", "subject", "subject", "subject"}));
  ASSERT_EQ(s.subjects.size(), rows.size());

  for (size_t n = 0; n < rows.size(); n++) {
    const std::vector<std::string>& row = rows[n];
    const std::string& page = s.subjects[n];
    SCOPED_TRACE(row[3]);
    EXPECT_EQ(Attr(page, "data-file"), row[0]);
    EXPECT_EQ(Attr(page, "data-protocol"), row[1]);
    EXPECT_EQ(Attr(page, "data-line"), row[2]);
    EXPECT_EQ(Unescape(First(page, "<h2>", "</h2>")), row[3]);
    std::vector<std::string> fields = Between(page, "<dd>", "</dd>");
    for (std::string& f : fields) f = Unescape(f);
    EXPECT_EQ(fields, std::vector<std::string>(row.begin() + 3, row.begin() + 8));

    // The bars: raw score, item count and percentage per scale, then IA, IV.
    std::vector<std::string> got, want;
    for (const std::string& bar : Between(page, "<div class=\"r\"", ">"))
      got.push_back(Attr(bar, "data-m") + " " + Attr(bar, "data-raw") + " " + Attr(bar, "data-items") + " " +
                    Attr(bar, "data-pct"));
    for (int k = 0; k < kScaleCount; k++)
      want.push_back(std::string(ScaleLabels[k]) + " " + row[kRaw0 + k] + " " +
                     std::to_string(ScaleSizes[k]) + " " + row[kPct0 + k]);
    want.push_back("IA   " + row[kIA]);
    want.push_back("IV   " + row[kIA + 1]);
    EXPECT_EQ(got, want);

    // The answer table: every item once, with the CSV's answer, in the
    // column of its scale; the cells marked as scoring add up to the raw scores.
    std::vector<std::string> answers(kItemCount), counted(kScaleCount, "0");
    std::string table = page.substr(page.find("<table class=\"a\">"));
    table = table.substr(0, table.find("</table>"));
    for (const std::string& tr : Between(table, "<tr>", "</tr>")) {
      if (tr.find("<th>") != std::string::npos) continue;
      std::vector<std::string> cells = Between(tr, "<td", "</td>");  // ' class="c">9&nbsp;−', '>'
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
        if (cells[k].starts_with(" class=\"c\">")) counted[k] = std::to_string(std::stoi(counted[k]) + 1);
      }
    }
    EXPECT_EQ(answers, std::vector<std::string>(row.begin() + kAnswer0, row.begin() + kRaw0));
    EXPECT_EQ(counted, std::vector<std::string>(row.begin() + kRaw0, row.begin() + kPct0));
  }

  // The groups: all protocols, then each file; statistics of the
  // percentages and indices: mean, sample deviation, median, min, max.
  const std::pair<std::string, std::pair<size_t, size_t>> groups[] = {
      {"", {0, 8}}, {"a.txt", {0, 5}}, {"b.txt", {5, 8}}};
  for (size_t g = 0; g < std::size(groups); g++) {
    const auto& [name, range] = groups[g];
    const std::string& page = s.groups[g];
    SCOPED_TRACE("group " + name);
    EXPECT_EQ(Attr(page, "data-group"), name);
    EXPECT_EQ(Attr(page, "data-n"), std::to_string(range.second - range.first));
    for (int m = 0; m < kMeasures; m++) {
      std::vector<double> v;
      for (size_t r = range.first; r < range.second; r++) v.push_back(std::stod(rows[r][kPct0 + m]));
      double n = static_cast<double>(v.size()), mean = 0, squares = 0;
      for (double x : v) mean += x / n;
      for (double x : v) squares += (x - mean) * (x - mean);
      std::sort(v.begin(), v.end());
      double median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
      std::vector<double> want = {mean, std::sqrt(squares / (n - 1)), median, v.front(), v.back()};

      std::string label = m < kScaleCount ? ScaleLabels[m] : m == kMeasureIA ? "IA" : "IV";
      std::string tr = First(page, "<tr data-m=\"" + label + "\">", "</tr>");
      std::vector<std::string> got = Between(tr, " data-v=\"", "\"");
      ASSERT_EQ(got.size(), want.size()) << label;
      for (size_t i = 0; i < want.size(); i++)
        EXPECT_NEAR(std::stod(got[i]), want[i], 1e-3) << label << " " << i;
    }
  }
}

// A group section stands first when more than one protocol was read; a file
// is a group of its own when several files brought protocols and it has
// more than one.
TEST(ReportCommand, WhichGroupsAppear) {
  TempDir dir;
  WriteProtocols("one.txt", {{"Иванова Анна", "врач", 0.5}}, 1);
  WriteProtocols("three.txt", {{"А Б", "врач", 0.1}, {"В Г", "врач", 0.5}, {"Д Е", "врач", 0.9}}, 2);
  WriteProtocols("two.txt", {{"Ж З", "врач", 0.3}, {"И К", "врач", 0.7}}, 3);
  WriteFile("empty.txt", "");
  std::filesystem::copy_file("three.txt", "copy.txt");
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    ASSERT_EQ(Export("--html r.html -o r.csv " + c.files), 0) << dir.Read("err.txt");
    std::string html = dir.Read("r.html");
    Sections s = Parse(html);
    std::vector<std::string> groups;
    for (const std::string& g : s.groups) groups.push_back(Attr(g, "data-group"));
    EXPECT_EQ(groups, c.groups);
    EXPECT_EQ(s.subjects.size(), c.subjects);
    EXPECT_EQ(First(html, "Протоколов: <b>", "</b>"), std::to_string(c.subjects));
  }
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
  EXPECT_EQ(Unescape(Between(s.subjects[0], "<dd>", "</dd>").at(1)), img);
  EXPECT_EQ(Unescape(First(s.subjects[1], "<h2>", "</h2>")), img);
  EXPECT_EQ(Unescape(Between(s.subjects[1], "<dd>", "</dd>").at(1)), "a & b");
  EXPECT_EQ(Unescape(Attr(s.subjects[1], "data-file")), file);
  for (const char* markup : {"<script", "<img", "<b>.txt", "<link", "@import", "http:", "https:"})
    EXPECT_EQ(html.find(markup), std::string::npos) << markup;
  for (const std::string& tag : Between(html, "<", ">"))
    EXPECT_TRUE(tag.find(" src=") == std::string::npos && tag.find(" href=") == std::string::npos) << tag;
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
  EXPECT_NE(html.find("Не вошли в отчёт: 1"), std::string::npos);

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
  WriteProtocols("p.txt", std::vector<Person>(40, {"А Б", "врач", 0.5}), 1);  // some 300 KB of sections
  EXPECT_EQ(Export("--html r.html -o r.csv p.txt"), 0) << dir.Read("err.txt");
  EXPECT_EQ(Parse(dir.Read("r.html")).subjects.size(), 40u);

  // A copy in the test's folder: the build may lie under /tmp too, and be
  // hidden there by the mount.
  std::filesystem::copy_file(AI_EXPORT_BINARY, "exporter");
  std::string cmd = prefix + "./exporter --html r.html -o r.csv p.txt 2>err.txt";
  int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_NE(dir.Read("err.txt").find("cannot write r.html: "), std::string::npos) << dir.Read("err.txt");
}

// A real browser prints the report: one A4 page per group and per subject,
// every subject's name and indices in the text, and passes tidy's check. A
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
  ASSERT_EQ(Export("--html report.html -o results.csv a.txt " + bFile), 0) << dir.Read("err.txt");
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
  std::string info = Shell("pdfinfo report.pdf");
  EXPECT_NE(info.find("Pages:           8\n"), std::string::npos) << info;  // 3 groups, 5 subjects
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;

  const std::string groupTitles[] = {"Группа: все протоколы", "Группа: файл a.txt", "Группа: файл " + bFile};
  for (int page = 1; page <= 3; page++)
    EXPECT_NE(NoSpace(Shell("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
                             " report.pdf -"))
                  .find(NoSpace(groupTitles[page - 1])),
              std::string::npos)
        << "page " << page;
  // The text is printed at its size (10 pt; a word's box is some 1.15 em high).
  std::string words = Shell("pdftotext -f 1 -l 1 -bbox report.pdf -");
  size_t word = words.rfind("<word ", words.find(">Протоколов:</word>"));
  ASSERT_NE(word, std::string::npos) << words;
  std::string box = words.substr(word, words.find('>', word) - word);
  EXPECT_GT(std::stod(Attr(box, "yMax")) - std::stod(Attr(box, "yMin")), 10.0) << box;
  for (size_t n = 0; n < rows.size(); n++) {
    int page = 4 + static_cast<int>(n);
    std::string text =
        Shell("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " report.pdf -");
    std::string flat = NoSpace(text);
    SCOPED_TRACE("page " + std::to_string(page));
    EXPECT_NE(flat.find(NoSpace(rows[n][3])), std::string::npos) << text;
    // The value follows the name, before or after the formula beneath it.
    for (auto [index, formula, column] : {std::tuple{"IAиндексагрессивности", "(FA+KA+VA)/3", kIA},
                                          std::tuple{"IVиндексвраждебности", "(Ob+Po)/2", kIA + 1}}) {
      size_t at = flat.find(index);
      std::string value = at == std::string::npos ? "" : flat.substr(at + std::strlen(index));
      if (value.starts_with(formula)) value = value.substr(std::strlen(formula));
      value = value.substr(0, value.find_first_not_of("0123456789"));
      EXPECT_EQ(value, rows[n][column]) << index << "\n" << text;
    }
  }

  // For a person to look at: the first subject's printed page, and the
  // same subject on screen.
  std::string keep = std::string(AI_BUILD_DIR) + "/report-artefacts";
  std::filesystem::create_directories(keep);
  ASSERT_EQ(
      std::system(
          ("pdftoppm -f 4 -l 4 -r 80 -png -singlefile report.pdf " + keep + "/first-subject-print").c_str()),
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
}
