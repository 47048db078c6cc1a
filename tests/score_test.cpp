/*
 * Checks the score table of a protocol against answer sheets built from rules instead of typed out
 * item by item. Two tests turn such a rule into a sheet, have the whole table written and compare
 * its lines by index, so they rely on a fixed layout of 23 lines. A third calls the scoring of one
 * item directly, with totals already under way, to pin down the cell text and the counters apart
 * from the layout.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/subject.h"
#include "scoring/protocol.h"
#include "scoring/score.h"

namespace {

// The table part of a protocol, split at CR LF.
std::vector<std::string> TableLines(const AnswerSheet& sheet) {
  ProtocolText text{};
  WriteScoreTable(text, sheet);
  std::vector<std::string> lines;
  std::string all(text.bytes, text.length);
  size_t from = 0;
  for (size_t at; (at = all.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(all.substr(from, at - from));
  // After the loop, from stands just behind the last CR LF, so this also fails when the final line
  // lacks its line end. EXPECT, because gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  EXPECT_EQ(from, all.size()) << "text after the last line end";
  return lines;
}

// Rules get the item number from 1, while answers is indexed from 0.
AnswerSheet Sheet(const std::function<int16_t(int number)>& answer) {
  AnswerSheet sheet{};
  for (int i = 0; i < kItemCount; i++) sheet.answers[i] = answer(i + 1);
  return sheet;
}

// Ob items answered yes up to its k-th, everything else no.
std::function<int16_t(int)> ObYes(int k) {
  return [k](int number) -> int16_t {
    int seen = 0;
    for (int n : {5, 13, 21, 29, 37, 44, 51, 58}) {
      // seen counts the Ob items before this one: with k = 3, items 5, 13 and 21 are yes, and 29
      // finds seen = 3 and is no.
      if (n == number) return seen < k;
      seen++;
    }
    return 0;
  };
}

struct ScoringCase {
  const char* name;
  std::function<int16_t(int)> answer;
  const char* raw;
  const char* percent;
  const char* ia;
  const char* iv;
};

}  // namespace

TEST(Scoring, TotalsPercentagesAndIndices) {
  // The Ob cases land on exact halves, which must round up: 1 of 8 is 12.5 and prints 13, 5 of 8
  // is 62.5 and prints 63. The indices are taken from the rounded percentages: (13+20)/2 = 16.5
  // gives 17, where 12.5 would have given 16.
  const ScoringCase cases[] = {
      {"all yes", [](int) -> int16_t { return 1; },
       "  8      7      8      4      8      8      9      9    ",
       " 80     78     73     80    100     80     69    100    ", "IA (80+78+69)/3 = 76",
       "IV (100+80)/2 = 90"},
      {"all no", [](int) -> int16_t { return 0; },
       "  2      2      3      1      0      2      4      0    ",
       " 20     22     27     20      0     20     31      0    ", "IA (20+22+31)/3 = 24",
       "IV (0+20)/2 = 10"},
      {"odd yes, even no", [](int n) -> int16_t { return n % 2; },
       "  5      2      5      1      6      3      9      3    ",
       " 50     22     45     20     75     30     69     33    ", "IA (50+22+69)/3 = 47",
       "IV (75+30)/2 = 53"},
      {"Ob 1 of 8", ObYes(1), "  2      2      3      1      1      2      4      0    ",
       " 20     22     27     20     13     20     31      0    ", "IA (20+22+31)/3 = 24",
       "IV (13+20)/2 = 17"},
      {"Ob 3 of 8", ObYes(3), "  2      2      3      1      3      2      4      0    ",
       " 20     22     27     20     38     20     31      0    ", "IA (20+22+31)/3 = 24",
       "IV (38+20)/2 = 29"},
      {"Ob 5 of 8", ObYes(5), "  2      2      3      1      5      2      4      0    ",
       " 20     22     27     20     63     20     31      0    ", "IA (20+22+31)/3 = 24",
       "IV (63+20)/2 = 42"},
      {"Ob 7 of 8", ObYes(7), "  2      2      3      1      7      2      4      0    ",
       " 20     22     27     20     88     20     31      0    ", "IA (20+22+31)/3 = 24",
       "IV (88+20)/2 = 54"},
      {"every item as keyed", [](int n) -> int16_t { return !CountsOnNo(n - 1); },
       " 10      9     11      5      8     10     13      9    ",
       "100    100    100    100    100    100    100    100    ", "IA (100+100+100)/3 = 100",
       "IV (100+100)/2 = 100"},
      {"every item against its key", [](int n) -> int16_t { return CountsOnNo(n - 1); },
       "  0      0      0      0      0      0      0      0    ",
       "  0      0      0      0      0      0      0      0    ", "IA (0+0+0)/3 = 0",
       "IV (0+0)/2 = 0"},
  };
  for (const ScoringCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = TableLines(Sheet(c.answer));
    // Must stop the test here, since the fixed indices below would run past a shorter table.
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[15], c.raw);
    // The highest raw score of each scale, the same whatever the answers; the percentages are
    // taken against it.
    EXPECT_EQ(lines[16], " 10      9     11      5      8     10     13      9    ");
    EXPECT_EQ(lines[18], c.percent);
    EXPECT_EQ(lines[20], c.ia);
    EXPECT_EQ(lines[21], c.iv);
    EXPECT_EQ(lines[22], "\f");
  }
}

TEST(Scoring, ItemCells) {
  // item is the index from 0 but the cell shows the number from 1; the sign is the answer, the
  // last digit the point added to raw.
  struct {
    int16_t item, answer;
    const char* cell;
    int16_t raw;
  } cases[] = {
      {8, 1, " 9+0", 0},   // item 9 counts on no
      {8, 0, " 9-1", 1},
      {0, 1, " 1+1", 1},   // item 1 counts on yes
      {0, 0, " 1-0", 0},
      {25, 0, "26-1", 1},
      {74, 1, "75+0", 0},
      {9, 1, "10+1", 1},
  };
  for (const auto& c : cases) {
    ScaleTotals totals{};
    // Starting values other than zero show that ScoreItem adds to the totals and does not
    // overwrite them.
    totals.raw[3] = 2;
    totals.count[3] = 4;
    // Filled with x so that the four characters and the closing zero must all come from ScoreItem.
    char cell[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(ScoreItem(cell, 3, totals, c.item, c.answer), cell);
    EXPECT_STREQ(cell, c.cell) << "item index " << c.item;
    EXPECT_EQ(totals.raw[3], 2 + c.raw);
    EXPECT_EQ(totals.count[3], 5);
    for (int k = 0; k < kScaleCount; k++)
      if (k != 3) {
        EXPECT_EQ(totals.raw[k] + totals.count[k], 0);
      }
  }
}

// Every table line is eight 7-character cells; rows with scales that ran out
// of items keep their blank cells.
TEST(Scoring, TableRowsKeepTheirWidth) {
  std::vector<std::string> lines = TableLines(Sheet([](int n) -> int16_t { return n % 2; }));
  ASSERT_EQ(lines.size(), 23u);
  for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18})
    EXPECT_EQ(lines[i].size(), 56u) << "table line " << i;
  EXPECT_EQ(lines[0], " FA     KA     Ra     Ne     Ob     Po     VA     CV    ");
  EXPECT_EQ(lines[14], lines[0]);
  EXPECT_EQ(lines[10], "68-0          69+0                 70-1   71+1          ");
  // Only the seventh scale, VA, has a 13th item: six blank cells of 7 make the 42 spaces.
  EXPECT_EQ(lines[13], std::string(42, ' ') + "75+0" + std::string(10, ' '));
  EXPECT_EQ(lines[17], "");
  EXPECT_EQ(lines[19], "");
}
