// The protocol export: reading protocol files back, rescoring them, CSV.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "console/cp866.h"
#include "console/lineedit.h"
#include "data/subject.h"
#include "export/write/csv.h"
#include "export/read/dates.h"
#include "export/read/encoding.h"
#include "export/app/export.h"
#include "export/app/options.h"
#include "export/files/outputs.h"
#include "export/read/protocol_reader.h"
#include "export/read/selection.h"
#include "export/read/utf8.h"
#include "export/measures/compare.h"
#include "export/measures/table.h"
#include "export/write/xlsx.h"
#include "scoring/protocol.h"
#include "scoring/protolayout.h"
#include "intl/texts.h"
#include "tests/harness.h"
#include "tests/sample_subject.h"

namespace {

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

void Replace(std::string& line, const std::string& from, const std::string& to) {
  size_t at = line.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  line.replace(at, from.size(), to);
}

struct Outcome {
  std::vector<Protocol> protocols;
  std::vector<Damage> damages;
  std::vector<std::string> warnings;  // one per protocol, "" for none
};

Outcome ReadAll(const std::string& bytes) {
  Outcome o;
  std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
  LineReader lines(f);
  ProtocolReader reader(lines);
  Protocol p;
  Damage d;
  for (ProtocolReader::Result r; (r = reader.Next(&p, &d)) != ProtocolReader::kEnd;) {
    if (r == ProtocolReader::kProtocol) {
      o.protocols.push_back(p);
      o.warnings.push_back(reader.warning().Said());
    } else {
      o.damages.push_back(d);
    }
  }
  std::fclose(f);
  return o;
}

// n protocols of the sample subject that differ in their answers, as a
// copy of a protocol counts once.
std::string DistinctProtocols(int n) {
  std::string s;
  for (int i = 0; i < n; i++) {
    AnswerSheet answers = OddYes();
    for (int b = 0; b < 16; b++) answers.answers[b] = (i >> b) & 1;
    ProtocolText t;
    ComposeProtocol(t, Subject("Пробная Запись"_cp), answers);
    s.append(t.bytes, t.length);
  }
  return s;
}

// Runs the export with args in the current directory; stdout goes to
// out.txt unless redirect says otherwise, stderr to err.txt.
// env goes before the exporter: InRussian() for its Russian messages.
int Export(const std::string& args, const std::string& redirect = ">out.txt", const std::string& env = "") {
  std::string cmd = env + AI_EXPORT_BINARY + " " + args + " 2>err.txt " + redirect;
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A shell command line with the exporter's path for $E; its exit status.
int ShellRun(const std::string& line) {
  std::string cmd = "export E=" + Quote(AI_EXPORT_BINARY) + "; " + line;
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  while (n-- > 0) out += s;
  return out;
}

// Put before a program run under strace: LeakSanitizer refuses to run
// under ptrace, and a sanitizer build's run would end in its error. What
// the run leaks, the same run untraced shows.
const std::string kTraced = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ";

// The names in the current folder.
std::set<std::string> Listing() {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

}  // namespace

TEST(ExportReader, SampleProtocolFieldByField) {
  Outcome o = ReadAll(SampleProtocol());
  ASSERT_EQ(o.protocols.size(), 1u);
  EXPECT_TRUE(o.damages.empty());
  const Protocol& p = o.protocols[0];
  EXPECT_EQ(p.number, 1);
  EXPECT_EQ(p.line, 1);
  EXPECT_EQ(p.subjectName, "Пробная Запись"_cp);
  EXPECT_EQ(p.profession, "инженер-технолог"_cp);
  EXPECT_EQ(p.birthYear, "1961");
  EXPECT_EQ(p.sexWord, "Мужской"_cp);
  EXPECT_EQ(p.testDate, "15.04.1999");
  for (int i = 0; i < kItemCount; i++) EXPECT_EQ(p.answers[i], (i + 1) % 2) << "item " << i + 1;
  const int16_t raw[] = {5, 2, 5, 1, 6, 3, 9, 3}, percent[] = {50, 22, 45, 20, 75, 30, 69, 33};
  for (int k = 0; k < kScaleCount; k++) {
    EXPECT_EQ(p.raw[k], raw[k]) << ScaleLabels[k];
    EXPECT_EQ(p.percent[k], percent[k]) << ScaleLabels[k];
  }
  EXPECT_EQ(p.ia, 47);
  EXPECT_EQ(p.iv, 53);
}

// Each case spoils the middle one of three sample protocols (file lines
// 31-60); the first and the last are still read, the middle one is skipped
// whole and named with the line where the fault shows.
TEST(ExportReader, DamagedProtocolInTheMiddleIsSkipped) {
  struct Case {
    const char* name;
    std::function<void(std::vector<std::string>&)> spoil;  // on lines 1-30 of the protocol
    long line;
    std::string what;
  };
  const Case cases[] = {
      {"second title line", [](auto& l) { l[1] = "и форм агрессии"_cp; }, 32, "second title line"},
      {"empty name", [](auto& l) { l[2] = "Испытуемый: "_cp; }, 33, "name is empty"},
      {"name too long", [](auto& l) { l[2] = "Испытуемый: "_cp + std::string(61, 'A'); }, 33,
       "longer than 60"},
      {"letter in the year", [](auto& l) { Replace(l[4], "1961", "19x1"); }, 35, "birth year"},
      {"unknown sex word", [](auto& l) { Replace(l[4], "Мужской"_cp, "Мужчина"_cp); }, 35, "sex"},
      {"date in words", [](auto& l) { Replace(l[5], "15.04.1999", "15 04 1999"); }, 36, "test date"},
      {"count mark against the key", [](auto& l) { Replace(l[8], " 1+1", " 1+0"); }, 39,
       "item 1: the count mark"},
      {"cell of another item", [](auto& l) { Replace(l[8], " 2-0", " 3-0"); }, 39,
       "column KA: expected the cell of item 2"},
      {"answer mark unreadable", [](auto& l) { Replace(l[9], "13+1", "13?1"); }, 40,
       "item 13: the answer mark"},
      {"trailing blanks stripped", [](auto& l) { l[11].erase(l[11].find_last_not_of(' ') + 1); }, 42,
       "row 4 is 53 characters long"},
      {"answer changed with its count mark", [](auto& l) { Replace(l[8], " 1+1", " 1-0"); }, 53,
       "raw scores disagree with the answers: FA reads 5, the answers give 4"},
      {"raw score changed", [](auto& l) { Replace(l[22], "  2 ", "  3 "); }, 53,
       "KA reads 3, the answers give 2"},
      {"item count changed", [](auto& l) { Replace(l[23], " 13 ", " 12 "); }, 54, "item counts disagree"},
      {"percentage changed", [](auto& l) { Replace(l[25], " 69 ", " 70 "); }, 56,
       "percentages disagree with the answers: VA reads 70, the answers give 69"},
      {"raw score with a leading zero", [](auto& l) { Replace(l[22], "  5 ", " 05 "); }, 53,
       "malformed raw scores line"},
      {"IA changed", [](auto& l) { Replace(l[27], "= 47", "= 48"); }, 58, "IA line"},
      {"IA with a leading zero", [](auto& l) { Replace(l[27], "= 47", "= 047"); }, 58, "IA line"},
      {"IV with a blank more", [](auto& l) { Replace(l[28], "= 53", "=  53"); }, 59, "IV line"},
      {"IV from other percentages", [](auto& l) { Replace(l[28], "75+30", "75+31"); }, 59, "IV line"},
      {"form feed lost", [](auto& l) { l[29] = ""; }, 60, "form feed"},
      {"a line lost from the table", [](auto& l) { l.erase(l.begin() + 14); }, 45, "answer table row 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> spoilt = SampleProtocolLines();
    c.spoil(spoilt);
    Outcome o = ReadAll(SampleProtocol() + Join(spoilt) + SampleProtocol());
    ASSERT_EQ(o.damages.size(), 1u);
    const Damage& d = o.damages[0];
    EXPECT_EQ(d.number, 2);
    EXPECT_EQ(d.line, c.line);
    EXPECT_NE(d.what.Said().find(c.what), std::string::npos) << d.what.Said();
    EXPECT_EQ(d.first, 31);
    EXPECT_EQ(d.last, 30 + static_cast<long>(spoilt.size()));
    ASSERT_EQ(o.protocols.size(), 2u);
    EXPECT_EQ(o.protocols[0].line, 1);
    EXPECT_EQ(o.protocols[1].number, 3);
    EXPECT_EQ(o.protocols[1].line, 31 + static_cast<long>(spoilt.size()));
  }
}

TEST(ExportReader, TruncatedProtocols) {
  std::vector<std::string> head = SampleProtocolLines();
  head.resize(14);
  // Cut short by the next protocol: it starts where line 15 should be.
  Outcome o = ReadAll(SampleProtocol() + Join(head) + SampleProtocol());
  ASSERT_EQ(o.damages.size(), 1u);
  EXPECT_EQ(o.damages[0].line, 45);
  EXPECT_NE(o.damages[0].what.Said().find("new protocol starts at line 15"), std::string::npos) << o.damages[0].what.Said();
  EXPECT_EQ(o.damages[0].first, 31);
  EXPECT_EQ(o.damages[0].last, 44);
  ASSERT_EQ(o.protocols.size(), 2u);
  EXPECT_EQ(o.protocols[1].number, 3);
  EXPECT_EQ(o.protocols[1].line, 45);

  // Cut short by the end of the file, with and without the last line end.
  for (std::string tail : {Join(head), Join(head).substr(0, Join(head).size() - 2)}) {
    o = ReadAll(SampleProtocol() + tail);
    ASSERT_EQ(o.damages.size(), 1u);
    EXPECT_EQ(o.damages[0].line, 44);
    EXPECT_NE(o.damages[0].what.Said().find("file ends at line 14"), std::string::npos) << o.damages[0].what.Said();
    EXPECT_EQ(o.protocols.size(), 1u);
  }

  // The form feed line is all there is to lose: its line end may be missing.
  std::string noLastEnd = SampleProtocol();
  noLastEnd.resize(noLastEnd.size() - 2);
  o = ReadAll(noLastEnd);
  EXPECT_EQ(o.protocols.size(), 1u);
  EXPECT_TRUE(o.damages.empty());
}

// An editor dropped the last line end, the LF or the CR LF, and the
// program appended behind the form feed: the protocol is whole but for
// its line end, and so are the ones behind it; that is told.
TEST(ExportReader, NextProtocolBehindTheFormFeed) {
  for (size_t lost : {1, 2}) {
    SCOPED_TRACE(lost);
    std::string first = SampleProtocol();
    first.resize(first.size() - lost);
    Outcome o = ReadAll(first + DistinctProtocols(2));
    EXPECT_TRUE(o.damages.empty());
    ASSERT_EQ(o.protocols.size(), 3u);
    EXPECT_EQ(o.protocols[1].line, 30);
    EXPECT_EQ(o.protocols[1].number, 2);
    EXPECT_EQ(o.protocols[2].line, 60);
    EXPECT_EQ(o.warnings, (std::vector<std::string>{"protocol 1: the form feed that ends it has no line end, and the "
                                                    "next protocol begins on its line",
                                                    "", ""}));
  }
}

TEST(ExportReader, ForeignLines) {
  // Not a protocol file at all, binary bytes and all.
  Outcome o = ReadAll(std::string("name;score\r\nIvanov;5\r\n\0\x1a\xff\r\n", 27));
  EXPECT_TRUE(o.protocols.empty());
  ASSERT_EQ(o.damages.size(), 1u);
  EXPECT_EQ(o.damages[0].number, 0);
  EXPECT_EQ(o.damages[0].line, 1);
  EXPECT_EQ(o.damages[0].last, 3);

  // Stray lines between protocols, one of them far too long for any
  // protocol line, and a blank line at the end.
  o = ReadAll(SampleProtocol() + "note\r\n" + std::string(100000, 'x') + "\r\n" + SampleProtocol() + "\r\n");
  ASSERT_EQ(o.damages.size(), 2u);
  EXPECT_EQ(o.damages[0].line, 31);
  EXPECT_EQ(o.damages[0].last, 32);
  EXPECT_EQ(o.damages[1].line, 63);
  ASSERT_EQ(o.protocols.size(), 2u);
  EXPECT_EQ(o.protocols[1].number, 2);
  EXPECT_EQ(o.protocols[1].line, 33);
}

// Appended to a file whose last line had lost its line end (cut by another
// program, a NUL-filled tail after a crash): the new protocol's first line
// is glued to the fragment. Only the fragment is reported.
TEST(ExportReader, ProtocolGluedToACutOffLine) {
  std::vector<std::string> head = SampleProtocolLines();
  head.resize(14);
  struct Case {
    const char* what;
    std::string before;
    int damaged;  // the damaged block's protocol number, 0 for none
    long first, last;
    size_t protocols;  // sound ones, the glued one and one more behind it among them
  } const cases[] = {
      {"a foreign fragment", "Ivanov;5", 0, 1, 1, 2},
      {"a NUL-filled block", std::string(4096, '\0'), 0, 1, 1, 2},
      {"foreign lines, the last cut", "note\r\nIvanov;5", 0, 1, 2, 2},
      {"behind a sound protocol", SampleProtocol() + "x", 0, 31, 31, 3},
      {"a protocol cut within line 15", SampleProtocol() + Join(head) + "  9+0 ", 2, 31, 45, 3},
      // The cut name line still reads as a name.
      {"a protocol cut within its name", SampleProtocol() + Join({head[0], head[1]}) + "Испытуемый: Проб"_cp, 2,
       31, 33, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = ReadAll(c.before + SampleProtocol() + SampleProtocol());
    ASSERT_EQ(o.damages.size(), 1u);
    EXPECT_EQ(o.damages[0].number, c.damaged);
    EXPECT_EQ(o.damages[0].first, c.first);
    EXPECT_EQ(o.damages[0].last, c.last);
    ASSERT_EQ(o.protocols.size(), c.protocols);
    const Protocol& glued = o.protocols[o.protocols.size() - 2];
    EXPECT_EQ(glued.line, c.last);
    EXPECT_EQ(glued.subjectName, "Пробная Запись"_cp);
    EXPECT_EQ(o.protocols.back().line, c.last + 30);
  }
}

// Whatever the registration form lets through comes back as it was typed:
// values drawn from the characters and lengths each field takes, among
// them the words of the protocol's own fixed lines and their ends (a name
// ending in the first title line is no protocol glued behind a cut line).
TEST(ExportReader, EveryProtocolTheFormAllowsIsRead) {
  std::mt19937 random(20260101);
  auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
  // The fixed lines' texts as far as a text field takes them, and their words.
  std::vector<std::string> fixed = {layout::kTitle1, layout::kTitle2, kMaleWord, kFemaleWord};
  for (const SubjectField& f : kSubjectFields) fixed.push_back(f.label);
  for (const char* label : ScaleLabels) fixed.push_back(label);
  std::vector<std::string> words;
  for (std::string& text : fixed) {
    std::string kept;
    for (char c : text)
      if (FieldAccepts(field::kText, static_cast<unsigned char>(c))) kept += c;
    text = kept;
    for (const std::string& w : Split(kept, " "))
      if (!w.empty()) words.push_back(w);
  }
  std::string alphabet[4];
  for (int c = 1; c < 256; c++)
    for (FieldKind kind : {field::kText, field::kSex, field::kDigits, field::kDate})
      if (FieldAccepts(kind, static_cast<unsigned char>(c))) alphabet[kind] += static_cast<char>(c);
  auto from = [&](FieldKind kind, size_t n) {
    std::string s;
    while (s.size() < n) s += alphabet[kind][below(alphabet[kind].size())];
    return s;
  };
  // A value as the form leaves it: at most length characters, trailing
  // blanks cut, not blank.
  auto text = [&](SubjectFieldId id) {
    const size_t length = static_cast<size_t>(kSubjectFields[id].length);
    std::string s;
    do {
      switch (below(4)) {
        case 0:
          s = from(field::kText, 1 + below(length));
          break;
        case 1:  // words of the fixed lines
          s.clear();
          while (s.size() < length) s += words[below(words.size())] + (below(3) ? " " : "");
          break;
        default: {  // anything, then a fixed line's end or all of it
          const std::string& line = fixed[below(2) ? 0 : below(fixed.size())];
          std::string end = line.substr(below(2) ? 0 : below(line.size()));
          s = from(field::kText, below(length + 1 - std::min(end.size(), length))) + end;
        }
      }
      s.resize(std::min(s.size(), length));
      s.erase(s.find_last_not_of(' ') + 1);
    } while (s.empty());
    return s;
  };

  std::string file;
  std::vector<SubjectRecord> subjects(500);
  std::vector<AnswerSheet> sheets(subjects.size());
  for (size_t n = 0; n < subjects.size(); n++) {
    SubjectRecord& r = subjects[n];
    std::strcpy(r.subjectName, text(kFieldName).c_str());
    std::strcpy(r.profession, text(kFieldProfession).c_str());
    std::strcpy(r.birthYear, from(field::kDigits, 1 + below(4)).c_str());
    std::strcpy(r.sex, from(field::kSex, 1).c_str());
    std::strcpy(r.testDate, from(field::kDate, 1 + below(10)).c_str());
    for (int16_t& a : sheets[n].answers) a = static_cast<int16_t>(below(2));
    ProtocolText t;
    ComposeProtocol(t, r, sheets[n]);
    file.append(t.bytes, t.length);
  }
  Outcome o = ReadAll(file);
  for (const Damage& d : o.damages) ADD_FAILURE() << "line " << d.line << ": " << d.what.Said();
  ASSERT_EQ(o.protocols.size(), subjects.size());
  for (size_t n = 0; n < subjects.size(); n++) {
    const SubjectRecord& r = subjects[n];
    const Protocol& p = o.protocols[n];
    SCOPED_TRACE(Utf8(r.subjectName) + " / " + Utf8(r.profession));
    EXPECT_EQ(p.line, static_cast<long>(1 + 30 * n));
    EXPECT_EQ(p.subjectName, r.subjectName);
    EXPECT_EQ(p.profession, r.profession);
    EXPECT_EQ(p.birthYear, r.birthYear);
    EXPECT_EQ(p.sexWord, SexWord(r));
    EXPECT_EQ(p.testDate, r.testDate);
    EXPECT_TRUE(std::equal(p.answers, p.answers + kItemCount, sheets[n].answers));
  }
}

// The other encodings' bytes as iconv reads them: each byte of the upper
// half converted to CP866, or '?' where CP866 has no such character.
TEST(ExportReader, OtherEncodingsAsIconvHasThem) {
  TempDir dir;
  std::string bytes;
  for (int b = 0x80; b < 0x100; b++) bytes += std::string(1, static_cast<char>(b)) + "\n";
  WriteFile("high.txt", bytes);
  for (Encoding e : {Encoding::kCp1251, Encoding::kKoi8r}) {
    SCOPED_TRACE(EncodingName(e));
    ShellRun(std::string("iconv -c -f ") + EncodingName(e) + " -t CP866 high.txt >866.txt");  // 0 or 1
    std::vector<std::string> want = Split(dir.Read("866.txt"), "\n");
    ASSERT_EQ(want.size(), 129u);
    for (int b = 0x80; b < 0x100; b++) {
      std::string got;
      AppendCp866(got, std::string(1, static_cast<char>(b)), e);
      EXPECT_EQ(got, want[b - 0x80].empty() ? "?" : want[b - 0x80]) << std::hex << b;
    }
  }
}

TEST(ExportReader, BareLineFeedsReadLikeCrLf) {
  std::string s = SampleProtocol(), lf;
  for (char c : s)
    if (c != '\r') lf += c;
  Outcome o = ReadAll(lf + s);
  EXPECT_TRUE(o.damages.empty());
  EXPECT_EQ(o.protocols.size(), 2u);
}

TEST(ExportCsv, QuotesOnlyWhatNeedsIt) {
  struct Case {
    std::string field, written;
  } const cases[] = {
      {"Иванов", "Иванов"},
      {"", ""},
      {"Иванов, Пётр", "\"Иванов, Пётр\""},
      {"say \"yes\"", "\"say \"\"yes\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"lf\nonly", "\"lf\nonly\""},
  };
  for (const Case& c : cases) {
    CsvRecord r;
    r.Add(c.field);
    EXPECT_EQ(r.text, c.written) << c.field;
  }
  CsvRecord r;
  r.Add("");
  r.Add(-5);
  r.Add("a,b");
  r.End();
  EXPECT_EQ(r.text, ",-5,\"a,b\"\r\n");
}

// Only a forged or edited file can hold these, but a spreadsheet opening
// the CSV would run them.
TEST(ExportCsv, FormulaCellsGetAnApostrophe) {
  struct Case {
    std::string field, written;
  } const cases[] = {
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"+1+2", "'+1+2"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"-1+2", "'-1+2"},
      {"-(1)", "'-(1)"},
      {"-=1", "'-=1"},
      {"-+1", "'-+1"},
      {"-Иванов", "-Иванов"},
      {"-", "-"},
      {"Иванов=Петров", "Иванов=Петров"},
  };
  for (const Case& c : cases) {
    CsvRecord r;
    r.Add(c.field);
    EXPECT_EQ(r.text, c.written) << c.field;
  }
  CsvRecord raw;
  raw.raw = true;
  raw.Add("=1+2");
  raw.Add("=a,b");
  EXPECT_EQ(raw.text, "=1+2,\"=a,b\"");
}

TEST(ExportCsv, Cp866ToUtf8) {
  std::string out;
  AppendUtf8(out, "Ёё АЯая рп -1.9/"_cp);
  AppendUtf8(out, "\xb0\xdb\xfc");  // shade, block, numero sign
  EXPECT_EQ(out, "Ёё АЯая рп -1.9/░█№");
}

TEST(ExportOptions, Usage) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    std::string output;
    bool bom;
    size_t files;
    std::string error;
    bool raw = false;
    char delimiter = ',';
  } const cases[] = {
      {{"p.txt"}, true, "", false, 1, ""},
      {{"-o", "-", "p.txt"}, true, "-", false, 1, ""},
      {{"--delimiter", ";", "p.txt"}, true, "", true, 1, "", false, ';'},
      {{"--delimiter", ";", "--no-bom", "p.txt"}, true, "", false, 1, "", false, ';'},
      {{"--no-bom", "--bom", "p.txt"}, true, "", true, 1, ""},
      {{"--bom", "--no-bom", "--delimiter=;", "p.txt"}, true, "", false, 1, "", false, ';'},
      {{"--delimiter=tab", "p.txt"}, true, "", false, 1, "", false, '\t'},
      {{"--delimiter", "\t", "p.txt"}, true, "", false, 1, "", false, '\t'},
      {{"--delimiter", "|", "p.txt"}, false, "", false, 0, "the delimiter is ',', ';' or tab, not '|'"},
      {{"--delimiter=", "p.txt"}, false, "", false, 0, "not ''"},
      {{"p.txt", "--delimiter"}, false, "", false, 0, "'--delimiter' needs a delimiter"},
      {{"--from", "1.5.99", "--to=31.05.1999", "p.txt"}, true, "", false, 1, ""},
      {{"--from", "31.04.1999", "p.txt"}, false, "", false, 0, "--from takes a date such as 15.04.1999"},
      {{"--to", "1999", "p.txt"}, false, "", false, 0, "--to takes a date"},
      {{"--from", "2.5.1999", "--to", "1.5.1999", "p.txt"}, false, "", false, 0, "--from date is after the --to"},
      {{"--match=", "p.txt"}, false, "", false, 0, "the --match text is empty"},
      {{"p.txt", "--match"}, false, "", false, 0, "'--match' needs a text"},
      {{"--bom", "-o", "out.csv", "a", "b"}, true, "out.csv", true, 2, ""},
      {{"a", "--output=r.csv", "b"}, true, "r.csv", false, 2, ""},
      {{"--", "--bom", "-"}, true, "", false, 2, ""},
      {{"--", "-o"}, true, "", false, 1, ""},
      {{"--", "--output=x.csv", "p.txt"}, true, "", false, 2, ""},
      {{"--raw", "p.txt"}, true, "", false, 1, "", true},
      {{"--compare=age", "p.txt"}, true, "", false, 1, ""},  // the workbook's too: no report needed
      {{"--help"}, true, "", false, 0, ""},
      {{}, false, "", false, 0, "no protocol file given"},
      {{"--bom"}, false, "", true, 0, "no protocol file given"},
      {{"a", "--output"}, false, "", false, 1, "'--output' needs a file name"},
      {{"--output=", "a"}, false, "", false, 0, "empty"},
      {{"-x", "a"}, false, "", false, 0, "unknown option '-x'"},
      {{"--outptu", "r", "a"}, false, "", false, 0, "unknown option '--outptu'"},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("aggression-inventory-export")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    Options o;
    std::string error;
    bool ok = ParseOptions(static_cast<int>(argv.size()), argv.data(), &o, &error);
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(ok, c.ok) << error;
    if (ok) {
      EXPECT_EQ(o.output, c.output);
      EXPECT_EQ(o.bom, c.bom);
      EXPECT_EQ(o.raw, c.raw);
      EXPECT_EQ(o.delimiter, c.delimiter);
      EXPECT_EQ(o.files.size(), c.files);
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

// The comparison where a group is too small or has no spread: no test,
// the difference alone; a group without spread beside one with it is
// tested, with the other group's degrees of freedom. And the pairs
// compared: only groups of two or more, in their order.
TEST(ExportCompare, SmallAndUniformGroups) {
  auto group = [](std::initializer_list<int16_t> values) {
    GroupStats g;
    for (int16_t v : values) {
      int16_t all[kMeasures];
      std::fill(std::begin(all), std::end(all), v);
      g.Add(all);
    }
    return g;
  };
  GroupStats one = group({50}), five = group({40, 40, 40, 40, 40}), fifty = group({50, 50, 50}),
             spread = group({30, 40, 50, 60});
  struct Case {
    const GroupStats *a, *b;
    bool tested;
    double df;
  } const cases[] = {
      {&one, &spread, false, 0},
      {&five, &fifty, false, 0},
      {&fifty, &fifty, false, 0},
      {&fifty, &spread, true, 3},
  };
  for (const Case& c : cases) {
    Comparison r = Compare(*c.a, *c.b, 0);
    SCOPED_TRACE(std::to_string(c.a->size()) + " " + std::to_string(c.b->size()));
    EXPECT_EQ(r.tested, c.tested);
    EXPECT_DOUBLE_EQ(r.difference, c.a->Summary(0).mean - c.b->Summary(0).mean);
    if (c.tested) {
      EXPECT_NEAR(r.df, c.df, 1e-9);
      EXPECT_TRUE(r.p > 0 && r.p < 1) << r.p;
    }
  }
  std::vector<NamedGroup> groups = {{"a", &five}, {"b", &one}, {"c", &spread}, {"d", &fifty}};
  std::string pairs;
  for (auto [a, b] : ComparedPairs(groups)) pairs += a->name + b->name + " ";
  EXPECT_EQ(pairs, "ac ad cd ");
}

// Every column of the CSV's header has its Russian head, label and unit,
// the heads told apart, and a score's words say which kind of figure it is,
// as the workbook and the SPSS labels show them.
TEST(ExportColumns, EveryColumnDescribedInOneVocabulary) {
  // The header of a CSV the exporter writes.
  TempDir dir;
  WriteFile("sample.txt", SampleProtocol());
  ASSERT_EQ(Export("sample.txt"), 0);
  std::string csv = dir.Read("out.txt");
  std::vector<std::string> codes = Split(csv.substr(0, csv.find("\r\n")), ",");
  ASSERT_EQ(codes.size(), size_t(kColumnCount));
  std::set<std::string> heads;
  for (int i = 0; i < kColumnCount; i++) {
    Column c = kColumns[i];
    ColumnText t = DescribeColumn(c);
    SCOPED_TRACE(codes[i]);
    EXPECT_FALSE(t.head.empty() || t.label.empty() || t.unit.empty());
    EXPECT_TRUE(heads.insert(t.head).second) << "two columns headed " << t.head;
    const char* kind = c.kind == ColumnKind::kRaw                                ? "сырой балл"
                       : c.kind == ColumnKind::kPercent                          ? "% от максимума"
                       : c.kind == ColumnKind::kIA || c.kind == ColumnKind::kIV ? "индекс"
                                                                                 : nullptr;
    if (kind) {
      EXPECT_EQ(t.label.rfind(codes[i].substr(0, 2), 0), 0u) << t.label;  // begins with the scale's code
      EXPECT_NE((t.head + " " + t.label + " " + t.unit).find(kind), std::string::npos) << t.label;
    }
  }
}

// --help in a console of 80 columns, in English and in Russian: a line
// that fills the last column wraps there (Windows' console) or leaves a
// blank line after it.
TEST(ExportOptions, HelpFitsAnEightyColumnWindow) {
  for (const std::string& usage : {Usage([](const char* s) { return s; }), Usage(RussianText)}) {
    for (size_t at = 0, end; at < usage.size(); at = end + 1) {
      end = usage.find('\n', at);
      if (end == std::string::npos) end = usage.size();
      size_t columns = 0;  // characters: UTF-8 bytes but continuation bytes
      for (size_t i = at; i < end; i++) columns += (static_cast<unsigned char>(usage[i]) & 0xC0) != 0x80;
      EXPECT_LE(columns, 79u) << usage.substr(at, end - at);
    }
  }
}

// Every option --help names is described in the English and the Russian
// man page: the pages are written apart from the help, and by several
// hands.
TEST(ExportOptions, EveryOptionInBothManPages) {
  const std::string usage = Usage([](const char* s) { return s; });
  const std::regex option("--[a-z][a-z-]*");
  std::set<std::string> options;
  for (auto m = std::sregex_iterator(usage.begin(), usage.end(), option); m != std::sregex_iterator(); ++m)
    options.insert(m->str());
  ASSERT_GT(options.size(), 10u) << usage;
  for (const char* page : {"/man/aggression-inventory-export.1", "/man/ru/man1/aggression-inventory-export.1"}) {
    std::ifstream in(std::string(AI_SOURCE_DIR) + page);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty()) << page;
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    for (const std::string& o : options)
      EXPECT_TRUE(std::regex_search(text, std::regex("^\\.(B|BR|IP|TP).*" + o + "($|[^a-z-])",
                                                     std::regex::multiline)))
          << o << " is not described in " << page;
  }
}

// The program as a user runs it: the CSV it writes, its messages and its
// exit status.
TEST(ExportCommand, SampleRowFieldByField) {
  TempDir dir;
  WriteFile("sample.txt", SampleProtocol());
  ASSERT_EQ(Export("sample.txt"), 0) << dir.Read("err.txt");
  EXPECT_EQ(dir.Read("err.txt"), "");
  std::vector<std::string> records = Split(dir.Read("out.txt"), "\r\n");
  ASSERT_EQ(records.size(), 3u);  // header, the protocol, and nothing after the last CR LF
  EXPECT_EQ(records[2], "");
  std::vector<std::string> header = Split(records[0], ","), row = Split(records[1], ",");

  std::vector<std::string> names = {"file",       "protocol",   "line", "name",
                                    "profession", "birth_year", "sex",  "test_date"};
  std::vector<std::string> want = {"sample.txt",       "1",    "1",       "Пробная Запись",
                                   "инженер-технолог", "1961", "Мужской", "15.04.1999"};
  for (int i = 1; i <= 75; i++) {
    names.push_back("q" + std::to_string(i));
    want.push_back(i % 2 ? "1" : "0");
  }
  for (const char* s : {"FA", "KA", "Ra", "Ne", "Ob", "Po", "VA", "CV"}) names.push_back(s);
  for (const char* s : {"FA", "KA", "Ra", "Ne", "Ob", "Po", "VA", "CV"})
    names.push_back(std::string(s) + "_pct");
  for (const char* v :
       {"5", "2", "5", "1", "6", "3", "9", "3", "50", "22", "45", "20", "75", "30", "69", "33"})
    want.push_back(v);
  names.insert(names.end(), {"IA", "IV", "test_date_iso", "age"});
  want.insert(want.end(), {"47", "53", "1999-04-15", "38"});
  EXPECT_EQ(header, names);
  EXPECT_EQ(row, want);
}

// In a Russian locale every message says its words in Russian: none of a
// table of provoked ones keeps an English word of the messages' own.
TEST(ExportCommand, EveryMessageRussianInARussianLocale) {
  const std::string russian = InRussian();
  if (russian.empty()) GTEST_SKIP() << "localedef cannot make ru_RU.UTF-8";
  TempDir dir;
  WriteFile("a.txt", SampleProtocol());
  std::vector<std::string> spoilt = SampleProtocolLines();
  Replace(spoilt[22], "  5 ", "  6 ");
  WriteFile("damaged.txt", SampleProtocol() + Join(spoilt));
  WriteFile("notes.txt", "notes\r\n");
  WriteFile("header.csv", "scale;sex\n");
  WriteFile("sd.csv", "scale,sex,age_from,age_to,mean,sd\nFA,*,0,120,50,0\n");
  const char* const cases[] = {
      "--rows a.txt", "a.txt -o", "--delimiter x a.txt", "--from 99.99.9999 a.txt", "--html r.html --sort size a.txt",
      "--html r.html --age-bands 0 a.txt", "--html r.html --levels 1,2 a.txt", "--title t a.txt",
      "--html r.html --norms header.csv a.txt", "--html r.html --norms sd.csv a.txt", "--html r.html --norms none.csv a.txt",
      "missing.txt a.txt", "damaged.txt", "notes.txt a.txt", "a.txt a.txt", "--output a.txt a.txt",
      "-o o.csv --xlsx o.csv a.txt", "--xlsx '' a.txt", "", "a.txt >/dev/full",
  };
  const std::regex english("\\b(cannot|the|needs|skipped|expected|disagree|unknown|takes|empty|after|error|would|"
                           "is|not|no|of|with|given)\\b");
  for (const char* args : cases) {
    SCOPED_TRACE(args);
    Export(args, std::string(args).find('>') == std::string::npos ? ">out.txt" : "", russian);
    std::string err = dir.Read("err.txt");
    EXPECT_NE(err, "");
    for (const std::string& line : Split(err, "\n")) {
      if (line.empty()) continue;
      EXPECT_FALSE(std::regex_search(line, english)) << line;
      EXPECT_NE(line.find_first_of("\xD0\xD1"), std::string::npos) << line;  // a Cyrillic letter's first byte
    }
  }
}

// The messages in English, and in a Russian locale in Russian.
TEST(ExportCommand, ExitStatusAndMessages) {
  const std::string russian = InRussian();
  if (russian.empty()) GTEST_SKIP() << "localedef cannot make ru_RU.UTF-8";
  TempDir dir;
  WriteFile("sample.txt", SampleProtocol());
  std::vector<std::string> spoilt = SampleProtocolLines();
  Replace(spoilt[22], "  5 ", "  6 ");
  const std::string damaged = SampleProtocol() + Join(spoilt) + DistinctProtocols(1);
  WriteFile("damaged.txt", damaged);
  WriteFile("notes.txt", "Protocols of group 3\r\n");
  WriteFile("empty.txt", "");

  struct Case {
    std::string args;
    int status;
    size_t rows;  // CSV records after the header; -1: no CSV at all
    std::string err, ru;
  } const cases[] = {
      {"sample.txt empty.txt", 0, 1, "", ""},
      {"damaged.txt", 1, 2,
       "aggression-inventory-export: damaged.txt:53: protocol 2 (Пробная Запись, from line 31): raw scores disagree "
       "with the answers: FA reads 6, the answers give 5; lines 31-60 skipped. Take the protocol from an earlier copy "
       "of the file, or test the subject again.\n",
       "aggression-inventory-export: damaged.txt:53: протокол 2 (Пробная Запись, со строки 31): сырые баллы не "
       "сходятся с ответами: FA — 6, по ответам 5; строки 31–60 пропущены. Возьмите протокол из более ранней копии "
       "файла или проведите тестирование заново.\n"},
      {"notes.txt sample.txt", 1, 1, "aggression-inventory-export: notes.txt:1: not part of a protocol; line 1 skipped\n",
       "aggression-inventory-export: notes.txt:1: не протокол; строка 1 пропущена\n"},
      {"missing.txt sample.txt", 1, 1, "aggression-inventory-export: missing.txt: cannot open: there is no such file\n",
       "aggression-inventory-export: missing.txt: не открывается: такого файла нет\n"},
      {"- < sample.txt", 0, 1, "", ""},
      {"", 2, size_t(-1), "aggression-inventory-export: no protocol file given\n",
       "aggression-inventory-export: не указан файл протоколов\nСправка: aggression-inventory-export --help\n"},
      {"--rows sample.txt", 2, size_t(-1), "aggression-inventory-export: unknown option '--rows'",
       "aggression-inventory-export: неизвестный параметр «--rows»"},
      {"sample.txt -o", 2, size_t(-1), "aggression-inventory-export: option '-o' needs a file name",
       "aggression-inventory-export: параметру «-o» нужно имя файла"},
      {"--output sample.txt sample.txt", 2, size_t(-1),
       "aggression-inventory-export: the output is the protocol file sample.txt",
       "aggression-inventory-export: выходной файл — это файл протоколов sample.txt; он не будет перезаписан"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Export(c.args, ">out.txt", russian), c.status);
    std::string ru = dir.Read("err.txt");
    EXPECT_EQ(ru.substr(0, c.ru.size()), c.ru);
    EXPECT_EQ(Export(c.args, ">out.txt", "LC_ALL=C.UTF-8 "), c.status);
    std::string err = dir.Read("err.txt");
    EXPECT_EQ(err.substr(0, c.err.size()), c.err);
    if (c.err.empty()) {
      EXPECT_EQ(err, "");
      EXPECT_EQ(ru, "");
    }
    std::string out = dir.Read("out.txt");
    if (c.rows == size_t(-1)) {
      EXPECT_EQ(out, "");
    } else {
      EXPECT_EQ(Split(out, "\r\n").size(), c.rows + 2) << out;
    }
  }
  // Nothing was written to a protocol file, not even when asked to.
  EXPECT_EQ(Export("sample.txt", ">>sample.txt"), 2);
  EXPECT_EQ(Export("- <sample.txt", ">>sample.txt"), 2);
  EXPECT_EQ(dir.Read("sample.txt"), SampleProtocol());
  EXPECT_EQ(dir.Read("damaged.txt"), damaged);
}

// A file whose name begins with a hyphen, after "--"; a forged name that a
// spreadsheet would run, guarded unless --raw.
TEST(ExportCommand, DashDashAndFormulaNames) {
  TempDir dir;
  std::vector<std::string> forged = SampleProtocolLines();
  Replace(forged[2], "Пробная Запись"_cp, "=1+2");
  WriteFile("-o", Join(forged));
  ASSERT_EQ(Export("-- -o"), 0) << dir.Read("err.txt");
  std::vector<std::string> row = Split(Split(dir.Read("out.txt"), "\r\n")[1], ",");
  ASSERT_GT(row.size(), 4u);
  EXPECT_EQ(row[0], "-o");
  EXPECT_EQ(row[3], "'=1+2");
  ASSERT_EQ(Export("--raw --output=x.csv -- -o"), 0) << dir.Read("err.txt");
  EXPECT_EQ(Split(Split(dir.Read("x.csv"), "\r\n")[1], ",")[3], "=1+2");
}

// A file named again, by any name, is read once; a protocol with the same
// 30 lines as one read before counts once. Both are told, naming the
// places, and neither is a failure.
TEST(ExportCommand, DuplicatesCountOnce) {
  TempDir dir;
  const std::string sample = SampleProtocol();
  std::string lf;
  for (char c : sample)
    if (c != '\r') lf += c;
  // The sample subject with one answer other: a protocol of its own.
  AnswerSheet answers = OddYes();
  answers.answers[74] = 0;
  ProtocolText other;
  ComposeProtocol(other, Subject("Пробная Запись"_cp), answers);
  WriteFile("a.txt", sample);
  WriteFile("copy.txt", sample);
  WriteFile("lf.txt", lf);
  WriteFile("twice.txt", sample + sample);
  WriteFile("other.txt", std::string(other.bytes, other.length));
  // A retest: the same subject and answers on another date.
  std::string retest = sample;
  Replace(retest, "15.04.1999", "16.04.2000");
  WriteFile("retest.txt", retest);
  std::filesystem::create_symlink("a.txt", "link.txt");
  std::filesystem::create_hard_link("a.txt", "hard.txt");
  std::filesystem::create_directory("sub");

  const std::string program = "aggression-inventory-export: ";
  struct Case {
    std::string args;
    size_t rows;
    std::vector<std::string> told;  // every line of standard error, after the program's name
  } const cases[] = {
      {"a.txt a.txt", 1, {"a.txt: named twice; read once"}},
      {"a.txt ./a.txt sub/../a.txt", 1,
       {"./a.txt: the same file as a.txt; read once", "sub/../a.txt: the same file as a.txt; read once"}},
      {"link.txt hard.txt a.txt", 1,
       {"hard.txt: the same file as link.txt; read once", "a.txt: the same file as link.txt; read once"}},
      {"a.txt - <a.txt", 1, {"-: the same file as a.txt; read once"}},
      {"a.txt copy.txt", 1, {"copy.txt:1: protocol 1 is the same as the one at a.txt:1; counted once"}},
      {"twice.txt", 1, {"twice.txt:31: protocol 2 is the same as the one at twice.txt:1; counted once"}},
      {"lf.txt a.txt", 1, {"a.txt:1: protocol 1 is the same as the one at lf.txt:1; counted once"}},
      {"other.txt a.txt", 2, {}},
      {"retest.txt a.txt", 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Export(c.args), 0);
    std::vector<std::string> told = Split(dir.Read("err.txt"), "\n");
    ASSERT_EQ(told.back(), "");
    told.pop_back();
    for (std::string& t : told) {
      EXPECT_EQ(t.substr(0, program.size()), program);
      t.erase(0, program.size());
    }
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(Split(dir.Read("out.txt"), "\r\n").size(), c.rows + 2);
  }
}

// A protocol file saved again by an editor in another encoding, its line
// ends perhaps made LF, is read as if it were the program's own, and its
// encoding is told; so is a later part in another one, as when the program
// appended to the file after it was saved.
TEST(ExportCommand, FilesInOtherEncodings) {
  // Told in the Russian locale's words.
  const std::string russian = InRussian();
  if (russian.empty()) GTEST_SKIP() << "localedef cannot make ru_RU.UTF-8";
  TempDir dir;
  WriteFile("a.txt", SampleProtocol() + DistinctProtocols(1));
  ASSERT_EQ(Export("a.txt"), 0);
  const std::vector<std::string> rows = Split(dir.Read("out.txt"), "\r\n");
  ASSERT_EQ(rows.size(), 4u);
  ProtocolText another;
  ComposeProtocol(another, Subject("Другой Испытуемый"_cp), OddYes());
  WriteFile("b.txt", std::string(another.bytes, another.length));
  struct Case {
    std::string made, told;
    size_t rows = 2;
  } const cases[] = {
      {"iconv -f CP866 -t UTF-8 a.txt", "файл в кодировке UTF-8"},
      {"iconv -f CP866 -t CP1251 a.txt", "файл в кодировке CP1251"},
      {"iconv -f CP866 -t KOI8-R a.txt | tr -d '\\r'", "файл в кодировке KOI8-R"},
      {"printf '\\357\\273\\277'; iconv -f CP866 -t UTF-8 a.txt | tr -d '\\r'", "файл в кодировке UTF-8"},
      {"iconv -f CP866 -t UTF-8 a.txt; cat b.txt",
       "файл в кодировке UTF-8\naggression-inventory-export: f.txt:61: с этой строки в кодировке CP866", 3},
      // Two files put together with cat, each with its byte order mark.
      {"printf '\\357\\273\\277'; iconv -f CP866 -t UTF-8 a.txt; printf '\\357\\273\\277'; iconv -f CP866 -t UTF-8 b.txt",
       "файл в кодировке UTF-8", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made);
    ASSERT_EQ(ShellRun("(" + c.made + ") >f.txt"), 0);
    EXPECT_EQ(Export("f.txt", ">out.txt", russian), 0);
    EXPECT_EQ(dir.Read("err.txt"), "aggression-inventory-export: f.txt: " + c.told + "\n");
    std::vector<std::string> got = Split(dir.Read("out.txt"), "\r\n");
    ASSERT_EQ(got.size(), c.rows + 2);
    for (size_t n = 1; n <= 2; n++)  // but the file's name
      EXPECT_EQ(got[n].substr(got[n].find(',')), rows[n].substr(rows[n].find(',')));
  }
}

TEST(ExportCommand, OutputFileBomHelpVersion) {
  TempDir dir;
  WriteFile("sample.txt", SampleProtocol());
  ASSERT_EQ(Export("--bom --output results.csv sample.txt"), 0);
  EXPECT_EQ(dir.Read("out.txt"), "");
  EXPECT_EQ(dir.Read("results.csv").substr(0, 8),
            "\xEF\xBB\xBF"
            "file,");
  ASSERT_EQ(Export("sample.txt"), 0);
  EXPECT_EQ(dir.Read("results.csv").substr(3), dir.Read("out.txt"));

  EXPECT_EQ(Export("--help", ">out.txt", "LC_ALL=C.UTF-8 "), 0);
  EXPECT_EQ(dir.Read("out.txt").substr(0, 34), "Usage: aggression-inventory-export");
  if (!InRussian().empty()) {
    EXPECT_EQ(Export("--help", ">out.txt", InRussian()), 0);
    EXPECT_EQ(dir.Read("out.txt").substr(0, 55), "Использование: aggression-inventory-export");
  }
  EXPECT_EQ(Export("--version"), 0);
  EXPECT_EQ(dir.Read("out.txt").substr(0, 28), "aggression-inventory-export ");

  // A full disk is a failure, not a success.
  EXPECT_EQ(Export("sample.txt", ">/dev/full"), 2);
  EXPECT_NE(dir.Read("err.txt").find("cannot write standard output"), std::string::npos);
}

// Protocols the program writes itself, behind the sample one, come back
// with every field: header texts at their longest, both sex words, and
// answers far from the sample's.
TEST(ExportCommand, ProtocolsWrittenByTheProgram) {
  struct Subject {
    std::string name, profession, year, sex, date;
    int16_t answers[kItemCount];
    std::vector<std::string> scores;  // raw, percentages, IA, IV; empty: not checked
    std::string sexWord;
  };
  Subject all_yes{"Иванова Анна"_cp, "врач"_cp, "1985", "ж"_cp, "16/04/1999", {}, {}, "Женский"_cp};
  Subject all_no{"Петров-Водкин Кузьма"_cp, "художник"_cp, "0", "м"_cp, "1.1", {}, {}, "Мужской"_cp};
  Subject longest{std::string(59, 'A') + "z",
                  "Ж"_cp + std::string(49, '-'),
                  "2000",
                  "Ж"_cp,
                  "31.12.2000",
                  {},
                  {},
                  "Женский"_cp};
  for (int i = 0; i < kItemCount; i++) {
    all_yes.answers[i] = 1;
    all_no.answers[i] = 0;
    longest.answers[i] = (i * 7 + i / 5) % 3 == 0;
  }
  all_yes.scores = {"8",  "7",  "8",  "4",   "8",  "8",  "9",   "9",  "80",
                    "78", "73", "80", "100", "80", "69", "100", "76", "90"};
  all_no.scores = {"2",  "2",  "3",  "1", "0",  "2",  "4", "0",  "20",
                   "22", "27", "20", "0", "20", "31", "0", "24", "10"};
  const Subject* subjects[] = {&all_yes, &all_no, &longest};

  TempDir dir;
  WriteFile("protokol.txt", SampleProtocol());
  for (const Subject* s : subjects) {
    SubjectRecord r{};
    std::strcpy(r.subjectName, s->name.c_str());
    std::strcpy(r.profession, s->profession.c_str());
    std::strcpy(r.birthYear, s->year.c_str());
    std::strcpy(r.sex, s->sex.c_str());
    std::strcpy(r.testDate, s->date.c_str());
    AnswerSheet sheet{};
    std::memcpy(sheet.answers, s->answers, sizeof sheet.answers);
    ScriptPresenter p({key::kEsc});
    RunScript(p, [&] { WriteProtocol(r, sheet); });
  }
  ASSERT_EQ(Export("protokol.txt"), 0) << dir.Read("err.txt");
  std::vector<std::string> records = Split(dir.Read("out.txt"), "\r\n");
  ASSERT_EQ(records.size(), 6u);
  for (int n = 0; n < 3; n++) {
    const Subject& s = *subjects[n];
    SCOPED_TRACE(n);
    std::vector<std::string> row = Split(records[n + 2], ",");
    ASSERT_EQ(row.size(), 103u);
    std::vector<std::string> want = {"protokol.txt",
                                     std::to_string(n + 2),
                                     std::to_string(31 + 30 * n),
                                     Utf8(s.name),
                                     Utf8(s.profession),
                                     s.year,
                                     Utf8(s.sexWord),
                                     s.date};
    for (int16_t a : s.answers) want.push_back(std::to_string(a));
    std::vector<std::string> got(row.begin(), row.begin() + 83);
    EXPECT_EQ(got, want);
    if (!s.scores.empty()) {
      EXPECT_EQ(std::vector<std::string>(row.begin() + 83, row.end() - 2), s.scores);
    }
  }
}

// The workbook's summary: one subject has no standard deviation, so its
// cell stays empty, while the mean and the rest are there.
TEST(ExportWorkbook, NoDeviationForOneSubject) {
  TempDir dir;
  WriteFile("p.txt", SampleProtocol());
  ASSERT_EQ(Export("--xlsx w.xlsx p.txt"), 0) << dir.Read("err.txt");
  // The columns of the summary sheet's cells below its header row.
  WriteFile("cells.py", R"py(import re, zipfile
x = zipfile.ZipFile("w.xlsx").read("xl/worksheets/sheet4.xml").decode()
print(" ".join(sorted({c for c, row in re.findall(r'<c r="([A-Z]+)([0-9]+)"', x) if row != "1"})))
)py");
  ShellRun("python3 cells.py >cells.txt");
  std::string cells = dir.Read("cells.txt");
  EXPECT_EQ(cells, "A B C D E G H I\n");
}

// More protocols than a sheet holds are never dropped without a word: the
// workbook is refused, and so the run, with the reason.
TEST(ExportWorkbook, MoreProtocolsThanASheetHolds) {
  TempDir dir;
  Outcome read = ReadAll(DistinctProtocols(3));
  ASSERT_EQ(read.protocols.size(), 3u);
  for (size_t n : {2, 3}) {
    SCOPED_TRACE(n);
    Outputs outputs;
    XlsxWorkbook book(outputs.Add("w.xlsx", "workbook", true), 3);  // the header and two protocols
    std::string error;
    ASSERT_TRUE(outputs.Open({}, &error)) << error;
    ASSERT_TRUE(book.Open(&error)) << error;
    book.BeginFile("p.txt");
    for (size_t i = 0; i < n; i++) book.Add(read.protocols[i]);
    EXPECT_EQ(book.Finish(outputs, &error), n == 2);
    EXPECT_EQ(error, n == 2 ? "" : "a sheet holds 2 protocols at most");
  }
}

// protokol.txt lost its last CR LF in an editor; the program appended one
// more administration: both protocols are read, and that is told.
TEST(ExportCommand, AppendedBehindAFormFeedWithoutItsLineEnd) {
  TempDir dir;
  std::string sample = SampleProtocol();
  WriteFile("protokol.txt", sample.substr(0, sample.size() - 2));
  AnswerSheet answers = OddYes();
  answers.answers[0] = 0;
  ScriptPresenter p({key::kEsc});
  RunScript(p, [&] { WriteProtocol(Subject("Пробная Запись"_cp), answers); });
  EXPECT_EQ(Export("protokol.txt"), 0);
  EXPECT_EQ(dir.Read("err.txt"), "aggression-inventory-export: protokol.txt:30: protocol 1: the form feed that ends it "
                                 "has no line end, and the next protocol begins on its line\n");
  std::vector<std::string> records = Split(dir.Read("out.txt"), "\r\n");
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[1].substr(0, 17), "protokol.txt,1,1,");
  EXPECT_EQ(records[2].substr(0, 18), "protokol.txt,2,30,");
}

// No output changes unless the whole run succeeds: a report that is
// refused, an input that cannot be read or a scratch file that cannot be
// made leave an existing CSV as it was and no file behind. A file of
// protocols is never an output, also one not read in this run (an
// output's name forgotten before the protocol files).
TEST(ExportCommand, FailedRunChangesNoOutput) {
  TempDir dir;
  WriteFile("p.txt", SampleProtocol());
  ASSERT_EQ(ShellRun("(printf '\\357\\273\\277'; iconv -f CP866 -t UTF-8 p.txt) >u.txt"), 0);
  const std::string resaved = dir.Read("u.txt");
  struct Case {
    std::string command;  // after $E
    int status;
    std::string err;
  } const cases[] = {
      {"--html /tmp -o res.csv p.txt", 2, "cannot write /tmp: it is a folder"},
      {"--html /nonexistent/r.html -o res.csv p.txt", 2, "cannot write /nonexistent/r.html: No such file"},
      {"--html /proc/version -o res.csv p.txt", 2, "cannot write /proc/version: "},
      {"--html /dev/full -o res.csv p.txt", 2, "cannot write /dev/full: No space left"},
      {"-o res.csv --html p.txt p.txt", 2, "the output is the protocol file p.txt"},
      {"-o res.csv --xlsx p.txt u.txt", 2, "cannot write p.txt: it holds protocols"},
      {"-o p.txt u.txt", 2, "cannot write p.txt: it holds protocols"},
      {"-o res.csv --sav u.txt p.txt", 2, "cannot write u.txt: it holds protocols"},
      {"-o res.csv --codes u.txt p.txt", 2, "cannot write u.txt: it holds protocols"},
      {"-o res.csv nosuch.txt", 1, "nosuch.txt: cannot open: "},
      {"-o res.csv /tmp", 1, "/tmp: cannot open: it is a folder"},
      {"--html r.html -o res.csv nosuch.txt", 1, "nosuch.txt: cannot open: "},
      {"--html r.html -o res.csv p.txt", 2,
       "cannot make a temporary file in /nonexistent/tmp: No such file or directory"},
      // Too long a name for the file system, though its temporary file's is not.
      {"-o res.csv --html " + Repeat("ж", 127) + ".html --xlsx w.xlsx p.txt", 2, "File name too long"},
  };
  const std::set<std::string> before = {"p.txt", "u.txt", "res.csv", "err.txt"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    WriteFile("res.csv", "precious\n");
    std::string env = c.err.find("temporary") != std::string::npos ? "TMPDIR=/nonexistent/tmp " : "";
    EXPECT_EQ(ShellRun(env + "\"$E\" " + c.command + " 2>err.txt"), c.status);
    EXPECT_NE(dir.Read("err.txt").find(c.err), std::string::npos) << dir.Read("err.txt");
    EXPECT_EQ(dir.Read("res.csv"), "precious\n");
    EXPECT_EQ(dir.Read("p.txt"), SampleProtocol());
    EXPECT_EQ(dir.Read("u.txt"), resaved);
    EXPECT_EQ(Listing(), before);
  }
  // Nothing read, nothing written, also on standard output.
  EXPECT_EQ(Export("nosuch.txt"), 1);
  EXPECT_EQ(dir.Read("out.txt"), "");
}

// The run as each of its sinks sees it: every sink is told the same
// files, protocols and left-out blocks in the order read, and is
// finished only when something was read; one that fails to finish keeps
// every output from its place.
class Recorder : public Sink {
 public:
  Recorder(Output* output, std::vector<std::string>* log, bool fails) : Sink(output), log_(log), fails_(fails) {}
  bool Open(std::string*) override { return Log("open"); }
  void BeginFile(std::string_view file) override { Log("begin " + std::string(file)); }
  void Add(const Protocol& p) override { Log("add " + std::to_string(p.line)); }
  void Skipped(LeftOut kind, std::string_view file, long line, std::string_view) override {
    const char* kinds[] = {"protocol", "stray", "file"};
    Log(std::string("skipped ") + kinds[static_cast<int>(kind)] + " " + std::string(file) + ":" +
        std::to_string(line));
  }
  bool Finish(Outputs&, std::string* error) override {
    Log("finish");
    *error = "refused";
    return !fails_;
  }
  void Committed() override { Log("committed"); }

 private:
  bool Log(const std::string& line) {
    log_->push_back(line);
    return true;
  }
  std::vector<std::string>* log_;
  bool fails_;
};

TEST(ExportRun, EverySinkIsToldTheSameRun) {
  TempDir dir;
  WriteFile("a.txt", SampleProtocol() + "stray\r\n");
  WriteFile("b.txt", DistinctProtocols(2) + SampleProtocol());
  const std::vector<std::string> read = {"open", "begin a.txt", "add 1", "skipped stray a.txt:31",
                                         "skipped file missing.txt:0", "begin b.txt", "add 1", "add 31"};
  struct Case {
    std::vector<std::string> files;
    bool secondFails;
    int status;
    std::vector<std::string> log;  // of either sink
  } const cases[] = {
      // a.txt named twice is read once; b.txt's third protocol is a.txt's.
      {{"a.txt", "missing.txt", "a.txt", "b.txt"}, false, 1, {}},
      {{"a.txt", "missing.txt", "a.txt", "b.txt"}, true, 2, {}},
      {{"missing.txt"}, false, 1, {"open", "skipped file missing.txt:0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.size());
    WriteFile("first.out", "precious\n");
    std::remove("second.out");
    std::vector<std::string> logs[2];
    Outputs outputs;
    std::vector<std::unique_ptr<Sink>> sinks;
    sinks.push_back(std::make_unique<Recorder>(outputs.Add("first.out", "first"), &logs[0], false));
    sinks.push_back(std::make_unique<Recorder>(outputs.Add("second.out", "second"), &logs[1], c.secondFails));
    EXPECT_EQ(Export(c.files, nullptr, sinks, outputs), c.status);
    std::vector<std::string> expected = c.log;
    if (expected.empty()) {
      expected = read;
      expected.push_back("finish");
      if (!c.secondFails) expected.push_back("committed");
    }
    EXPECT_EQ(logs[0], expected);
    EXPECT_EQ(logs[1], expected);
    bool committed = c.status == 1 && c.log.empty();
    EXPECT_EQ(dir.Read("first.out"), committed ? "" : "precious\n");
    EXPECT_EQ(dir.Exists("second.out"), committed);
  }
}

// Standard output is written only when it is asked for, by -o - or no
// -o, and never shared by two outputs, whatever names lead to it.
TEST(ExportCommand, StandardOutputAndSharedStreams) {
  TempDir dir;
  WriteFile("p.txt", SampleProtocol());
  struct Case {
    std::string command;  // "$E" and a redirection of standard output
    int status;
    std::string err;  // the start of standard error's text; "" for none
  } const cases[] = {
      // A closed standard output: no scratch or output file takes its place.
      {"\"$E\" --html c.html p.txt >&-", 2, "aggression-inventory-export: standard output is closed"},
      {"\"$E\" p.txt >&-", 2, "aggression-inventory-export: standard output is closed"},
      {"\"$E\" --html /dev/stdout p.txt | cat >out.txt; exit ${PIPESTATUS[0]}", 2,
       "aggression-inventory-export: the report and the CSV would be the same file"},
      {"\"$E\" -o - --html - p.txt >out.txt", 2,
       "aggression-inventory-export: the report and the CSV would be the same file"},
      {"\"$E\" -o /dev/null --html /dev/null p.txt >out.txt", 0, ""},
      {"\"$E\" -o c.csv p.txt >&-", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(ShellRun("exec bash -c " + Quote(c.command) + " 2>err.txt"), c.status);
    EXPECT_EQ(dir.Read("err.txt").substr(0, c.err.size()), c.err);
    if (c.err.empty()) {
      EXPECT_EQ(dir.Read("err.txt"), "");
    }
    EXPECT_FALSE(dir.Exists("c.html"));
    if (c.status == 2) {
      EXPECT_EQ(dir.Read("out.txt"), "");
    }
  }
  ASSERT_EQ(Export("-o - p.txt"), 0);
  EXPECT_EQ(dir.Read("out.txt"), dir.Read("c.csv"));
  EXPECT_NE(dir.Read("c.csv"), "");
  ASSERT_EQ(Export("-o c.csv --html - p.txt"), 0);
  EXPECT_EQ(dir.Read("out.txt").substr(0, 15), "<!DOCTYPE html>");
}

// An output replaces its file as a whole: a link stays a link to the
// file it names, the file keeps its permissions, a new one gets the
// usual ones, and no temporary file is left beside it.
TEST(ExportCommand, OutputReplacesItsFile) {
  TempDir dir;
  WriteFile("p.txt", SampleProtocol());
  ASSERT_EQ(Export("-o want.csv p.txt"), 0);
  std::string csv = dir.Read("want.csv");
  WriteFile("res.csv", "old\n");
  ASSERT_EQ(chmod("res.csv", 0640), 0);
  std::filesystem::create_symlink("res.csv", "link.csv");
  ASSERT_EQ(ShellRun("umask 022; \"$E\" -o link.csv --html new.html p.txt 2>err.txt"), 0) << dir.Read("err.txt");
  EXPECT_TRUE(std::filesystem::is_symlink("link.csv"));
  EXPECT_EQ(dir.Read("res.csv"), csv);
  struct stat st;
  ASSERT_EQ(stat("res.csv", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(stat("new.html", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(Listing(), (std::set<std::string>{"p.txt", "want.csv", "res.csv", "link.csv", "new.html", "out.txt", "err.txt"}));

  // A link to a file not made yet makes it; links in a loop are refused.
  std::filesystem::create_symlink("made.csv", "dangling.csv");
  ASSERT_EQ(Export("-o dangling.csv p.txt"), 0) << dir.Read("err.txt");
  EXPECT_TRUE(std::filesystem::is_symlink("dangling.csv"));
  EXPECT_EQ(dir.Read("made.csv"), csv);
  std::filesystem::create_symlink("loop2.csv", "loop1.csv");
  std::filesystem::create_symlink("loop1.csv", "loop2.csv");
  EXPECT_EQ(Export("-o loop1.csv p.txt"), 2);
  EXPECT_EQ(dir.Read("err.txt"), "aggression-inventory-export: cannot write loop1.csv: Too many levels of symbolic links\n");
  EXPECT_TRUE(std::filesystem::is_symlink("loop1.csv") && std::filesystem::is_symlink("loop2.csv"));

  // Root's run leaves a user's file the user's, or the user's next one is refused.
  if (geteuid() == 0) {
    ASSERT_EQ(chown("res.csv", 65534, 65534), 0);
    ASSERT_EQ(Export("-o res.csv p.txt"), 0) << dir.Read("err.txt");
    ASSERT_EQ(stat("res.csv", &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
}

// Whatever signal ends the exporter by default, its temporary files go
// with it (here while it waits for a protocol file, a FIFO no one writes).
TEST(ExportCommand, EverySignalThatEndsItLeavesNoTemporaryFile) {
  TempDir dir;
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF}) {
    SCOPED_TRACE(strsignal(sig));
    ASSERT_EQ(mkfifo("in", 0600), 0);
    pid_t pid = fork();
    if (pid == 0) {
      // As a shell starts it in the foreground: nothing ignored, no core.
      for (int s : {SIGINT, SIGQUIT}) signal(s, SIG_DFL);
      struct rlimit none = {0, 0};
      setrlimit(RLIMIT_CORE, &none);
      dup2(open("/dev/null", O_WRONLY), 2);
      execl(AI_EXPORT_BINARY, AI_EXPORT_BINARY, "--html", "r.html", "-o", "r.csv", "in", static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 2000 && Listing().size() < 3; i++) usleep(10000);
    EXPECT_EQ(Listing().size(), 3u) << "the two temporary files beside the FIFO";
    kill(pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(Listing(), (std::set<std::string>{"in"}));
    std::filesystem::remove("in");
  }

  // And a signal as soon as a temporary file is there: each file's fchmod,
  // made right after it, is slowed (strace), and the signal comes once
  // both are seen. A file still unknown to the handler then stays.
  ASSERT_EQ(mkfifo("in", 0600), 0);
  int status = ShellRun(kTraced +
                        "strace -f -qq -o /dev/null -e trace=fchmod -e inject=fchmod:delay_enter=1000000 "
                        "\"$E\" --html r.html -o r.csv in 2>/dev/null & tracer=$!; "
                        "for i in $(seq 4000); do [ $(ls -A | grep -c '^\\.r\\.') -ge 2 ] && break; sleep 0.005; done; "
                        "kill -TERM $(ps -o pid= --ppid $tracer); wait $tracer");
  EXPECT_NE(status, 0) << "ended by the signal";
  EXPECT_EQ(Listing(), (std::set<std::string>{"in"}));
}

// An output's bytes reach the disk before it replaces the old file, and
// its new name after: fsync of the temporary file, the rename, fsync of
// the folder, in that order.
TEST(ExportCommand, OutputsSyncedBeforeAndAfterTheyReplace) {
  TempDir dir;
  WriteFile("p.txt", SampleProtocol());
  WriteFile("out.csv", "old\n");
  ASSERT_EQ(ShellRun(kTraced + "strace -f -y -qq -o trace.txt -e trace=fsync,fdatasync,rename,renameat,renameat2 "
                     "\"$E\" -o out.csv p.txt 2>err.txt"),
            0)
      << dir.Read("err.txt");
  std::string folder = std::filesystem::canonical(".").string();
  long syncFile = -1, rename = -1, syncFolder = -1, n = 0;
  for (const std::string& line : Split(dir.Read("trace.txt"), "\n")) {
    n++;
    if (line.find("fsync(") != std::string::npos && line.find("/.out.csv.") != std::string::npos && syncFile < 0)
      syncFile = n;
    if (line.find("rename") != std::string::npos && line.find("\"" + folder + "/out.csv\"") != std::string::npos)
      rename = n;
    if (line.find("fsync(") != std::string::npos && line.find("<" + folder + ">") != std::string::npos && rename > 0)
      syncFolder = n;
  }
  EXPECT_GT(syncFile, 0) << dir.Read("trace.txt");
  EXPECT_GT(rename, syncFile) << dir.Read("trace.txt");
  EXPECT_GT(syncFolder, rename) << dir.Read("trace.txt");
}

// A file one may write in a folder where one may not make files (a shared
// folder set up by someone else) is refused, with the reason: written over
// in place, a failure (a full disk) would leave it cut short. The exporter
// runs as nobody when the test is root, whom no folder refuses.
TEST(ExportCommand, FileInAFolderThatTakesNoNewFile) {
  TempDir dir;
  WriteFile("p.txt", SampleProtocol());
  std::filesystem::copy_file(AI_EXPORT_BINARY, "exporter");
  ASSERT_EQ(mkdir("shared", 0755), 0);
  WriteFile("shared/res.csv", "precious\n");
  ASSERT_EQ(chmod("shared/res.csv", 0666), 0);
  ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
  ASSERT_EQ(chmod("shared", 0555), 0);
  const std::string as = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  EXPECT_EQ(ShellRun(as + "./exporter -o shared/res.csv p.txt 2>err.txt"), 2);
  EXPECT_EQ(dir.Read("err.txt"), "aggression-inventory-export: cannot write shared/res.csv: Permission denied (its "
                                 "folder takes no new file beside it)\n");
  EXPECT_EQ(dir.Read("shared/res.csv"), "precious\n");
  chmod("shared", 0755);
}

// A signal while a large report is put in place, over an older one of
// another size: each rename is slowed (strace), and the signal (TERM: a
// background job ignores Ctrl+C's) comes once the CSV is new. The run still ends by it, with the CSV, the report and
// every subjects' file new: no page of the old report stays for the new
// table's links to open, another person's.
TEST(ExportCommand, SignalWhileTheOutputsArePutInPlace) {
  TempDir dir;
  WriteFile("old.txt", DistinctProtocols(1000));
  WriteFile("new.txt", DistinctProtocols(1100));
  ASSERT_EQ(Export("-o r.csv --html r.html old.txt"), 0) << dir.Read("err.txt");
  const std::string oldCsv = dir.Read("r.csv");
  std::filesystem::copy_file("r.csv", "old.csv");
  ASSERT_TRUE(dir.Exists("r_files/subjects-005.html"));
  int status = ShellRun(
      kTraced + "strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 "
      "-e inject=rename,renameat,renameat2:delay_exit=100000 \"$E\" -o r.csv --html r.html new.txt 2>/dev/null & "
      "tracer=$!; "
      "for i in $(seq 6000); do cmp -s r.csv old.csv || break; sleep 0.005; done; "
      "kill -TERM $(ps -o pid= --ppid $tracer); wait $tracer");
  EXPECT_NE(status, 0) << "ended by the signal";
  EXPECT_NE(dir.Read("r.csv"), oldCsv);
  EXPECT_NE(dir.Read("r.html").find("протоколов: 1100<"), std::string::npos);
  for (int part = 1; part <= 6; part++) {
    std::string page = dir.Read("r_files/subjects-00" + std::to_string(part) + ".html");
    EXPECT_NE(page.find(" из 1100<"), std::string::npos) << part;
  }
  EXPECT_EQ(Listing(),
            (std::set<std::string>{"old.txt", "new.txt", "old.csv", "r.csv", "r.html", "r_files", "out.txt", "err.txt"}));
}

// Standard output's reader gone (head) ends the exporter by SIGPIPE; the
// report's temporary file goes with it.
TEST(ExportCommand, EndedBySignalLeavesNoTemporaryFile) {
  TempDir dir;
  WriteFile("p.txt", DistinctProtocols(300));
  ShellRun("\"$E\" --html r.html p.txt 2>err.txt | head -c 100 >/dev/null");
  EXPECT_EQ(Listing(), (std::set<std::string>{"p.txt", "err.txt"}));
}

// File names are bytes: in the CSV, what is no UTF-8 and control codes
// become U+FFFD, as in the report; in messages control codes show as ?.
TEST(ExportCommand, FileNamesAsText) {
  TempDir dir;
  const std::string name = "bad\xc0\x80\x1b[2J.txt";
  WriteFile(name, SampleProtocol());
  const std::string damaged = "d\x1b]0;title\x07\xff.txt";
  WriteFile(damaged, "x\r\n");
  EXPECT_EQ(Export(Quote(name) + " " + Quote(damaged)), 1);
  std::vector<std::string> records = Split(dir.Read("out.txt"), "\r\n");
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(Split(records[1], ",")[0], "bad\uFFFD\uFFFD\uFFFD[2J.txt");
  EXPECT_EQ(dir.Read("err.txt"), "aggression-inventory-export: d?]0;title?\uFFFD.txt:1: not part of a protocol; "
                                 "line 1 skipped\n");
}

// A sample protocol with other subject fields (CP866); its scores stay.
std::string Forged(const std::string& name, const std::string& profession, const std::string& date) {
  std::vector<std::string> l = SampleProtocolLines();
  Replace(l[2], "Пробная Запись"_cp, name);
  Replace(l[3], "инженер-технолог"_cp, profession);
  Replace(l[5], "15.04.1999", date);
  return Join(l);
}

// What every output takes from the subject's fields is read with the
// protocol, once: the test date, the age at testing and the sex.
TEST(ExportReader, DateAgeAndSexOfTheSubject) {
  struct Case {
    const char *year, *sex, *date;
    bool dated;
    CalendarDate day;
    int age;
  } const cases[] = {
      {"1961", "Мужской", "15.04.1999", true, {1999, 4, 15}, 38},
      {"1961", "Женский", "5/4/99", true, {1999, 4, 5}, 38},
      {"1961", "Мужской", "1999", false, {}, kNoAge},       // no day of the calendar
      {"1961", "Мужской", "31.04.1999", false, {}, kNoAge},
      {"0961", "Мужской", "15.04.1999", true, {1999, 4, 15}, kNoAge},  // no year of birth
      {"2001", "Мужской", "15.04.1999", true, {1999, 4, 15}, kNoAge},  // born after the test
      {"1879", "Мужской", "1.1.1999", true, {1999, 1, 1}, kOldestAge},
      {"1878", "Мужской", "1.1.1999", true, {1999, 1, 1}, kNoAge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.year) + " " + c.date);
    std::vector<std::string> l = SampleProtocolLines();
    Replace(l[4], "1961", c.year);
    Replace(l[4], "Мужской"_cp, Cp866(c.sex));
    Replace(l[5], "15.04.1999", c.date);
    Outcome o = ReadAll(Join(l));
    ASSERT_EQ(o.protocols.size(), 1u);
    const Protocol& p = o.protocols[0];
    EXPECT_EQ(p.dated, c.dated);
    if (c.dated) {
      EXPECT_EQ(DateKey(p.date), DateKey(c.day));
    }
    EXPECT_EQ(p.age, c.age);
    EXPECT_EQ(p.male, std::string(c.sex) == "Мужской");
  }
}

// --delimiter ; for a spreadsheet in a Russian locale: the same records,
// a field holding a ; quoted.
TEST(ExportCommand, SemicolonDelimiter) {
  TempDir dir;
  WriteFile("p.txt", SampleProtocol() + Forged("А;Б"_cp, "врач, хирург"_cp, "1.1"));
  ASSERT_EQ(Export("-o comma.csv p.txt"), 0);
  // With ; the byte order mark comes too, for Excel, unless refused.
  ASSERT_EQ(Export("--delimiter ';' --no-bom -o plain.csv p.txt"), 0) << dir.Read("err.txt");
  ASSERT_EQ(Export("--no-bom --bom -o comma-bom.csv p.txt"), 0) << dir.Read("err.txt");
  ASSERT_EQ(Export("--delimiter ';' p.txt"), 0) << dir.Read("err.txt");
  const std::string bom = "\xEF\xBB\xBF";
  EXPECT_EQ(dir.Read("out.txt"), bom + dir.Read("plain.csv"));
  EXPECT_EQ(dir.Read("comma-bom.csv"), bom + dir.Read("comma.csv"));
  std::vector<std::string> semi = Split(dir.Read("plain.csv"), "\r\n"), comma = Split(dir.Read("comma.csv"), "\r\n");
  ASSERT_EQ(semi.size(), 4u);
  ASSERT_EQ(comma.size(), 4u);
  for (int i : {0, 1}) {
    std::string s = semi[i];
    for (char& c : s) c = c == ';' ? ',' : c;
    EXPECT_EQ(s, comma[i]);
  }
  const std::string forged = "p.txt;2;31;\"А;Б\";\"врач, хирург\";1961;";
  EXPECT_EQ(semi[2].substr(0, forged.size()), forged);
}

TEST(ExportSelection, TestDates) {
  struct Case {
    const char* text;
    bool ok;
    CalendarDate date;
  } const cases[] = {
      {"15.04.1999", true, {1999, 4, 15}}, {"5.4.1999", true, {1999, 4, 5}},  {"15/04/1999", true, {1999, 4, 15}},
      {"15.04.99", true, {1999, 4, 15}},   {"1.1.05", true, {2005, 1, 1}},    {"29.02.2000", true, {2000, 2, 29}},
      {"29.02.1900", false, {}},           {"31.04.1999", false, {}},         {"15.13.1999", false, {}},
      {"0.1.1999", false, {}},             {"15.04/1999", false, {}},         {"15.04.1999.", false, {}},
      {"15.04.199", false, {}},            {"123.4.1999", false, {}},         {"1999", false, {}},
      {"", false, {}},                     {"1.1", false, {}},
  };
  for (const Case& c : cases) {
    CalendarDate d{};
    EXPECT_EQ(ParseDate(c.text, &d), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(d.year * 10000 + d.month * 100 + d.day, c.date.year * 10000 + c.date.month * 100 + c.date.day)
          << c.text;
    }
  }
}

// --from, --to and --match choose the CSV's rows and the report's
// subjects alike; both dates are included, the text is found in the name
// or the profession whatever its case, Cyrillic or Latin.
TEST(ExportSelection, ChoosesRowsOfEveryOutput) {
  TempDir dir;
  WriteFile("p.txt", Forged("Иванова Анна"_cp, "врач"_cp, "16.04.1999") +
                         Forged("ПЕТРОВ Иван"_cp, "Инженер"_cp, "1.5.99") +
                         Forged("Smith John", "ENGINEER", "20/05/1999") + Forged("Ёлкин"_cp, "учитель"_cp, "1999") +
                         Forged("Семенов Петр"_cp, "учитель"_cp, "1999") + Forged("Яковлев Ян"_cp, "учитель"_cp, "1999"));
  struct Case {
    std::string options;
    std::vector<std::string> names;  // the rows' names, in file order
  } const cases[] = {
      {"--from 16.04.1999 --to 01.05.1999", {"Иванова Анна", "ПЕТРОВ Иван"}},
      {"--from=17.4.1999", {"ПЕТРОВ Иван", "Smith John"}},
      {"--to 16/04/1999", {"Иванова Анна"}},
      {"--match иВАН", {"Иванова Анна", "ПЕТРОВ Иван"}},
      {"--match инженер", {"ПЕТРОВ Иван"}},
      {"--match Engineer", {"Smith John"}},
      {"--match ёЛК", {"Ёлкин"}},
      // The form takes no Ё: a name typed with Е is found by its spelling with Ё, and the other way.
      {"--match Семёнов", {"Семенов Петр"}},
      {"--match елк", {"Ёлкин"}},
      {"--match яковлев", {"Яковлев Ян"}},  // Я, the alphabet's last capital
      {"--match ИВАН --from 1.5.1999", {"ПЕТРОВ Иван"}},
      {"--match никто", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ASSERT_EQ(Export(c.options + " --html r.html --xlsx w.xlsx p.txt"), 0) << dir.Read("err.txt");
    std::vector<std::string> records = Split(dir.Read("out.txt"), "\r\n"), names;
    for (size_t i = 1; i + 1 < records.size(); i++) names.push_back(Split(records[i], ",")[3]);
    EXPECT_EQ(names, c.names);
    EXPECT_NE(dir.Read("r.html").find("протоколов: " + std::to_string(c.names.size()) + "<"), std::string::npos);
    // The workbook's first sheet: the header row and a row per protocol.
    ShellRun("python3 -c 'import zipfile; print(zipfile.ZipFile(\"w.xlsx\").read(\"xl/worksheets/sheet1.xml\")"
             ".count(b\"<row \"))' >rows.txt");
    EXPECT_EQ(dir.Read("rows.txt"), std::to_string(c.names.size() + 1) + "\n");
  }
}

// --codes: a code for each person in every output, the same in a later
// run, the new people added to the file; the names kept out of the
// outputs; a run that fails leaves the file as it was; a file that is not
// a codes file is refused with its line.
TEST(ExportCodes, SamePersonSameCodeInEveryRun) {
  TempDir dir;
  WriteFile("one.txt",
            Forged("Иванова Анна"_cp, "врач"_cp, "16.04.1999") + Forged("Петров Иван"_cp, "Инженер"_cp, "1.5.99"));
  // A damaged protocol is left out under its file and lines, not its name:
  // the report is for sharing.
  std::vector<std::string> damaged = SampleProtocolLines();
  Replace(damaged[2], "Пробная Запись"_cp, "Козлов Павел"_cp);
  Replace(damaged[22], "  2 ", "  3 ");
  WriteFile("two.txt", Forged("Сидоров Олег"_cp, "учитель"_cp, "2.5.99") +
                           Forged("Петров Иван"_cp, "Инженер"_cp, "3.5.99") + Join(damaged));
  ASSERT_EQ(Export("--codes codes.csv --html r.html --spss d.sps one.txt"), 0) << dir.Read("err.txt");
  EXPECT_EQ(dir.Read("codes.csv"), "code,name,birth_year\r\nP0001,Иванова Анна,1961\r\nP0002,Петров Иван,1961\r\n");
  // Petrov keeps his code, Sidorov gets the next.
  ASSERT_EQ(Export("--codes=codes.csv --html r.html --spss d.sps two.txt"), 1) << dir.Read("err.txt");
  EXPECT_NE(dir.Read("r.html").find("со строки 61"), std::string::npos);
  std::string codes =
      "code,name,birth_year\r\nP0001,Иванова Анна,1961\r\nP0002,Петров Иван,1961\r\nP0003,Сидоров Олег,1961\r\n";
  EXPECT_EQ(dir.Read("codes.csv"), codes);
  std::vector<std::string> records = Split(dir.Read("out.txt"), "\r\n");
  ASSERT_EQ(records.size(), 4u);
  for (size_t r : {1, 2}) {
    std::vector<std::string> f = Split(records[r], ",");
    EXPECT_EQ(f[3], r == 1 ? "P0003" : "P0002");
    EXPECT_EQ(f[4], "");  // the profession left out
    EXPECT_EQ(f[5], "1961");
  }
  for (const char* output : {"out.txt", "r.html", "d.sps", "err.txt"})
    for (const char* name : {"Петров", "Сидоров", "Козлов", "Инженер", "учитель"})
      EXPECT_EQ(dir.Read(output).find(name), std::string::npos) << output << " " << name;
  EXPECT_NE(dir.Read("r.html").find("Фамилии испытуемых заменены кодами"), std::string::npos);

  // A run that fails writes no code either.
  EXPECT_EQ(Export("--codes codes.csv --xlsx missing/w.xlsx one.txt two.txt"), 2);
  WriteFile("three.txt", Forged("Новиков Юрий"_cp, "врач"_cp, "2.5.99"));
  EXPECT_EQ(Export("--codes codes.csv --xlsx missing/w.xlsx three.txt"), 2);
  EXPECT_EQ(dir.Read("codes.csv"), codes);

  struct Case {
    std::string file, error;
  } const cases[] = {
      {"name,code\r\n", "bad.csv:1: the header is not code,name,birth_year"},
      {"code,name,birth_year\nP1,А,1961\nP1,Б,1961\n", "bad.csv:3: the code P1 is given twice"},
      {"code,name,birth_year\nP1,А,1961\nP2,А,1961\n", "bad.csv:3: А, born 1961, has a code already"},
      {"code,name,birth_year\nP1,А\n", "bad.csv:2: 2 fields, not 3"},
      {"code,name,birth_year\nP1,\"А,1961\n", "bad.csv:2: a quote is not closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile("bad.csv", c.file);
    EXPECT_EQ(Export("--codes bad.csv one.txt"), 2);
    EXPECT_NE(dir.Read("err.txt").find(c.error), std::string::npos) << dir.Read("err.txt");
    EXPECT_EQ(dir.Read("bad.csv"), c.file);
  }
  // Written by a spreadsheet in a Russian locale: ; and a byte order mark;
  // a name guarded against formulas comes back as it was.
  WriteFile("excel.csv",
            "\xEF\xBB\xBF"
            "code;name;birth_year\r\nK-7;'=1+1;1961\r\n");
  WriteFile("formula.txt", Forged("=1+1", "врач"_cp, "2.5.99"));
  ASSERT_EQ(Export("--codes excel.csv formula.txt"), 0) << dir.Read("err.txt");
  EXPECT_EQ(Split(Split(dir.Read("out.txt"), "\r\n")[1], ",")[3], "K-7");
  EXPECT_EQ(dir.Read("excel.csv"), "code,name,birth_year\r\nK-7,'=1+1,1961\r\n");
}
