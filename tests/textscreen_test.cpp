#include "scoring/textscreen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp866.h"
#include "console/screen.h"
#include "data/instruction.h"
#include "data/subject.h"
#include "scoring/protocol.h"
#include "scoring/protofile.h"
#include "tests/harness.h"
#include "tests/sample_subject.h"

namespace {

using namespace key;

constexpr const char* kHelp = "Для продолжения работы нажмите ESC"_cp;
constexpr const char* kNotSaved = "ПРОТОКОЛ НЕ ЗАПИСАН в protokol.txt: ошибка записи. F2 - повтор, ESC - выход"_cp;
// Leaving the not-saved screen: Esc, then Yes in the confirmation.
const std::vector<KeyCode> kLeaveUnsaved = {kEsc, kLeft, kEnter};

// A recovery copy as the screen names it.
RecoveryCopy Copy(bool written, const char* path) {
  RecoveryCopy copy{written, 0, "", false};
  strcpy(copy.path, path);
  return copy;
}

std::vector<std::string> SplitCrLf(const std::string& bytes) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
    out.push_back(bytes.substr(at, end - at));
  return out;
}

// The sample protocol with another name and profession.
// By value: clang 14 crashes compiling a call that binds CP866 literals to
// const references here.
std::string Protocol(std::string name, std::string profession) {
  std::vector<std::string> lines = SplitCrLf(SampleProtocol());
  lines[2] = "Испытуемый: "_cp + name;
  lines[3] = "Профессия (род занятий): "_cp + profession;
  std::string out;
  for (auto& l : lines) out += l + "\r\n";
  return out;
}

void Append(const std::string& bytes) {
  FILE* f = fopen("protokol.txt", "ab");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

std::string Repeat(const char* cp, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += cp;
  return s;
}

// The screen the main loop leaves: frame colours, a work window from row 2.
void Enter(int16_t right) {
  ConSetBackground(1);
  ConSetForeground(14);
  ConClear(0);
  ConSetWindow(2, 3, 24, right);
}

// After every kind: window rows 2-24, columns 3-79, blank.
void ExpectLeftBlank(const std::string& where) {
  const Screen& s = ConScreen();
  EXPECT_EQ(s.top, 2) << where;
  EXPECT_EQ(s.left, 3) << where;
  EXPECT_EQ(s.bottom, 24) << where;
  EXPECT_EQ(s.right, 79) << where;
  for (int r = 2; r <= 24; r++)
    for (int c = 3; c <= 79; c++) {
      const Cell& cell = s.cells[r - 1][c - 1];
      ASSERT_TRUE(cell.code == ' ' && cell.fg == 14 && cell.bg == 1)
          << where << ": row " << r << " column " << c;
    }
}

class TextScreen : public testing::Test {
 protected:
  void SetUp() override {
    protocolStart = 0;
  }
  void TearDown() override { SetUp(); }
  TempDir dir;
};

TEST_F(TextScreen, Instruction) {
  const int kLengths[] = {0, 49, 0, 74, 74, 73, 0, 74, 74, 74, 74, 13, 0, 69};
  ScriptPresenter p({kUp, kDown, kPgUp, kPgDn, kEnter, kHome, kEnd, kLeft, kRight, kF1, 'a', kEsc});
  ASSERT_TRUE(RunScript(p, [] {
    Enter(78);
    ShowTextScreen(kTextInstruction);
  }));
  EXPECT_EQ(Text(p.waits[0].screen, 3, 28, 25), "ИНСТРУКЦИЯ ТЕСТИРУЮЩЕМУСЯ"_cp);
  for (int i = 0; i < 14; i++) {
    std::string line = instructionLines[i];
    ASSERT_EQ(line.size(), kLengths[i] + 1u) << "line " << i + 1;
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1);
  }
  for (size_t w = 0; w < p.waits.size(); w++) {
    const Screen& s = p.waits[w].screen;
    for (int i = 0; i < 14; i++) {
      std::string want(77, ' ');
      want.replace(1, kLengths[i], instructionLines[i], kLengths[i]);
      EXPECT_EQ(Text(s, i + 2, 3, 77), want) << "wait " << w << ": " << RowUtf8(s, i + 2);
    }
    for (int r = 16; r <= 23; r++) EXPECT_EQ(Text(s, r, 3, 77), std::string(77, ' ')) << r;
    EXPECT_EQ(Text(s, 24, 3, 36), " " + std::string(kHelp) + " ") << "wait " << w;
    EXPECT_EQ(p.waits[w].beeps, w < 4 ? static_cast<int>(w) : 4) << "wait " << w;
  }
  EXPECT_EQ(p.beeps, 4);
  ExpectLeftBlank("after the instructions");
  // Leaving the instructions creates the file and notes where the
  // protocol will begin.
  EXPECT_TRUE(dir.Exists("protokol.txt"));
  EXPECT_EQ(dir.Read("protokol.txt"), "");
  EXPECT_EQ(protocolStart, 0);
}

TEST_F(TextScreen, ClearTouchesNoFile) {
  for (int16_t kind : {kTextClear, int16_t{3}, int16_t{-1}}) {
    ScriptPresenter p({});
    ASSERT_TRUE(RunScript(p, [&] {
      Enter(78);
      ConWrite("text on the title screen");
      protocolStart = 77;
      ShowTextScreen(kind);
    }));
    EXPECT_TRUE(p.waits.empty());
    EXPECT_FALSE(dir.Exists("protokol.txt"));
    EXPECT_EQ(protocolStart, 77);
    ExpectLeftBlank("kind " + std::to_string(kind));
  }
}

// What the protocol screen shows, line by line: the viewer line for each
// index listed (its bytes up to the NUL).
struct ReadBack {
  const char* what;
  std::string name, profession;
  std::vector<std::pair<int, std::string>> lines;
};

const std::string kName47 = Repeat("Я"_cp, 35) + " " + Repeat("я"_cp, 11);   // 47 characters
const std::string kName60 = Repeat("Щ"_cp, 30) + "-" + Repeat("щ"_cp, 29);  // 60
const std::string kProfession50 = Repeat("П"_cp, 50);

std::vector<ReadBack> ReadBackCases() {
  std::string nameLine47 = "Испытуемый: "_cp + kName47;
  std::string nameLine60 = "Испытуемый: "_cp + kName60;
  std::string professionLine = "Профессия (род занятий): "_cp + kProfession50;
  return {
      {"the sample",
       "Пробная Запись"_cp,
       "инженер-технолог"_cp,
       {{0, "Заключение по методике диагностики показателей\n"_cp},
        {1, "и форм агрессии А.Басса и Д.Арки (адаптация А.К.Осницкого)\n"_cp},
        {2, "Испытуемый: Пробная Запись\n"_cp},
        {6, "\n"},
        {27, "IA (50+22+69)/3 = 47\n"},
        {28, "IV (75+30)/2 = 53\n"}}},
      {"a 47-character name",
       kName47,
       "инженер-технолог"_cp,
       {{2, nameLine47},
        {3, "\n"},
        {4, "Профессия (род занятий): инженер-технолог\n"_cp},
        {28, "IA (50+22+69)/3 = 47\n"}}},
      {"the longest header lines",
       kName60,
       kProfession50,
       {{2, nameLine60.substr(0, 59)},
        {3, nameLine60.substr(59) + "\n"},
        {4, professionLine.substr(0, 59)},
        {5, professionLine.substr(59) + "\n"},
        {6, "Год рождения: 1961             Пол: Мужской\n"_cp},
        {26, "\n"},
        {27, " 50     22     45     20     75     30     69     33    \n"},
        {28, "\n"}}},
  };
}

// Every buffer keeps its prepared tail: what the read stored, then the
// rest of 69 blanks, a line feed and a NUL.
void ExpectBuffer(int i, const std::string& stored, const std::string& where) {
  std::string want = std::string(69, ' ') + "\n" + '\0';
  want.replace(0, stored.size(), stored);
  if (!stored.empty()) want[stored.size()] = '\0';  // "" : nothing stored
  EXPECT_EQ(std::string(protocolLineBuffers[i], 71), want) << where << ", line " << i;
  EXPECT_EQ(protocolLines[i], protocolLineBuffers[i]);
}

// The page the viewer shows for the buffers from index first (of lines:
// the protocol's, or the not-saved screen's).
void ExpectPage(const Screen& s, int first, const std::string& where, const char* const* lines = protocolLines) {
  for (int r = 1; r <= 21; r++) {
    std::string line = lines[first + r - 1];
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::string want(77, ' ');
    want.replace(1, line.size(), line);
    EXPECT_EQ(Text(s, r + 1, 3, 77), want) << where << ", screen row " << r + 1;
  }
  EXPECT_EQ(Text(s, 23, 3, 77), std::string(77, ' ')) << where;
}

void ExpectHelp(const Screen& s, const char* text, int fg, int bg, const std::string& where) {
  int n = static_cast<int>(strlen(text));
  EXPECT_EQ(Text(s, 24, 4, n), text) << where << ": " << RowUtf8(s, 24);
  for (int c = 3; c <= 79; c++) {
    bool inText = c >= 4 && c < 4 + n;
    EXPECT_EQ(s.cells[23][c - 1].fg, inText ? fg : 14) << where << ", column " << c;
    EXPECT_EQ(s.cells[23][c - 1].bg, inText ? bg : 1) << where << ", column " << c;
    if (!inText) {
      EXPECT_EQ(s.cells[23][c - 1].code, ' ') << where << ", column " << c;
    }
  }
}

// The same protocol read back from the file (at protocolStart, behind an
// earlier protocol) and, when it was not saved, from memory.
TEST_F(TextScreen, ProtocolReadBack) {
  std::string earlier = Protocol("Прежний Испытуемый"_cp, "врач"_cp);
  for (const ReadBack& c : ReadBackCases()) {
    for (bool saved : {true, false}) {
      std::string where = std::string(c.what) + (saved ? ", from the file" : ", from memory");
      std::string protocol = Protocol(c.name, c.profession);
      remove("protokol.txt");
      Append(earlier);
      ScriptPresenter p(std::vector<KeyCode>{kEsc, kDown, kPgDn, kPgDn, kPgUp} +
                        (saved ? std::vector<KeyCode>{kEsc} : kLeaveUnsaved));
      ASSERT_TRUE(RunScript(p, [&] {
        Enter(78);
        ShowTextScreen(kTextInstruction);
        Enter(79);
        if (saved) {
          Append(protocol);
          ShowTextScreen(kTextProtocol);
        } else {
          ProtocolText unsaved;
          memcpy(unsaved.bytes, protocol.data(), protocol.size());
          unsaved.length = static_cast<int32_t>(protocol.size());
          int16_t first = 0;
          EXPECT_EQ(ShowUnsavedProtocol(unsaved, SaveCause::kOther, Copy(true, "/x"), &first), kEsc);
        }
      }));
      EXPECT_EQ(protocolStart, static_cast<int32_t>(earlier.size())) << where;
      EXPECT_EQ(dir.Read("protokol.txt"), saved ? earlier + protocol : earlier) << where;
      for (auto& [i, text] : c.lines) ExpectBuffer(i, text, where);
      for (int i = 0; i < kProtocolLines; i++)
        EXPECT_EQ(std::string(protocolLines[i]).find('\f'), std::string::npos) << where << i;
      // Not saved, four notice lines stand above the protocol's 29.
      const int firsts[] = {0, 1, 8, 8, 0}, unsavedFirsts[] = {0, 1, 12, 12, 0};
      for (int w = 1; w <= 5; w++) {
        if (saved)
          ExpectPage(p.waits[w].screen, firsts[w - 1], where + ", wait " + std::to_string(w));
        else
          ExpectPage(p.waits[w].screen, unsavedFirsts[w - 1], where + ", wait " + std::to_string(w), unsavedLines);
        if (saved)
          ExpectHelp(p.waits[w].screen, kHelp, 14, 1, where);
        else
          ExpectHelp(p.waits[w].screen, kNotSaved, 15, 4, where);
      }
      EXPECT_EQ(p.beeps, 1) << where;
      EXPECT_EQ(ConScreen().fg, 14) << where;
      EXPECT_EQ(ConScreen().bg, 1) << where;
      ExpectLeftBlank(where);
    }
  }
}

// No file, or nothing at protocolStart: 29 empty rows under the help line.
TEST_F(TextScreen, ProtocolMissing) {
  struct Missing {
    const char* what;
    std::string file;  // "" for no file
    int32_t start;
  };
  const Missing cases[] = {
      {"no file", "", 0},
      {"start at the end", SampleProtocol(), 1349},
      {"start beyond the end", SampleProtocol(), 5000},
      {"start not representable", SampleProtocol(), -1},
  };
  for (const Missing& m : cases) {
    remove("protokol.txt");
    if (!m.file.empty()) Append(m.file);
    ScriptPresenter p({kPgDn, kEsc});
    ASSERT_TRUE(RunScript(p, [&] {
      Enter(79);
      protocolStart = m.start;
      ShowTextScreen(kTextProtocol);
    }));
    for (int i = 0; i < kProtocolLines; i++) ExpectBuffer(i, "", m.what);
    ExpectPage(p.waits[0].screen, 0, m.what);
    ExpectPage(p.waits[1].screen, 8, m.what);
    ExpectHelp(p.waits[1].screen, kHelp, 14, 1, m.what);
    EXPECT_EQ(p.beeps, 0);
    EXPECT_EQ(dir.Exists("protokol.txt"), !m.file.empty()) << m.what;
    ExpectLeftBlank(m.what);
  }
}

// A protocol not saved and not composed either shows empty rows and the
// warning, not whatever the file holds.
TEST_F(TextScreen, UnsavedEmptyProtocol) {
  Append(SampleProtocol());
  ScriptPresenter p(kLeaveUnsaved);
  ASSERT_TRUE(RunScript(p, [] {
    Enter(79);
    ProtocolText empty{};
    int16_t first = 0;
    ShowUnsavedProtocol(empty, SaveCause::kOther, Copy(false, ""), &first);
  }));
  for (int i = 0; i < kProtocolLines; i++) ExpectBuffer(i, "", "empty");
  ExpectHelp(p.waits[0].screen, kNotSaved, 15, 4, "empty");
}

// The read-back seeks to the new protocol: a large file in front of it
// costs nothing.
TEST_F(TextScreen, LargeFileInFront) {
  const off_t kFront = 500 << 20;
  FILE* f = fopen("protokol.txt", "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(ftruncate(fileno(f), kFront), 0);  // sparse: no disk used
  fclose(f);
  std::string protocol = Protocol("Новый Испытуемый"_cp, "врач"_cp);
  for (int run = 0; run < 2; run++) {
    ScriptPresenter p({kEsc, kEsc});
    long long before = BytesRead();
    ASSERT_TRUE(RunScript(p, [&] {
      Enter(78);
      ShowTextScreen(kTextInstruction);
      if (run == 0) Append(protocol);
      protocolStart = kFront;  // where the protocol landed
      Enter(79);
      ShowTextScreen(kTextProtocol);
    }));
    EXPECT_LT(BytesRead() - before, 64 * 1024) << "the file in front was read";
    ExpectBuffer(2, "Испытуемый: Новый Испытуемый\n"_cp, "large file");
  }
}

// A folder named protokol.txt: no length to note, and the protocol screen
// shows empty rows instead of failing.
TEST_F(TextScreen, FolderInPlaceOfFile) {
  ASSERT_EQ(mkdir("protokol.txt", 0755), 0);
  ScriptPresenter p({kEsc, kEsc});
  ASSERT_TRUE(RunScript(p, [] {
    Enter(78);
    ShowTextScreen(kTextInstruction);
    EXPECT_EQ(protocolStart, -1);
    Enter(79);
    ShowTextScreen(kTextProtocol);
  }));
  for (int i = 0; i < kProtocolLines; i++) ExpectBuffer(i, "", "folder");
  ExpectHelp(p.waits[1].screen, kHelp, 14, 1, "folder");
  ExpectLeftBlank("folder");
}

// A FIFO named protokol.txt must not stall the instruction screen (opening
// it for writing would wait for a reader).
TEST_F(TextScreen, FifoInPlaceOfFile) {
  ASSERT_EQ(mkfifo("protokol.txt", 0644), 0);
  ScriptPresenter p({kEsc});
  ASSERT_TRUE(RunScript(p, [] {
    Enter(78);
    ShowTextScreen(kTextInstruction);
  }));
  EXPECT_EQ(protocolStart, -1);
}

// Through the protocol writer: the screen shows the protocol just written,
// from the file behind an earlier one, or from memory with the warning when
// the file cannot take it (a device in its place stands for a full disk).
TEST_F(TextScreen, AfterTheWriter) {
  SubjectRecord record{};
  strcpy(record.subjectName, "Вторая Запись"_cp);
  strcpy(record.profession, "врач"_cp);
  strcpy(record.birthYear, "1970");
  strcpy(record.sex, "ж"_cp);
  strcpy(record.testDate, "16.04.1999");
  AnswerSheet sheet = OddYes();
  for (bool saved : {true, false}) {
    const char* where = saved ? "saved" : "not saved";
    remove("protokol.txt");
    if (saved)
      Append(SampleProtocol());
    else
      ASSERT_EQ(symlink("/dev/full", "protokol.txt"), 0);
    ScriptPresenter p(std::vector<KeyCode>{kEsc, kPgDn} + (saved ? std::vector<KeyCode>{kEsc} : kLeaveUnsaved));
    ASSERT_TRUE(RunScript(p, [&] {
      Enter(78);
      ShowTextScreen(kTextInstruction);
      Enter(79);
      WriteProtocol(record, sheet);
    }));
    const Screen& s = p.waits[1].screen;
    int below = 0;  // the notice of the recovery copy above it
    while (!saved && unsavedLines[below] != protocolLines[0]) below++;
    EXPECT_EQ(Text(s, 2 + below, 4, 46), "Заключение по методике диагностики показателей"_cp) << where;
    EXPECT_EQ(Text(s, 4 + below, 3, 27), " Испытуемый: Вторая Запись "_cp) << where;
    EXPECT_EQ(Text(p.waits[2].screen, 22, 3, 19), " IV (75+30)/2 = 53 ") << where;
    if (saved)
      ExpectHelp(s, kHelp, 14, 1, where);
    else
      ExpectHelp(s, kNotSaved, 15, 4, where);
    ExpectLeftBlank(where);
  }
}

}  // namespace

// A presenter that runs a step when it hands out the n-th F2, before the
// program acts on it.
class OnRetry : public ScriptPresenter {
 public:
  OnRetry(std::vector<KeyCode> keys, std::function<void(int)> step)
      : ScriptPresenter(std::move(keys)), onF2(std::move(step)) {}
  KeyCode ReadKey() override {
    KeyCode k = ScriptPresenter::ReadKey();
    if (k == kF2) onF2(++retries);
    return k;
  }
  std::function<void(int)> onF2;
  int retries = 0;
};

// A protocol that cannot be appended: the warning line says why and names
// F2; above the protocol the screen names its recovery copy, which holds
// it. Esc asks first (No keeps the screen); F2 tries again as often as
// wanted, on the page shown; once saved, the copy is taken back out,
// also from before another one added behind it meanwhile.
TEST_F(TextScreen, UnsavedProtocolIsKeptAndTriedAgain) {
  SubjectRecord record = Subject("Пробная Запись"_cp);
  ProtocolText composed;
  ComposeProtocol(composed, record, OddYes());
  const std::string protocol(composed.bytes, composed.length);
  const std::string later = "a later copy\r\n";
  for (bool followed : {false, true}) {
    SCOPED_TRACE(followed ? "another copy behind it" : "alone");
    std::filesystem::remove(RecoveryFile());
    remove("protokol.txt");
    ASSERT_EQ(mkdir("protokol.txt", 0755), 0);  // the append fails until it is gone
    std::string copyAtRetry;
    OnRetry p({kEsc, kEsc, kEnter, kPgDn, kF2, kF2, kEsc}, [&](int retry) {
      if (retry < 2) return;
      copyAtRetry = Recovered();
      rmdir("protokol.txt");
      if (followed) {
        std::ofstream(RecoveryFile(), std::ios::binary | std::ios::app) << later;
      }
    });
    ASSERT_TRUE(RunScript(p, [&] {
      Enter(78);
      ShowTextScreen(kTextInstruction);
      Enter(79);
      WriteProtocol(record, OddYes());
    }));
    ASSERT_EQ(p.waits.size(), 7u);
    const Screen& first = p.waits[1].screen;
    ExpectHelp(first, kNotSaved, 15, 4, "not saved");
    EXPECT_EQ(Text(first, 2, 4, 32), "Копия протокола записана в файл"_cp + std::string(" "));
    std::string shown;  // the file's name, across its rows
    for (int r = 3; Text(first, r, 4, 3) != "Её "_cp; r++) {
      std::string row = Text(first, r, 4, 69);
      shown += row.substr(0, row.find_last_not_of(' ') + 1);
    }
    EXPECT_EQ(shown, RecoveryFile());
    EXPECT_EQ(copyAtRetry, protocol) << "the copy holds the protocol";
    // Esc asks, No is chosen first, and the screen is as it was.
    EXPECT_EQ(Text(p.waits[2].screen, 16, 35, 18), "ВЫЙТИ БЕЗ ЗАПИСИ ?"_cp);
    EXPECT_EQ(Text(p.waits[2].screen, 18, 43, 7), "< НЕТ >"_cp);
    EXPECT_EQ(p.waits[2].screen.cells[17][42].fg, 4) << "НЕТ highlighted";
    EXPECT_NE(p.waits[2].screen.cells[17][31].fg, 4) << "ДА not";
    EXPECT_TRUE(memcmp(p.waits[3].screen.cells, first.cells, sizeof first.cells) == 0) << RowUtf8(p.waits[3].screen, 16);
    // The first retry fails again: the same warning, on the page shown.
    ExpectHelp(p.waits[5].screen, kNotSaved, 15, 4, "again");
    EXPECT_EQ(Text(p.waits[5].screen, 2, 1, 80), Text(p.waits[4].screen, 2, 1, 80)) << RowUtf8(p.waits[5].screen, 2);
    // The second saves it.
    ExpectHelp(p.waits[6].screen, kHelp, 14, 1, "saved");
    EXPECT_EQ(Text(p.waits[6].screen, 4, 4, 26), "Испытуемый: Пробная Запись"_cp);
    EXPECT_EQ(dir.Read("protokol.txt"), protocol);
    EXPECT_EQ(protocolStart, 0);
    EXPECT_EQ(Recovered(), followed ? later : "");
    ExpectLeftBlank("after the protocol");
  }
}

// How the notice names the copy: whether it was written, the name across
// rows of 69, what the screen cannot show as '?'.
TEST_F(TextScreen, NoticeNamesTheRecoveryCopy) {
  const std::string longName = "/" + std::string(140, 'd') + "/unsaved-protokol.txt";
  struct {
    const char* what;
    bool written;
    std::string path;
    std::vector<std::string> rows;  // the notice's rows, CP866, trailing blanks cut
    bool tooLong = false;
  } cases[] = {
      {"written", true, "/s/unsaved-protokol.txt",
       {"Копия протокола записана в файл"_cp, "/s/unsaved-protokol.txt",
        "Её можно дописать в конец protokol.txt позже (см. README)."_cp, ""}},
      {"not written", false, "/s/unsaved-protokol.txt",
       {"Копию протокола не удалось записать и в файл"_cp, "/s/unsaved-protokol.txt", ""}},
      {"no folder known", false, "", {"Копию протокола записать некуда: не найдена папка пользователя."_cp, ""}},
      {"a folder whose name is too long", false, "",
       {"Копию протокола записать некуда: слишком длинное имя папки."_cp, ""}, true},
      {"a long name", true, longName,
       {"Копия протокола записана в файл"_cp, longName.substr(0, 69), longName.substr(69, 69), longName.substr(138),
        "Её можно дописать в конец protokol.txt позже (см. README)."_cp, ""}},
      {"a name broken behind a folder", true,
       "C:\\users\\tester\\AppData\\Local\\aggression-inventory\\unsaved-protokol.txt",
       {"Копия протокола записана в файл"_cp, "C:\\users\\tester\\AppData\\Local\\aggression-inventory\\",
        "unsaved-protokol.txt", "Её можно дописать в конец protokol.txt позже (см. README)."_cp, ""}},
      {"letters and bytes the screen lacks", true, "/home/Пётр/\x1b[2J\xff\xd0/ü€😀/x",
       {"Копия протокола записана в файл"_cp, "/home/Пётр/"_cp + std::string("?[2J\?\?/\?\?\?/x"),
        "Её можно дописать в конец protokol.txt позже (см. README)."_cp, ""}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptPresenter p(kLeaveUnsaved);
    RecoveryCopy copy{c.written, 0, "", c.tooLong};
    snprintf(copy.path, sizeof copy.path, "%s", c.path.c_str());
    ASSERT_TRUE(RunScript(p, [&] {
      Enter(79);
      ProtocolText text;
      ComposeProtocol(text, Subject("Пробная Запись"_cp), OddYes());
      int16_t first = 0;
      ShowUnsavedProtocol(text, SaveCause::kBusy, copy, &first);
    }));
    for (size_t i = 0; i < c.rows.size(); i++) {
      std::string row = Text(p.waits[0].screen, static_cast<int>(i) + 2, 4, 69);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      EXPECT_EQ(Utf8(row), Utf8(c.rows[i])) << "row " << i + 2;
    }
    EXPECT_EQ(Text(p.waits[0].screen, static_cast<int>(c.rows.size()) + 2, 4, 20), "Заключение по методи"_cp);
  }
}
