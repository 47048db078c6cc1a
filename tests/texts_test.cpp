// The catalogue reader the Windows build and the report speak Russian with,
// against GNU gettext reading the same .mo.
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "gtest/gtest.h"
#include "intl/catalog.h"
#include "intl/texts.h"
#include "tests/harness.h"
#include "tests/tmux_pane.h"

namespace {

const char kRussianPlural[] =
    "(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)";

TEST(PluralForms, Expressions) {
  struct Case {
    const char* expression;
    unsigned long n, want;
  } cases[] = {
      {"n != 1", 0, 1},
      {"n != 1", 1, 0},
      {"n>1", 1, 0},
      {"0", 7, 0},
      {kRussianPlural, 1, 0},
      {kRussianPlural, 2, 1},
      {kRussianPlural, 4, 1},
      {kRussianPlural, 5, 2},
      {kRussianPlural, 11, 2},
      {kRussianPlural, 12, 2},
      {kRussianPlural, 21, 0},
      {kRussianPlural, 22, 1},
      {kRussianPlural, 111, 2},
      {kRussianPlural, 1001, 0},
      // Precedence: * before +, + before <, < before ==, && before ||,
      // and ?: to the right.
      {"1 + 2 * 3 == 7", 0, 1},
      {"n < 2 == 1", 1, 1},
      {"1 || 0 && 0", 0, 1},
      {"n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : 3", 2, 2},
      {"n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : 3", 9, 3},
      {"!(n <= 3) + (n >= 3)", 3, 1},
      {"n % 0", 5, 0},  // no crash on a division by zero
  };
  for (const Case& c : cases) {
    unsigned long v = 99;
    EXPECT_TRUE(EvaluatePlural(c.expression, c.n, &v)) << c.expression;
    EXPECT_EQ(v, c.want) << c.expression << " for n=" << c.n;
  }
  for (const char* bad : {"", "n +", "(n", "n ? 1", "x", "n == 1 )", "n = 1"}) {
    unsigned long v;
    EXPECT_FALSE(EvaluatePlural(bad, 1, &v)) << bad;
  }
}

const char kTestPo[] = R"(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && "
"n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\n"

msgid "%d protocol"
msgid_plural "%d protocols"
msgstr[0] "%d протокол"
msgstr[1] "%d протокола"
msgstr[2] "%d протоколов"

msgid "cannot open: %s"
msgstr "не открывается: %s"

msgid "untranslated"
msgstr ""

msgid "zzz last"
msgstr "последний"

msgid "A first"
msgstr "первый"
)";

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// GNU gettext and the reader give the same text for every message and
// number, from a catalogue in either byte order.
TEST(MoCatalog, ReadsAsGnuGettext) {
  const std::string& locales = RussianLocales();
  if (locales.empty()) GTEST_SKIP() << "localedef cannot make ru_RU.UTF-8";
  TempDir dir;
  WriteFile("test.po", kTestPo);
  Shell("mkdir -p ru/LC_MESSAGES && msgfmt -o ru/LC_MESSAGES/ai-test.mo test.po && "
        "msgfmt --endianness=big -o big.mo test.po");
  std::string little = Slurp("ru/LC_MESSAGES/ai-test.mo"), big = Slurp("big.mo");
  ASSERT_FALSE(little.empty());
  ASSERT_NE(little, big);

  setenv("LOCPATH", locales.c_str(), 1);
  ASSERT_TRUE(std::setlocale(LC_ALL, "ru_RU.UTF-8"));
  bindtextdomain("ai-test", dir.path.c_str());
  bind_textdomain_codeset("ai-test", "UTF-8");
  ASSERT_STREQ(dgettext("ai-test", "zzz last"), "последний") << "GNU gettext does not read the catalogue";
  for (const std::string* bytes : {&little, &big}) {
    MoCatalog c;
    ASSERT_TRUE(c.Load(*bytes));
    for (const char* id : {"cannot open: %s", "zzz last", "A first", "untranslated", "not there", "%d protocols"}) {
      const char* mine = c.Find(id);
      EXPECT_STREQ(mine ? mine : id, dgettext("ai-test", id)) << id;
    }
    for (unsigned long n = 0; n < 1500; n++) {
      const char* mine = c.FindPlural("%d protocol", n);
      ASSERT_TRUE(mine);
      ASSERT_STREQ(mine, dngettext("ai-test", "%d protocol", "%d protocols", n)) << n;
    }
  }
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
}

// A damaged catalogue is refused whole and finds nothing.
TEST(MoCatalog, RefusesDamagedBytes) {
  TempDir dir;
  WriteFile("test.po", kTestPo);
  Shell("msgfmt -o test.mo test.po");
  const std::string good = Slurp("test.mo");
  ASSERT_GT(good.size(), 28u);
  auto word = [](std::string& s, size_t at, uint32_t v) { s.replace(at, 4, reinterpret_cast<const char*>(&v), 4); };
  auto firstOriginal = [&] {
    uint32_t table;
    memcpy(&table, good.data() + 12, 4);
    return size_t{table};
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header cut short", good.substr(0, 20)},
      {"no magic", "XXXX" + good.substr(4)},
      {"cut short", good.substr(0, good.size() - 10)},
      {"count past the end", [&] { std::string s = good; word(s, 8, 0x10000000); return s; }()},
      {"table past the end", [&] { std::string s = good; word(s, 16, uint32_t(good.size())); return s; }()},
      {"string past the end",
       [&] { std::string s = good; word(s, firstOriginal() + 4, uint32_t(good.size())); return s; }()},
      {"string without its NUL",
       [&] { std::string s = good; word(s, firstOriginal(), 0); word(s, firstOriginal() + 4, 0); return s; }()},
  };
  for (const Case& c : cases) {
    MoCatalog m;
    EXPECT_FALSE(m.Load(c.bytes)) << c.what;
    EXPECT_EQ(m.Find("zzz last"), nullptr) << c.what;
  }
  MoCatalog m;
  ASSERT_TRUE(m.Load(good));
  EXPECT_STREQ(m.Find("zzz last"), "последний");
}

}  // namespace
