/*
 * Checks the text protocol of one test administration, both as composed in memory and as written
 * to the file. Write runs the whole step, including the screen that waits for a key, while
 * Composed builds the same text directly, so that the two can be compared byte for byte. The file
 * grows with each Write, and protocolStart, a global, tells where the latest protocol begins. Each
 * check of the file works in a TempDir, so protocols from other tests don't mix in.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/cp866.h"
#include "data/subject.h"
#include "scoring/protocol.h"
#include "scoring/protofile.h"
#include "scoring/textscreen.h"
#include "tests/harness.h"
#include "tests/sample_subject.h"

namespace {

// The copies have no length check, so each string must fit its field together with its NUL.
SubjectRecord Record(const char* name, const char* profession, const char* year, const char* sex,
                     const char* date) {
  SubjectRecord r{};
  std::strcpy(r.subjectName, name);
  std::strcpy(r.profession, profession);
  std::strcpy(r.birthYear, year);
  std::strcpy(r.sex, sex);
  std::strcpy(r.testDate, date);
  return r;
}

SubjectRecord SampleRecord() { return Subject("Пробная Запись"_cp); }

// One administration's protocol step, with the key that leaves the
// protocol screen.
void Write(const SubjectRecord& r, const AnswerSheet& s) {
  ScriptPresenter p({key::kEsc});
  RunScript(p, [&] { WriteProtocol(r, s); });
}

std::string Composed(const SubjectRecord& r, const AnswerSheet& s) {
  ProtocolText text;
  ComposeProtocol(text, r, s);
  return std::string(text.bytes, text.length);
}

std::string Line(const std::string& text, int n) {  // 1-based, without CR LF
  size_t from = 0;
  for (int i = 1; i < n; i++) from = text.find("\r\n", from) + 2;
  return text.substr(from, text.find("\r\n", from) - from);
}

}  // namespace

TEST(Protocol, SampleByteForByte) {
  TempDir dir;
  // The value outlives a test, so it is put back to 0 to keep the check at the end independent of
  // test order.
  protocolStart = 0;
  std::string sample = SampleProtocol();
  // This size is also the offset at which the next test expects its second protocol.
  ASSERT_EQ(sample.size(), 1349u);

  Write(SampleRecord(), OddYes());
  EXPECT_EQ(dir.Read(kProtocolFile), sample);
  EXPECT_EQ(Composed(SampleRecord(), OddYes()), sample);
  EXPECT_EQ(protocolStart, 0);
}

TEST(Protocol, SecondProtocolGoesBehindTheFirst) {
  TempDir dir;
  protocolStart = 0;
  std::string sample = SampleProtocol();
  Write(SampleRecord(), OddYes());
  AnswerSheet yes{};
  for (int16_t& a : yes.answers) a = 1;
  SubjectRecord second = Record("Вторая Запись"_cp, "врач"_cp, "1970", "ж"_cp, "16.04.1999");
  Write(second, yes);

  std::string file = dir.Read(kProtocolFile), last = Composed(second, yes);
  // Must stop the test on failure, since substr throws when its start lies past the end of the
  // file.
  ASSERT_GT(file.size(), sample.size());
  EXPECT_EQ(file.substr(0, sample.size()), sample);
  EXPECT_EQ(file.substr(sample.size()), last);
  EXPECT_EQ(protocolStart, 1349);
  EXPECT_EQ(Line(last, 3), "Испытуемый: Вторая Запись"_cp);
  EXPECT_EQ(Line(last, 29), "IV (100+80)/2 = 90");
}

// The header takes every field as stored; its size follows the fields.
TEST(Protocol, HeaderLines) {
  // 60 and 50 characters give header lines of 12 + 60 = 72 and 25 + 50 = 75 bytes, as checked at
  // the end.
  std::string name60(60, '\x80'), prof50(50, '\xA0');  // А, а
  struct {
    SubjectRecord record;
    const char* sexWord;
  } cases[] = {
      {Record("А"_cp, "б"_cp, "1", "М"_cp, "1"), "Мужской"_cp},
      {Record("А"_cp, "б"_cp, "1", "м"_cp, "1"), "Мужской"_cp},
      {Record("А"_cp, "б"_cp, "1", "Ж"_cp, "1"), "Женский"_cp},
      {Record("А"_cp, "б"_cp, "1", "ж"_cp, "1"), "Женский"_cp},
      {Record(name60.c_str(), prof50.c_str(), "1999", "Ж"_cp, "31/12/1999"), "Женский"_cp},
  };
  for (const auto& c : cases) {
    const SubjectRecord& r = c.record;
    // Created inside the loop: in a shared directory each protocol would land behind the previous
    // one, and the file would no longer equal p.
    TempDir dir;
    Write(r, OddYes());
    std::string p = Composed(r, OddYes());
    EXPECT_EQ(Line(p, 3), "Испытуемый: "_cp + std::string(r.subjectName));
    EXPECT_EQ(Line(p, 4), "Профессия (род занятий): "_cp + std::string(r.profession));
    EXPECT_EQ(Line(p, 5), "Год рождения: "_cp + std::string(r.birthYear) + std::string(13, ' ') +
                              "Пол: "_cp + c.sexWord);
    EXPECT_EQ(Line(p, 6), "Дата тестирования: "_cp + std::string(r.testDate));
    EXPECT_EQ(Line(p, 7), "");
    size_t fields = std::strlen(r.subjectName) + std::strlen(r.profession) +
                    std::strlen(r.birthYear) + std::strlen(r.testDate);
    EXPECT_EQ(p.size(), 1268 + fields + Line(p, 28).size() + Line(p, 29).size());
    EXPECT_EQ(dir.Read(kProtocolFile), p);
  }
  std::string longest = Composed(cases[4].record, OddYes());
  EXPECT_EQ(Line(longest, 3).size(), 72u);
  EXPECT_EQ(Line(longest, 4).size(), 75u);
}
