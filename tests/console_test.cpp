#include <gtest/gtest.h>

#include "console/screen.h"
#include "tests/harness.h"

TEST(ConWrite, WrapsAndScrollsOnlyAtBottomRight) {
  ConSetMode(3);
  ConSetPos(24, 1);
  ConWrite(std::string(80, 'a').c_str());
  EXPECT_EQ(ConScreen().row, 25);
  EXPECT_EQ(ConScreen().col, 1);
  EXPECT_EQ(ConScreen().cells[23][79].code, 'a');
}
