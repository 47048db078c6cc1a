// The small-display message as every presenter lays it out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/toosmall.h"

namespace {

TEST(TooSmall, BrokenToTheDisplaysWidth) {
  struct Case {
    int cols, rows;
    wchar_t times;
    std::vector<std::wstring> lines;
  };
  const Case cases[] = {
      {79, 25, L'×', {L"Нужен терминал не меньше 80×25, сейчас 79×25"}},
      {43, 3, L'x', {L"Нужен терминал не меньше 80x25, сейчас 43x3"}},
      {42, 3, L'x', {L"Нужен терминал не меньше 80x25,", L"сейчас 42x3"}},
      {25, 10, L'×', {L"Нужен терминал не меньше", L"80×25,", L"сейчас 25×10"}},
      {12, 6, L'×', {L"Нужен", L"терминал не", L"меньше", L"80×25,", L"сейчас 12×6"}},
      // A word wider than the display goes on across its edge.
      {5, 30, L'×', {L"Нужен", L"терми", L"нал", L"не", L"меньш", L"е", L"80×25", L",", L"сейча", L"с",
                     L"5×30"}},
  };
  for (const Case& c : cases) {
    TooSmallText text;
    LayOutTooSmall(c.cols, c.rows, c.times, &text);
    std::vector<std::wstring> got(text.row, text.row + text.count);
    EXPECT_EQ(got, c.lines) << c.cols << "x" << c.rows;
  }
}

}  // namespace
