// The workbook (--xlsx), the SPSS syntax (--spss) and the SPSS data file
// (--sav) as the programs that analyse them read them: LibreOffice's values
// against the CSV's, openpyxl's cell types, PSPP's statistics against the
// report's; and what happens when the workbook cannot be written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/subject.h"
#include "scoring/protocol.h"
#include "scoring/scalekey.h"
#include "tests/harness.h"
#include "tests/tmux_pane.h"

namespace {

// The fields as typed (UTF-8); the answers are drawn from seed.
struct Subject {
  std::string name, profession, year, sex, date;
  unsigned seed;
};

// Protocols written by the program itself, one per subject, into file.
std::string WriteProtocols(const std::string& file, const std::vector<Subject>& subjects) {
  std::filesystem::remove("protokol.txt");
  for (const Subject& s : subjects) {
    SubjectRecord r{};
    std::snprintf(r.subjectName, sizeof r.subjectName, "%s", Cp866(s.name).c_str());
    std::snprintf(r.profession, sizeof r.profession, "%s", Cp866(s.profession).c_str());
    std::snprintf(r.birthYear, sizeof r.birthYear, "%s", s.year.c_str());
    std::snprintf(r.sex, sizeof r.sex, "%s", Cp866(s.sex).c_str());
    std::snprintf(r.testDate, sizeof r.testDate, "%s", s.date.c_str());
    AnswerSheet sheet{};
    unsigned seed = s.seed;
    for (int16_t& a : sheet.answers) {
      seed = seed * 1103515245 + 12345;
      a = (seed >> 12) % 3 == 0;
    }
    ScriptPresenter p({key::kEsc});
    RunScript(p, [&] { WriteProtocol(r, sheet); });
  }
  std::filesystem::rename("protokol.txt", file);
  std::FILE* f = std::fopen(file.c_str(), "rb");
  std::string bytes;
  for (int c; (c = std::fgetc(f)) != EOF;) bytes += static_cast<char>(c);
  std::fclose(f);
  return bytes;
}

int System(const std::string& cmd) {
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the exporter with args in the current directory, stderr to err.txt.
int Export(const std::string& args, const std::string& env = "") {
  return System(env + " " + AI_EXPORT_BINARY + " " + args + " 2>err.txt");
}

struct CsvCell {
  std::string text;
  bool quoted;  // LibreOffice quotes text cells, never numbers
  bool operator==(const std::string& s) const { return text == s; }
};
using Rows = std::vector<std::vector<CsvCell>>;

// RFC 4180, with CR LF or LF between records.
Rows ParseCsv(const std::string& s) {
  Rows rows(1);
  CsvCell cell{"", false};
  bool inQuotes = false;
  for (size_t i = 0; i < s.size(); i++) {
    char c = s[i];
    if (inQuotes) {
      if (c == '"' && i + 1 < s.size() && s[i + 1] == '"') {
        cell.text += '"';
        i++;
      } else if (c == '"') {
        inQuotes = false;
      } else {
        cell.text += c;
      }
    } else if (c == '"') {
      inQuotes = cell.quoted = true;
    } else if (c == ',') {
      rows.back().push_back(cell);
      cell = {"", false};
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') i++;
      rows.back().push_back(cell);
      cell = {"", false};
      rows.emplace_back();
    } else {
      cell.text += c;
    }
  }
  if (!rows.back().empty() || !cell.text.empty() || cell.quoted) rows.back().push_back(cell);
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

std::vector<std::string> Texts(const std::vector<CsvCell>& row) {
  std::vector<std::string> t;
  for (const CsvCell& c : row) t.push_back(c.text);
  return t;
}

constexpr char kEpoch[] = "1700000000";  // 2023-11-14 22:13:20 UTC

// The protocols: formula-like names, a comma and quotes, the test date in
// its variants and not a date at all, birth years that are and are not
// numbers; a second file with a damaged protocol between two sound ones.
const std::vector<Subject> kFirst = {
    {"Иванова Анна", "врач", "1985", "ж", "15.04.1999", 1},
    {"=1+1", "-2+3", "1961", "М", "1.2.2003", 2},
    {"Петров, \"Кузьма\" О'Нил", "@SUM(A1)", "2000", "м", "16/04/99", 3},
    {"Ли Ян", "повар", "0123", "М", "29.02.2000", 4},
    {"Орлова Вера", "психолог", "1975", "ж", "31.02.2000", 5},
    {"Смирнов Олег", "инженер", "1990", "м", "1.1", 6},
};
const std::vector<Subject> kSecond = {
    {"Кузнецова Мария", "учитель", "1970", "Ж", "01.09.2024", 7},
    {"Зайцев Пётр", "водитель", "1955", "М", "02.09.2024", 8},
};
// Where the second file's damaged protocol is reported.
constexpr char kDamage[] = "b.txt:53: protocol 2 (Кузнецова Мария, from line 31): raw scores disagree";

// Built once for the program: the files, the CSV (--raw: formula-like text
// as it is, as the workbook's strings have it) and the workbook; and, as
// LibreOffice is slow to start, its CSV of the sheets once per process.
class Workbook : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    converted_ = -1;
    WriteProtocols("a.txt", kFirst);
    // A copy of the second file's first protocol, its FA raw score (line
    // 23 of a protocol) spoilt, after that protocol.
    std::vector<std::string> lines = Split(WriteProtocols("b.txt", kSecond), "\r\n");
    std::string first, damaged, rest;
    for (size_t i = 0; i + 1 < lines.size(); i++) (i < 30 ? first : rest) += lines[i] + "\r\n";
    std::vector<std::string> bad(lines.begin(), lines.begin() + 30);
    bad[22][2] = bad[22][2] == '9' ? '8' : static_cast<char>(bad[22][2] + 1);
    for (const std::string& l : bad) damaged += l + "\r\n";
    WriteFile("b.txt", first + damaged + rest);

    status_ = Export("--raw -o raw.csv --xlsx book.xlsx --spss data.sps --sav data.sav --html report.html a.txt b.txt",
                     std::string("SOURCE_DATE_EPOCH=") + kEpoch);
    errors_ = dir_->Read("err.txt");
    csvOnlyStatus_ = Export("-o plain.csv a.txt b.txt");
    csvOnlyErrors_ = dir_->Read("err.txt");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // LibreOffice's CSV of a sheet. It converts every sheet at once, the
  // first time a test asks, in a UTF-8 locale: it names each file after its
  // sheet, and under C (no LANG) a Cyrillic name cannot be written.
  static Rows Sheet(const std::string& name) {
    if (converted_ < 0) {
      std::string profile = "file://" + dir_->path + "/lo-profile";
      converted_ = System("LC_ALL=C.UTF-8 timeout 120 soffice -env:UserInstallation=" + profile +
                          " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,true,"
                          "false,false,-1' --outdir lo book.xlsx >lo.txt 2>&1");
    }
    EXPECT_EQ(converted_, 0) << dir_->Read("lo.txt");
    return ParseCsv(dir_->Read("lo/book-" + name + ".csv"));
  }

  static TempDir* dir_;
  static int status_, csvOnlyStatus_, converted_;
  static std::string errors_, csvOnlyErrors_;
};

TempDir* Workbook::dir_;
int Workbook::status_, Workbook::csvOnlyStatus_, Workbook::converted_ = -1;
std::string Workbook::errors_, Workbook::csvOnlyErrors_;

// The same files and outputs, read by PSPP.
class Spss : public Workbook {
 protected:
  // The two ways to the data: the syntax file, and the data file opened.
  static constexpr const char* kSources[] = {"data.sps", "get.sps"};

  // Runs PSPP on source and then on more syntax; the tables as CSV, in
  // UTF-8 (PSPP writes the locale's character set: under C, no LANG, a "?"
  // for every Cyrillic letter).
  static std::string Pspp(const char* source, const std::string& more) {
    WriteFile("get.sps", "GET FILE='data.sav'.\n");
    WriteFile("more.sps", more);
    std::string out = Shell(std::string("LC_ALL=C.UTF-8 timeout 60 pspp ") + source + " more.sps -o pspp.csv 2>&1");
    EXPECT_EQ(out, "");
    return dir_->Read("pspp.csv");
  }
  // The rows of one table of PSPP's output ("Table: Descriptive Statistics").
  static Rows Table(const std::string& output, const std::string& title) {
    size_t at = output.find("Table: " + title + "\n");
    if (at == std::string::npos) return {};
    at = output.find('\n', at) + 1;
    size_t end = output.find("\n\n", at);
    return ParseCsv(output.substr(at, end == std::string::npos ? std::string::npos : end - at + 1));
  }
};

// The CSV's columns; the workbook has the date cell after test_date.
constexpr size_t kTestDate = 7, kBirthYear = 5, kIV = 8 + kItemCount + 2 * kScaleCount + 1;

}  // namespace

// The damaged protocol is left out and told as for the CSV alone.
TEST_F(Workbook, DamagedProtocolReportedAsForTheCsv) {
  EXPECT_EQ(status_, 1);
  EXPECT_EQ(csvOnlyStatus_, 1);
  EXPECT_NE(errors_.find(kDamage), std::string::npos) << errors_;
  EXPECT_EQ(errors_, csvOnlyErrors_);
}

// LibreOffice reads the same values as the CSV, cell for cell under the
// same column names; numbers are numbers and text is text; the date stands
// beside the typed text where that is a date. The sheet is laid out for a
// person: the name first, the scores before the answers.
TEST_F(Workbook, LibreOfficeReadsTheCsvValues) {
  Rows csv = ParseCsv(dir_->Read("raw.csv"));
  Rows sheet = Sheet("Протоколы");
  ASSERT_EQ(csv.size(), kFirst.size() + kSecond.size() + 1);
  ASSERT_EQ(sheet.size(), csv.size());
  // Each head is the Russian one over the CSV's code.
  std::vector<std::string> head = Texts(sheet[0]), csvHead = Texts(csv[0]);
  for (std::string& h : head) h = h.substr(h.rfind('\n') + 1);
  ASSERT_EQ(head.size(), csvHead.size());
  EXPECT_EQ(std::vector<std::string>(head.begin(), head.begin() + 8),
            (std::vector<std::string>{"name", "profession", "birth_year", "age", "sex", "test_date", "test_date_value",
                                      "FA_pct"}));
  auto at = [&](const std::string& name) {
    return static_cast<size_t>(std::find(head.begin(), head.end(), name) - head.begin());
  };
  EXPECT_LT(at("IV"), at("FA"));
  EXPECT_LT(at("CV"), at("q1"));
  EXPECT_EQ(head.back(), "line");
  std::vector<std::string> dates, isoDates;
  for (size_t r = 1; r < sheet.size(); r++) {
    SCOPED_TRACE("row " + std::to_string(r));
    for (size_t c = 0; c < csvHead.size(); c++) {
      const std::string& name = csvHead[c];
      if (name == "test_date_iso") {
        isoDates.push_back(csv[r][c].text);
        continue;
      }
      ASSERT_LT(at(name), head.size()) << name;
      const CsvCell& cell = sheet[r][at(name)];
      EXPECT_EQ(cell.text, csv[r][c].text) << name;
      bool text = name == "file" || name == "name" || name == "profession" || name == "sex" || name == "test_date";
      if (name == "birth_year") text = cell.text == "0123";
      if (!cell.text.empty()) {
        EXPECT_EQ(cell.quoted, text) << name << " " << cell.text;
      }
    }
    const CsvCell& date = sheet[r][at("test_date_value")];
    dates.push_back(date.text);
    EXPECT_FALSE(date.quoted);
  }
  EXPECT_EQ(dates, (std::vector<std::string>{"15.04.1999", "01.02.2003", "16.04.1999", "29.02.2000", "", "",
                                             "01.09.2024", "02.09.2024"}));
  EXPECT_EQ(isoDates, (std::vector<std::string>{"1999-04-15", "2003-02-01", "1999-04-16", "2000-02-29", "", "",
                                                "2024-09-01", "2024-09-02"}));
}

// The scales, the statements and the group statistics, as LibreOffice
// shows them.
TEST_F(Workbook, ScalesStatementsAndSummary) {
  Rows scales = Sheet("Шкалы");
  ASSERT_EQ(scales.size(), 1u + kScaleCount + 2);
  std::vector<int> scoredBy(kItemCount, 0);
  for (int k = 0; k < kScaleCount; k++) {
    const std::vector<CsvCell>& row = scales[1 + k];
    EXPECT_EQ(row[0].text, ScaleLabels[k]);
    EXPECT_EQ(row[2].text, std::to_string(ScaleSizes[k]));
    int items = 0;
    for (int answer : {3, 4})
      for (const std::string& n : Split(row[answer].text, ", ")) {
        if (n.empty()) continue;
        int item = std::stoi(n) - 1;
        ASSERT_TRUE(item >= 0 && item < kItemCount) << n;
        EXPECT_EQ(ItemPlaces[item].scale, k) << n;
        EXPECT_EQ(CountsOnNo(item), answer == 4) << n;
        scoredBy[item]++;
        items++;
      }
    EXPECT_EQ(items, ScaleSizes[k]);
  }
  EXPECT_EQ(scoredBy, std::vector<int>(kItemCount, 1));
  EXPECT_EQ(scales[9][0].text, "IA");
  EXPECT_EQ(scales[9][5].text, "(FA + KA + VA) / 3");

  Rows items = Sheet("Вопросы");
  ASSERT_EQ(items.size(), 1u + kItemCount);
  EXPECT_EQ(Texts(items[1]), (std::vector<std::string>{"1", "Временами не могу справиться с желанием навредить "
                                                            "кому-либо", "FA", "да"}));
  // A statement split over two lines on the screen is one line here.
  EXPECT_EQ(items[7][1].text, "Если не одобряю поступки других людей, даю им это почувствовать");

  // All protocols, then each file; the measures' statistics against those
  // worked out here from the CSV's percentages.
  Rows csv = ParseCsv(dir_->Read("raw.csv"));
  Rows summary = Sheet("Сводка");
  const size_t pct0 = 8 + kItemCount + kScaleCount;
  // The CSV's rows of each group: the files, the sexes, and the subjects
  // whose age cannot be told (the only band with two or more).
  struct Group {
    std::string name;
    std::vector<size_t> rows;
  } const groups[] = {{"все протоколы", {1, 2, 3, 4, 5, 6, 7, 8}},
                      {"a.txt", {1, 2, 3, 4, 5, 6}},
                      {"b.txt", {7, 8}},
                      {"мужчины", {2, 3, 4, 6, 8}},
                      {"женщины", {1, 5, 7}},
                      {"возраст не указан", {3, 4, 5, 6}}};
  // Then, past a blank row, the comparison of the sexes (its own test).
  const size_t rows = 1 + std::size(groups) * (kScaleCount + 2);
  ASSERT_GT(summary.size(), rows + 1);
  EXPECT_EQ(summary[rows][0].text, "");
  EXPECT_EQ(summary[rows + 1][0].text, "Сравнение групп: женщины и мужчины");
  size_t r = 1;
  for (const Group& g : groups) {
    for (int m = 0; m < kScaleCount + 2; m++, r++) {
      SCOPED_TRACE(g.name + " " + std::to_string(m));
      std::vector<double> v;
      for (size_t i : g.rows) v.push_back(std::stod(csv[i][pct0 + m].text));
      double n = static_cast<double>(v.size()), mean = 0, squares = 0;
      for (double x : v) mean += x / n;
      for (double x : v) squares += (x - mean) * (x - mean);
      std::sort(v.begin(), v.end());
      double median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
      const std::vector<CsvCell>& row = summary[r];
      ASSERT_GE(row.size(), 9u);
      for (size_t c = 9; c < row.size(); c++) EXPECT_EQ(row[c].text, "") << c;
      EXPECT_EQ(row[0].text, g.name);
      EXPECT_EQ(row[1].text, std::to_string(v.size()));
      EXPECT_EQ(row[2].text, csv[0][pct0 + m].text.substr(0, 2));
      EXPECT_NEAR(std::stod(row[4].text), mean, 0.006);
      EXPECT_NEAR(std::stod(row[5].text), std::sqrt(squares / (n - 1)), 0.006);
      EXPECT_NEAR(std::stod(row[6].text), median, 0.006);
      EXPECT_EQ(std::stod(row[7].text), v.front());
      EXPECT_EQ(std::stod(row[8].text), v.back());
    }
  }
}

// openpyxl: no cell of any sheet is a formula, a forged name "=1+1" neither;
// the cell types of a row; the document's title and creation time; the
// name frozen with the header; the wrapped statements' rows as high as
// their lines; the same bytes again for the same input and
// SOURCE_DATE_EPOCH.
TEST_F(Workbook, NoFormulasAndTypedCells) {
  WriteFile("look.py", R"(import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print("sheets", "|".join(wb.sheetnames))
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for c in row:
            if c.data_type == "f" or (isinstance(c.value, str) and c.data_type != "s"):
                print("formula", ws.title, c.coordinate, repr(c.value))
ws = wb["Протоколы"]
header = [c.value.split("\n")[-1] for c in ws[1]]
for r in (3, 5):
    print("row", r, " ".join(f"{h}:{ws[r][header.index(h)].data_type}:{ws[r][header.index(h)].value}"
                             for h in ("file", "protocol", "name", "profession", "birth_year", "test_date",
                                       "test_date_value", "q1", "FA", "IV")))
print("title", wb.properties.title)
print("created", wb.properties.created.isoformat())
print("frozen", ws.freeze_panes, "filter", ws.auto_filter.ref)
# Statements that wrap onto two lines in print, a row of 15 points each.
items = wb["Вопросы"]
print("two lines", [n for n in (33, 35, 36, 51, 52, 56, 59, 62) if (items.row_dimensions[n + 1].height or 0) < 30])
)");
  std::string out = Shell("/usr/bin/python3 look.py book.xlsx 2>&1");
  // q1, FA and IV of a CSV row.
  Rows csv = ParseCsv(dir_->Read("raw.csv"));
  auto scores = [&](size_t r) {
    return " q1:n:" + csv[r][8].text + " FA:n:" + csv[r][8 + kItemCount].text + " IV:n:" + csv[r][kIV].text + "\n";
  };
  EXPECT_EQ(out, "sheets Протоколы|Шкалы|Вопросы|Сводка|Переменные\n"
                 "row 3 file:s:a.txt protocol:n:2 name:s:=1+1 profession:s:-2+3 birth_year:n:1961 "
                 "test_date:s:1.2.2003 test_date_value:d:2003-02-01 00:00:00" +
                     scores(2) +
                     "row 5 file:s:a.txt protocol:n:4 name:s:Ли Ян profession:s:повар birth_year:s:0123 "
                     "test_date:s:29.02.2000 test_date_value:d:2000-02-29 00:00:00" +
                     scores(4) +
                     "title Показатели и формы агрессии\n"
                     "created 2023-11-14T22:13:20\n"
                     "frozen B2 filter A1:CY9\n"
                     "two lines []\n");

  std::string first = dir_->Read("book.xlsx");
  ASSERT_EQ(Export("-o again.csv --xlsx again.xlsx a.txt b.txt", std::string("SOURCE_DATE_EPOCH=") + kEpoch), 1);
  EXPECT_TRUE(dir_->Read("again.xlsx") == first) << "the same input gave other bytes";
}

// A workbook or syntax file that cannot be written is a failure, leaves no
// file, partial or not, and leaves an existing one as it was; one that
// would be an input or another output is refused before anything is
// written.
TEST(WorkbookCommand, UnwritableWorkbook) {
  TempDir dir;
  std::string protocols = WriteProtocols("p.txt", {kFirst[0], kFirst[1]});
  WriteFile("old.xlsx", "before");
  struct Case {
    std::string args, err;
  } const cases[] = {
      {"--xlsx missing/w.xlsx p.txt", "cannot write missing/w.xlsx: No such file or directory"},
      {"--xlsx p.txt p.txt", "the output is the protocol file p.txt"},
      {"--xlsx=o.csv -o o.csv p.txt", "the workbook and the CSV would be the same file"},
      {"--xlsx r.html --html r.html p.txt", "the workbook and the report would be the same file"},
      {"--xlsx '' p.txt", "the workbook file name is empty"},
      {"--spss missing/d.sps p.txt", "cannot write missing/d.sps: No such file or directory"},
      {"--spss p.txt p.txt", "the output is the protocol file p.txt"},
      {"--sav missing/d.sav p.txt", "cannot write missing/d.sav: No such file or directory"},
      {"--sav d.sps --spss d.sps p.txt", "would be the same file"},
      {"--codes p.txt p.txt", "the output is the protocol file p.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Export(c.args + " >out.csv"), 2);
    EXPECT_NE(dir.Read("err.txt").find(c.err), std::string::npos) << dir.Read("err.txt");
  }
  EXPECT_EQ(dir.Read("p.txt"), protocols);
  EXPECT_FALSE(dir.Exists("o.csv") || dir.Exists("r.html") || dir.Exists("missing"));

  // The library's temporary files fill a small /tmp, while the rows are
  // written (400 protocols) or when the workbook is put together (two):
  // the run writes nothing, not even the CSV, and the old workbook stays.
  std::string prefix = std::string(geteuid() == 0 ? "unshare -m" : "unshare -r -m") +
                       " sh -c 'mount -t tmpfs -o size=64k none /tmp && exec \"$0\" \"$@\"' ";
  if (Shell(prefix + "echo yes 2>/dev/null") != "yes\n") GTEST_SKIP() << "cannot mount a small /tmp";
  // Each its own: a copy of a protocol counts once.
  std::vector<Subject> crowd;
  for (unsigned i = 0; i < 400; i++) {
    crowd.push_back(kFirst[i % 2]);
    crowd.back().seed += i;
  }
  WriteProtocols("many.txt", crowd);
  std::filesystem::copy_file(AI_EXPORT_BINARY, "exporter");
  std::filesystem::remove("out.csv");
  for (const char* input : {"many.txt", "p.txt"}) {
    SCOPED_TRACE(input);
    EXPECT_EQ(System(prefix + "./exporter -o out.csv --xlsx old.xlsx " + input + " 2>err.txt"), 2);
    EXPECT_NE(dir.Read("err.txt").find("cannot write old.xlsx: "), std::string::npos) << dir.Read("err.txt");
    EXPECT_EQ(dir.Read("old.xlsx"), "before");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(".")) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"err.txt", "exporter", "many.txt", "old.xlsx", "p.txt"}));
  }
}

// The data file holds the syntax file's data, case for case and variable
// for variable; only the syntax writes a forged name's double quotes as ”.
TEST_F(Spss, DataFileHoldsTheSyntaxFilesData) {
  std::string syntax = Pspp(kSources[0], "LIST.\n"), data = Pspp(kSources[1], "LIST.\n");
  EXPECT_NE(syntax.find("Table: Data List"), std::string::npos);
  for (size_t at; (at = syntax.find("”")) != std::string::npos;) syntax.replace(at, std::strlen("”"), "\"\"");
  EXPECT_EQ(data, syntax);
}

// PSPP runs the syntax file as it is, without a word, and opens the data
// file; the data of both are the CSV's, the sex coded 1 and 2, the test
// date also as a date; the syntax file's lines are as short as SPSS wants
// them.
TEST_F(Spss, PsppReadsTheCsvValues) {
  EXPECT_EQ(Shell("timeout 60 pspp data.sps 2>&1"), "");
  // SPSS asks that no syntax line be longer than 256 bytes.
  for (const std::string& line : Split(dir_->Read("data.sps"), "\n")) EXPECT_LE(line.size(), 256u) << line;
  for (const char* source : kSources) {
    SCOPED_TRACE(source);
    Rows csv = ParseCsv(dir_->Read("raw.csv"));
    Rows list = Table(Pspp(source, "LIST /VARIABLES=file TO test_date_value q1 q75 FA_raw CV_pct IV.\n"), "Data List");
    ASSERT_EQ(list.size(), csv.size());
    const size_t q1 = 8, fa = q1 + kItemCount, cv = fa + 2 * kScaleCount - 1;
    for (size_t r = 1; r < csv.size(); r++) {
      SCOPED_TRACE(csv[r][3].text);
      std::vector<std::string> want;
      for (size_t c : {0, 1, 2, 3, 4}) want.push_back(csv[r][c].text);
      want.push_back(std::to_string(std::stoi(csv[r][kBirthYear].text)));  // 0123 is 123
      want.push_back(csv[r][6].text == "Мужской" ? "1" : "2");
      want.push_back(csv[r][kTestDate].text);
      want.push_back("");  // the date, below
      // The scores have two decimals, for their means.
      for (size_t c : {q1, q1 + kItemCount - 1}) want.push_back(csv[r][c].text);
      for (size_t c : {fa, cv, kIV})
        want.push_back(csv[r][c].text == "0" ? ".00" : csv[r][c].text + ".00");
      // A text with both kinds of quote (a forged one) keeps its apostrophe,
      // in the syntax its double quotes become ”.
      if (source == kSources[0] && want[3].find('\'') != std::string::npos)
        for (size_t at; (at = want[3].find('"')) != std::string::npos;) want[3].replace(at, 1, "”");
      std::vector<std::string> got = Texts(list[r]);
      ASSERT_EQ(got.size(), want.size());
      want[8] = got[8];
      EXPECT_EQ(got, want);
    }
    std::vector<std::string> dates;
    for (size_t r = 1; r < list.size(); r++) dates.push_back(list[r][8].text);
    EXPECT_EQ(dates, (std::vector<std::string>{"15.04.1999", "01.02.2003", "16.04.1999", "29.02.2000", ".", ".",
                                               "01.09.2024", "02.09.2024"}));
    EXPECT_EQ(list[3][3].text, source == kSources[0] ? "Петров, ”Кузьма” О'Нил" : "Петров, \"Кузьма\" О'Нил");
  }
}

// A file name longer than a syntax line may be (a deep folder): every
// line stays within 256 bytes, and PSPP still reads each protocol's file
// name whole, Cyrillic and apostrophes and all, the short ones as well;
// from the data file too, whose strings have no such limit.
TEST(SpssCommand, LongFileNamesKeepTheLinesShort) {
  TempDir dir;
  const std::string folder = std::string(120, 'x') + "/" + [] {
    std::string s;
    for (int i = 0; i < 60; i++) s += "Ж'";
    return s;
  }();
  std::filesystem::create_directories(folder);
  WriteProtocols("short.txt", {kFirst[0]});
  WriteProtocols(folder + "/a.txt", {kFirst[1], kFirst[2]});
  WriteProtocols(folder + "/b.txt", {kFirst[3]});
  const std::vector<std::string> files = {"short.txt", folder + "/a.txt", folder + "/b.txt"};
  std::string args;
  for (const std::string& f : files) args += " " + Quote(f);
  ASSERT_EQ(Export("--spss d.sps --sav d.sav" + args + " >/dev/null"), 0) << dir.Read("err.txt");
  for (const std::string& line : Split(dir.Read("d.sps"), "\n")) EXPECT_LE(line.size(), 256u) << line;
  WriteFile("get.sps", "GET FILE='d.sav'.\n");
  WriteFile("list.sps", "LIST /VARIABLES=file protocol.\n");
  for (const char* source : {"d.sps", "get.sps"}) {
    SCOPED_TRACE(source);
    EXPECT_EQ(System(std::string("LC_ALL=C.UTF-8 timeout 60 pspp ") + source + " list.sps -o list.csv >pspp.txt 2>&1"),
              0)
        << dir.Read("pspp.txt");
    std::string out = dir.Read("list.csv");
    size_t at = out.find("Table: Data List\n");
    ASSERT_NE(at, std::string::npos) << out;
    Rows list = ParseCsv(out.substr(out.find('\n', at) + 1));
    std::vector<std::string> got, want = {"file protocol", "short.txt 1", files[1] + " 1", files[1] + " 2",
                                          files[2] + " 1"};
    for (const auto& row : list)
      if (row.size() == 2) got.push_back(row[0].text + " " + row[1].text);
    EXPECT_EQ(got, want);
  }
}

// N, mean and standard deviation of every scale and index are those of
// the report's group of all protocols.
TEST_F(Spss, DescriptivesAreTheReportsFigures) {
  for (const char* source : kSources) {
    SCOPED_TRACE(source);
    Rows table = Table(Pspp(source, "DESCRIPTIVES /VARIABLES=FA_pct TO IV.\n"), "Descriptive Statistics");
    ASSERT_EQ(table.size(), 1u + kScaleCount + 2 + 2) << Texts(table[0]).size();
    std::string report = dir_->Read("report.html");
    std::string group = report.substr(report.find("<section class=\"group\" data-group=\"\""));
    group = group.substr(0, group.find("</section>"));
    std::string n = group.substr(group.find(" data-n=\"") + 9);
    n = n.substr(0, n.find('"'));
    EXPECT_EQ(n, std::to_string(kFirst.size() + kSecond.size()));
    for (int m = 0; m < kScaleCount + 2; m++) {
      const std::vector<CsvCell>& row = table[1 + m];
      std::string label = m < kScaleCount ? ScaleLabels[m] : m == kScaleCount ? "IA" : "IV";
      SCOPED_TRACE(label);
      EXPECT_EQ(row[0].text.substr(0, label.size() + 1), label + ":");
      EXPECT_EQ(row[1].text, n);
      std::string tr = group.substr(group.find("<tr data-m=\"" + label + "\">"));
      std::vector<std::string> v;
      for (size_t at = 0; v.size() < 2 && (at = tr.find(" data-v=\"", at)) != std::string::npos; at += 9)
        v.push_back(tr.substr(at + 9, tr.find('"', at + 9) - at - 9));
      ASSERT_EQ(v.size(), 2u);
      EXPECT_NEAR(std::stod(row[2].text), std::stod(v[0]), 0.006);
      EXPECT_NEAR(std::stod(row[3].text), std::stod(v[1]), 0.006);
    }
  }
}

// The workbook's «Переменные» lists every column of «Протоколы» in its
// order, under the head «Протоколы» shows over its code: the CSV's column
// (every one of the CSV's header), its SPSS variable with the label SPSS
// has for it, and a unit.
TEST_F(Spss, VariablesSheetMatchesTheCsvAndTheSpssLabels) {
  Rows vars = Sheet("Переменные"), protocols = Sheet("Протоколы"), csv = ParseCsv(dir_->Read("raw.csv"));
  ASSERT_FALSE(vars.empty());
  EXPECT_EQ(Texts(vars[0]), (std::vector<std::string>{"Столбец", "Код в CSV", "Переменная SPSS", "Заголовок",
                                                       "Название", "Единица или значения"}));
  ASSERT_EQ(vars.size(), protocols[0].size() + 1);
  std::map<std::string, std::string> spssLabels;
  for (const std::vector<CsvCell>& row : Table(Pspp(kSources[0], "DISPLAY DICTIONARY.\n"), "Variables"))
    if (row.size() > 2) spssLabels[row[0].text] = row[2].text;
  std::set<std::string> csvCodes;
  for (size_t r = 1; r < vars.size(); r++) {
    std::vector<std::string> v = Texts(vars[r]);
    SCOPED_TRACE(v[0]);
    EXPECT_EQ(protocols[0][r - 1].text, v[3] + "\n" + v[0]);  // the head over the code
    csvCodes.insert(v[1]);
    ASSERT_TRUE(spssLabels.count(v[2])) << v[2];
    EXPECT_EQ(spssLabels[v[2]], v[4]);
    EXPECT_FALSE(v[5].empty());
  }
  std::vector<std::string> csvHead = Texts(csv[0]);
  EXPECT_EQ(csvCodes, std::set<std::string>(csvHead.begin(), csvHead.end()));
}

// The report's comparison of two files, measure by measure, as PSPP's
// T-TEST of the exporter's own SPSS data file has it without equal
// variances assumed (Welch's t, its degrees of freedom, the two-sided p),
// to 3 decimals; and Cohen's d as that of PSPP's group statistics with the
// pooled deviation.
TEST_F(Spss, FileComparisonIsPsppsTTest) {
  ASSERT_EQ(Export("--compare file -o cmp.csv --html cmp.html a.txt b.txt"), 1) << dir_->Read("err.txt");
  std::string out = Pspp(kSources[1],
                         "OUTPUT MODIFY /SELECT TABLES /TABLECELLS SELECT = [ SIGNIFICANCE ] FORMAT = F40.6.\n"
                         "SET FORMAT = F40.6.\nT-TEST /GROUPS=file('a.txt','b.txt') /VARIABLES=FA_pct TO IV.\n");
  Rows groups = Table(out, "Group Statistics"), tests = Table(out, "Independent Samples Test");
  ASSERT_EQ(groups.size(), 1u + 2 * (kScaleCount + 2)) << out;
  ASSERT_EQ(tests.size(), 3u + 2 * (kScaleCount + 2)) << out;
  std::vector<std::string> sections = Split(dir_->Read("cmp.html"), "<section class=\"comparison\"");
  ASSERT_EQ(sections.size(), 2u);
  for (int m = 0; m < kScaleCount + 2; m++) {
    std::string label = m < kScaleCount ? ScaleLabels[m] : m == kScaleCount ? "IA" : "IV";
    SCOPED_TRACE(label);
    std::string row = sections[1].substr(sections[1].find("<tr data-m=\"" + label + "\""));
    row = row.substr(0, row.find("</tr>"));
    auto data = [&](const std::string& name) {
      size_t at = row.find(" data-" + name + "=\"");
      EXPECT_NE(at, std::string::npos) << name;
      return at == std::string::npos ? NAN : std::stod(row.substr(at + name.size() + 8));
    };
    const std::vector<CsvCell>& welch = tests[3 + 2 * m + 1];
    ASSERT_EQ(welch[1].text, "Equal variances not assumed");
    EXPECT_NEAR(data("t"), std::stod(welch[4].text), 0.0005);
    EXPECT_NEAR(data("df"), std::stod(welch[5].text), 0.0005);
    EXPECT_NEAR(data("p"), std::stod(welch[6].text), 0.0005);
    EXPECT_NEAR(data("difference"), std::stod(welch[7].text), 0.0005);
    double n[2], mean[2], sd[2];
    for (int g = 0; g < 2; g++) {
      const std::vector<CsvCell>& r = groups[1 + 2 * m + g];
      n[g] = std::stod(r[2].text);
      mean[g] = std::stod(r[3].text);
      sd[g] = std::stod(r[4].text);
    }
    double pooled = std::sqrt(((n[0] - 1) * sd[0] * sd[0] + (n[1] - 1) * sd[1] * sd[1]) / (n[0] + n[1] - 2));
    EXPECT_NEAR(data("d"), (mean[0] - mean[1]) / pooled, 0.0005);
  }
}

// The workbook's «Сводка» ends with the report's comparison, figure for
// figure.
TEST_F(Workbook, SummaryHasTheReportsComparison) {
  WriteFile("compare.py", R"(import sys, openpyxl
rows = list(openpyxl.load_workbook(sys.argv[1])["Сводка"].iter_rows(values_only=True))
start = [r[0] for r in rows].index("Сравнение групп: женщины и мужчины") + 2
for r in rows[start:]:
    if r[1] is None: break
    print(r[0], r[1], r[2], " ".join("%.6f" % v for v in r[10:15]), r[15])
)");
  std::string report = dir_->Read("report.html");
  std::string section = report.substr(report.find("<section class=\"comparison\""));
  std::string want;
  for (int m = 0; m < kScaleCount + 2; m++) {
    std::string label = m < kScaleCount ? ScaleLabels[m] : m == kScaleCount ? "IA" : "IV";
    std::string row = section.substr(section.find("<tr data-m=\"" + label + "\""));
    row = row.substr(0, row.find("</tr>"));
    want += "женщины мужчины " + label;
    for (const char* name : {"difference", "t", "df", "p", "d"}) {
      size_t at = row.find(std::string(" data-") + name + "=\"") + std::strlen(name) + 8;
      want += " " + row.substr(at, row.find('"', at) - at);
    }
    want += std::stod(row.substr(row.find(" data-p=\"") + 9)) < 0.05 ? " да\n" : " нет\n";
  }
  EXPECT_EQ(Shell("/usr/bin/python3 compare.py book.xlsx 2>&1"), want);
}

// Printed, «Сводка» is as wide as its tables: the comparison's footnote,
// a long text, once ran on past them in one cell, and LibreOffice shrank
// the sheet to fit that line on the page. In LibreOffice's PDF of the
// workbook no word on the sheet's pages (each headed "Группа") ends right
// of the comparison's last head.
TEST_F(Workbook, SummaryPrintsWithinItsTables) {
  std::string profile = "file://" + dir_->path + "/lo-profile";
  ASSERT_EQ(System("LC_ALL=C.UTF-8 timeout 120 soffice -env:UserInstallation=" + profile +
                   " --headless --convert-to pdf --outdir pdf book.xlsx >lo-pdf.txt 2>&1"),
            0)
      << dir_->Read("lo-pdf.txt");
  std::string info = Shell("pdfinfo pdf/book.pdf");
  size_t at = info.find("Pages:");
  ASSERT_NE(at, std::string::npos) << info;
  double right = 0, head = 0;  // the words' right edge, and the last head's ("p < 0,05")
  std::string text;
  for (int page = 1, pages = std::stoi(info.substr(at + 6)); page <= pages; page++) {
    std::string words =
        Shell("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " pdf/book.pdf -");
    std::vector<std::pair<std::string, double>> boxes;  // each word and its right edge
    for (size_t w = words.find("<word "); w != std::string::npos; w = words.find("<word ", w + 1)) {
      size_t open = words.find('>', w), end = words.find("</word>", w);
      boxes.emplace_back(words.substr(open + 1, end - open - 1), std::stod(words.substr(words.find("xMax=\"", w) + 6)));
    }
    if (boxes.empty() || boxes[0].first != "Группа") continue;
    for (const auto& [word, xMax] : boxes) {
      if (word == "0,05") head = xMax;
      right = std::max(right, xMax);
      text += word + " ";
    }
  }
  ASSERT_GT(head, 0) << text;
  EXPECT_LE(right, head + 1) << text;
  EXPECT_NE(text.find("отклонение обеих групп. Шкалы — в процентах, индексы — как в протоколе."), std::string::npos)
      << text;
}

// The labels come out in Cyrillic: the variables', with every statement's
// text, and the values'; the levels and formats as set; the data file's
// dictionary is the syntax file's.
TEST_F(Spss, LabelsLevelsAndFormats) {
  EXPECT_EQ(Pspp(kSources[1], "DISPLAY DICTIONARY.\n"), Pspp(kSources[0], "DISPLAY DICTIONARY.\n"));
  for (const char* source : kSources) {
    SCOPED_TRACE(source);
    std::string out = Pspp(source, "DISPLAY DICTIONARY.\n");
    std::map<std::string, std::vector<std::string>> variables;
    for (const std::vector<CsvCell>& row : Table(out, "Variables")) variables[row[0].text] = Texts(row);
    // The table's head and the CSV's columns (test_date_iso as the date).
    ASSERT_EQ(variables.size(), 1 + ParseCsv(dir_->Read("raw.csv"))[0].size());
    struct Want {
      const char *name, *label, *level, *format;
    } const wants[] = {
        {"file", "Файл протоколов", "Nominal", "A5"},
        {"name", "Испытуемый", "Nominal", "A180"},
        {"sex", "Пол", "Nominal", "F1.0"},
        {"test_date_value", "Дата тестирования", "Scale", "EDATE10"},
        {"q1", "Временами не могу справиться с желанием навредить кому-либо", "Nominal", "F1.0"},
        {"q7", "Если не одобряю поступки других людей, даю им это почувствовать", "Nominal", "F1.0"},
        {"Ne_raw", "Ne: негативизм, сырой балл из 5", "Scale", "F5.2"},
        {"Ne_pct", "Ne: негативизм, % от максимума", "Scale", "F6.2"},
        {"IV", "IV: индекс враждебности, (Ob + Po) / 2", "Scale", "F6.2"},
    };
    for (const Want& w : wants) {
      SCOPED_TRACE(w.name);
      const std::vector<std::string>& v = variables[w.name];
      ASSERT_GE(v.size(), 8u);
      EXPECT_EQ(v[2], w.label);
      EXPECT_EQ(v[3], w.level);
      EXPECT_EQ(v[7], w.format);
    }
    for (const char* value : {",1,мужской", ",2,женский", ",0,нет", ",1,да"})
      EXPECT_NE(out.find(value), std::string::npos) << value;
  }
}

// With norms every table has each measure's T-score and level, the CSV's
// figures in the workbook and in both SPSS files, and none where no norm
// row covers the subject (here: IV for men of 40 and over only, so that
// most rows have none).
TEST_F(Spss, TScoresAndLevelsInEveryTable) {
  WriteFile("norms.csv",
            "scale,sex,age_from,age_to,mean,sd\n"
            "FA,*,1,120,45,15\nKA,*,1,120,45,15\nRa,*,1,120,50,15\nNe,*,1,120,40,15\nOb,*,1,120,45,15\n"
            "Po,*,1,120,45,15\nVA,*,1,120,55,15\nCV,*,1,120,50,15\nIA,*,1,120,48,12\nIV,М,40,120,45,12\n");
  ASSERT_EQ(Export("--norms norms.csv -o n.csv --xlsx n.xlsx --spss n.sps --sav n.sav a.txt b.txt"), 1)
      << dir_->Read("err.txt");
  Rows csv = ParseCsv(dir_->Read("n.csv"));
  std::vector<std::string> head = Texts(csv[0]);
  auto at = [&](const std::string& name) {
    return static_cast<size_t>(std::find(head.begin(), head.end(), name) - head.begin());
  };
  ASSERT_EQ(head.size(), kIV + 3 + 2 * (kScaleCount + 2));
  EXPECT_EQ(head[kIV + 3], "FA_T");
  EXPECT_EQ(head.back(), "IV_level");
  const std::vector<std::string> words = {"низкий", "средний", "повышенный", "высокий"};
  // The CSV's T and level, the level as its code in the SPSS files.
  std::vector<std::string> want;
  int covered = 0;
  for (size_t r = 1; r < csv.size(); r++) {
    for (const char* m : {"FA", "IV"}) {
      std::string t = csv[r][at(std::string(m) + "_T")].text, level = csv[r][at(std::string(m) + "_level")].text;
      EXPECT_EQ(t.empty(), level.empty());
      covered += !t.empty();
      if (!t.empty()) {
        int expected = std::stoi(t) < 40 ? 0 : std::stoi(t) < 60 ? 1 : std::stoi(t) < 70 ? 2 : 3;
        EXPECT_EQ(level, words[expected]) << t;
      }
      want.push_back(t.empty() ? "." : t + ".00");
      want.push_back(level.empty() ? "." : std::to_string(std::find(words.begin(), words.end(), level) -
                                                              words.begin() + 1));
    }
  }
  // FA for the four whose age can be told, IV for the two men among them.
  EXPECT_EQ(covered, 6);

  WriteFile("nget.sps", "GET FILE='n.sav'.\n");
  WriteFile("list.sps", "LIST /VARIABLES=FA_T FA_level IV_T IV_level.\nDISPLAY DICTIONARY /VARIABLES=FA_level.\n");
  for (const char* source : {"n.sps", "nget.sps"}) {
    SCOPED_TRACE(source);
    EXPECT_EQ(Shell(std::string("LC_ALL=C.UTF-8 timeout 60 pspp ") + source + " list.sps -o n.pspp.csv 2>&1"), "");
    std::string out = dir_->Read("n.pspp.csv");
    Rows list = Table(out, "Data List");
    ASSERT_EQ(list.size(), csv.size());
    std::vector<std::string> got;
    for (size_t r = 1; r < list.size(); r++)
      for (const CsvCell& c : list[r]) got.push_back(c.text.substr(0, c.text.find(' ')));
    EXPECT_EQ(got, want);
    for (size_t level = 0; level < words.size(); level++)
      EXPECT_NE(out.find("," + std::to_string(level + 1) + "," + words[level]), std::string::npos) << words[level];
    EXPECT_NE(out.find("FA_level,114,\"FA: физическая агрессия, уровень\",Ordinal"), std::string::npos);
  }

  // The workbook: the same, the level as its word.
  WriteFile("norms.py", R"(import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])["Протоколы"]
header = [c.value.split("\n")[-1] for c in ws[1]]
for row in ws.iter_rows(min_row=2):
    print(",".join("" if row[header.index(h)].value is None else str(row[header.index(h)].value)
                   for h in ("FA_T", "FA_level", "IV_T", "IV_level")))
)");
  std::string rows;
  for (size_t r = 1; r < csv.size(); r++)
    rows += csv[r][at("FA_T")].text + "," + csv[r][at("FA_level")].text + "," + csv[r][at("IV_T")].text + "," +
            csv[r][at("IV_level")].text + "\n";
  EXPECT_EQ(Shell("/usr/bin/python3 norms.py n.xlsx 2>&1"), rows);
}
