#include "console/viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp866.h"
#include "console/screen.h"
#include "tests/harness.h"

namespace {

using namespace key;

constexpr const char* kHelp = "Для продолжения работы нажмите ESC"_cp;

// A list of numbered lines, each ending with a line feed.
struct Lines {
  explicit Lines(int n) {
    for (int i = 0; i < n; i++) text.push_back("строка "_cp + std::to_string(i) + "\n");
    for (auto& s : text) ptr.push_back(s.c_str());
  }
  std::vector<std::string> text;
  std::vector<const char*> ptr;
  const char* const* data() const { return ptr.empty() ? nullptr : ptr.data(); }
};

// The screen the program leaves for the viewer: help line on row 24, then
// the viewer window made current.
void Prepare() {
  ConSetWindow(2, 3, 24, 79);
  ConSetPos(23, 2);
  ConWrite(kHelp);
  ConSetWindow(2, 3, 23, 79);
}

// The page for a given first line: list lines on screen rows 2-22 from
// column 4, everything else in the window blank, the help line intact.
void ExpectPage(const Screen& s, const Lines& lines, int first, const std::string& where) {
  int count = static_cast<int>(lines.text.size());
  for (int r = 1; r <= 22; r++) {
    std::string want(77, ' ');
    int index = first + r - 1;
    if (r <= 21 && index < count) {
      std::string line = lines.text[index].substr(0, lines.text[index].size() - 1);
      want.replace(1, line.size(), line);
    }
    EXPECT_EQ(Text(s, r + 1, 3, 77), want) << where << ", screen row " << r + 1 << ": "
                                           << RowUtf8(s, r + 1);
  }
  EXPECT_EQ(Text(s, 24, 4, 34), kHelp) << where;
  EXPECT_EQ(Text(s, 24, 38, 42), std::string(42, ' ')) << where;
  EXPECT_EQ(s.top, 2) << where;
  EXPECT_EQ(s.bottom, 23) << where;
  EXPECT_EQ(s.left, 3) << where;
  EXPECT_EQ(s.right, 79) << where;
}

struct Step {
  KeyCode key;
  int first;  // after the key
  bool beep;
};

struct Case {
  int count;
  std::vector<Step> steps;  // Esc follows
};

const KeyCode kUnknown[] = {kEnter, 'a', '1', 0xE0, kHome, kEnd, kLeft, kRight, kF1, kDel, kBackspace};

std::vector<Step> AllBeep() {
  return {{kUp, 0, true}, {kDown, 0, true}, {kPgUp, 0, true}, {kPgDn, 0, true}};
}

const Case kCases[] = {
    {0, AllBeep()},
    {14, AllBeep()},
    {20, AllBeep()},
    {21, AllBeep()},
    {22,
     {{kDown, 1, false}, {kDown, 1, true}, {kUp, 0, false}, {kUp, 0, true},
      {kPgDn, 1, false}, {kPgDn, 1, true}, {kPgUp, 0, false}, {kPgUp, 0, true},
      {kPgDn, 1, false}, {kUp, 0, false}, {kDown, 1, false}, {kPgUp, 0, false}}},
    {29,
     {{kPgDn, 8, false}, {kPgDn, 8, true}, {kPgUp, 0, false}, {kPgUp, 0, true},
      {kDown, 1, false}, {kDown, 2, false}, {kDown, 3, false}, {kDown, 4, false},
      {kDown, 5, false}, {kDown, 6, false}, {kDown, 7, false}, {kDown, 8, false},
      {kDown, 8, true}, {kUp, 7, false}, {kPgDn, 8, false}, {kUp, 7, false},
      {kUp, 6, false}, {kPgUp, 0, false}, {kDown, 1, false}, {kPgDn, 8, false},
      {kPgUp, 0, false}}},
    // PgDn from count - 43 still moves a whole page, here to the last one.
    {43,
     {{kPgDn, 21, false}, {kPgDn, 22, false}, {kPgDn, 22, true}, {kPgUp, 1, false},
      {kPgUp, 0, false}}},
    {50,
     {{kPgDn, 21, false}, {kPgDn, 29, false}, {kPgDn, 29, true}, {kDown, 29, true},
      {kPgUp, 8, false}, {kPgUp, 0, false}, {kPgUp, 0, true}, {kUp, 0, true},
      {kPgDn, 21, false}, {kUp, 20, false}, {kPgDn, 29, false}, {kUp, 28, false},
      {kPgUp, 7, false}, {kDown, 8, false}, {kDown, 9, false}, {kPgDn, 29, false},
      {kUp, 28, false}, {kUp, 27, false}, {kUp, 26, false}, {kUp, 25, false},
      {kUp, 24, false}, {kUp, 23, false}, {kUp, 22, false}, {kPgUp, 1, false},
      {kPgUp, 0, false}}},
};

TEST(ViewLines, MovesAndBeepsByLineCount) {
  for (const Case& c : kCases) {
    Lines lines(c.count);
    std::vector<KeyCode> keys;
    for (const Step& s : c.steps) {
      keys.push_back(s.key);
      keys.insert(keys.end(), std::begin(kUnknown), std::end(kUnknown));
    }
    keys.push_back(kEsc);
    ScriptPresenter p(keys);
    ASSERT_TRUE(RunScript(p, [&] {
      Prepare();
      ViewLines(static_cast<int16_t>(c.count), lines.data());
    }));
    ASSERT_EQ(p.waits.size(), keys.size());
    std::string name = std::to_string(c.count) + " lines";
    ExpectPage(p.waits[0].screen, lines, 0, name + ", first page");
    size_t w = 0;
    for (size_t i = 0; i < c.steps.size(); i++) {
      const Step& s = c.steps[i];
      std::string where = name + ", step " + std::to_string(i + 1);
      ExpectPage(p.waits[w + 1].screen, lines, s.first, where);
      EXPECT_EQ(p.waits[w + 1].beeps - p.waits[w].beeps, s.beep ? 1 : 0) << where;
      // Keys the viewer does not know change nothing and stay silent.
      for (size_t k = 1; k <= std::size(kUnknown); k++) {
        ExpectPage(p.waits[w + 1 + k].screen, lines, s.first, where + ", unknown key");
        EXPECT_EQ(p.waits[w + 1 + k].beeps, p.waits[w + 1].beeps) << where;
      }
      w += 1 + std::size(kUnknown);
    }
    // On return the viewer window is current and shows the last page.
    ExpectPage(ConScreen(), lines, c.steps.empty() ? 0 : c.steps.back().first, name + ", after Esc");
  }
}

// Puts a mark on screen row 23 (the spare viewer row) while the key with
// index markAt is awaited, leaving window and position as they were.
struct MarkingPresenter : ScriptPresenter {
  MarkingPresenter(std::vector<KeyCode> k, size_t at) : ScriptPresenter(std::move(k)), markAt(at) {}
  KeyCode ReadKey() override {
    if (next == markAt) {
      Screen s = ConScreen();
      ConSetWindow(1, 1, 25, 80);
      ConSetPos(23, 7);
      ConWrite("X");
      ConSetWindow(s.top, s.left, s.bottom, s.right);
      ConSetPos(s.row, s.col);
    }
    return ScriptPresenter::ReadKey();
  }
  size_t markAt;
};

// After an Up the window is the full viewer window again, so a page move
// blanks row 23 too.
TEST(ViewLines, PageMoveAfterUpBlanksAllRows) {
  for (KeyCode page : {kPgUp, kPgDn}) {
    Lines lines(50);
    MarkingPresenter p({kPgDn, kUp, page, kEsc}, 1);
    ASSERT_TRUE(RunScript(p, [&] {
      Prepare();
      ViewLines(50, lines.data());
    }));
    EXPECT_EQ(Text(p.waits[2].screen, 23, 7, 1), "X");  // Up leaves row 23 alone
    ExpectPage(p.waits[3].screen, lines, page == kPgUp ? 0 : 29, "page key after Up");
  }
}

// Lines without a line feed (a piece cut at a read limit) are placed by
// position alone; the next line still starts at column 4 of the next row.
TEST(ViewLines, LineWithoutLineFeed) {
  std::string cut(59, 'x');
  const char* lines[] = {cut.c_str(), "\n", "next\n"};
  ScriptPresenter p({kEsc});
  ASSERT_TRUE(RunScript(p, [&] {
    Prepare();
    ViewLines(3, lines);
  }));
  EXPECT_EQ(Text(p.waits[0].screen, 2, 3, 61), " " + cut + " ");
  EXPECT_EQ(Text(p.waits[0].screen, 3, 3, 3), "   ");
  EXPECT_EQ(Text(p.waits[0].screen, 4, 4, 4), "next");
}

}  // namespace
