// Putting the outputs in place: all of them or none, the old files back
// when one of the new ones cannot take its name. Portable: it runs in the
// Windows suite too, where renaming and keeping the old file differ.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "export/files/outputs.h"
#include "tests/harness.h"

namespace {

std::set<std::string> Listing() {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

}  // namespace

// Two outputs replace an old file and make a new one, and an old page goes.
// The new one's name is taken by a folder while the run goes on: the run
// fails, the old file has its old bytes and the page is back. Once the name
// is free again, all three changes are made.
TEST(ExportOutputs, PutInPlaceAllOrNothing) {
  TempDir dir;
  WriteFile("a.csv", "old a");
  WriteFile("page.html", "old page");
  for (bool blocked : {true, false}) {
    SCOPED_TRACE(blocked);
    Outputs outputs;
    Output* a = outputs.Add("a.csv", "CSV");
    Output* b = outputs.Add("b.html", "report");
    std::string error;
    ASSERT_TRUE(outputs.Open({}, &error)) << error;
    std::fputs("new a", a->stream());
    std::fputs("new b", b->stream());
    outputs.RemoveOnCommit("page.html");
    if (blocked) std::filesystem::create_directory("b.html");
    std::vector<std::string> errors;
    EXPECT_EQ(outputs.Commit(&errors), !blocked);
    if (blocked) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].substr(0, 20), "cannot write b.html:") << errors[0];
      EXPECT_EQ(dir.Read("a.csv"), "old a");
      EXPECT_EQ(dir.Read("page.html"), "old page");
      EXPECT_EQ(Listing(), (std::set<std::string>{"a.csv", "b.html", "page.html"}));
      std::filesystem::remove("b.html");
    } else {
      EXPECT_TRUE(errors.empty());
      EXPECT_EQ(dir.Read("a.csv"), "new a");
      EXPECT_EQ(dir.Read("b.html"), "new b");
      EXPECT_EQ(Listing(), (std::set<std::string>{"a.csv", "b.html"}));
    }
  }
}
