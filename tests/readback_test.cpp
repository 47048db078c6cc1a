#include "scoring/readback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct Case {
  std::string bytes;
  std::vector<std::string> lines;  // what each read with limit 60 stores
};

const std::string x58(58, 'x'), x59(59, 'x');

const Case kCases[] = {
    {"", {}},
    {"a\r\nb\r\n", {"a\n", "b\n"}},
    {"\r\n\r\n", {"\n", "\n"}},
    {"lf\nonly\n", {"lf\n", "only\n"}},
    {"x\ry\r\r\n", {"x\ry\r\n"}},          // a CR alone is an ordinary byte
    {"\f\r\n", {"\f\n"}},                   // the form-feed line
    {"\x1a\r\nafter\r\n", {"\x1a\n", "after\n"}},  // no end-of-file byte
    {"\x80\xa0\xef\xf1\r\n", {"\x80\xa0\xef\xf1\n"}},
    {"no end", {"no end"}},
    {"cr at end\r", {"cr at end\r"}},
    {x58 + "\r\n", {x58 + "\n"}},
    {x59 + "\r\n", {x59, "\n"}},
    {x59 + "x\r\n", {x59, "x\n"}},
    {x59 + x59 + "\r\n", {x59, x59, "\n"}},
    {x58 + "\r\r\n", {x58 + "\r", "\n"}},
    {x59 + "\r\nnext\r\n", {x59, "\n", "next\n"}},
};

// Reads every line of c through source, each into a buffer filled with '#',
// and checks what was stored and that nothing beyond the NUL was touched.
void Check(const Case& c, ByteSource& source, const char* kind) {
  for (size_t i = 0; i <= c.lines.size(); i++) {
    char buf[71];
    memset(buf, '#', sizeof buf);
    bool stored = ReadLine(buf, 60, source);
    std::string want(71, '#');
    if (i < c.lines.size()) {
      want.replace(0, c.lines[i].size(), c.lines[i]);
      want[c.lines[i].size()] = '\0';
    }
    EXPECT_EQ(stored, i < c.lines.size()) << kind << " " << testing::PrintToString(c.bytes) << " read " << i;
    EXPECT_EQ(std::string(buf, sizeof buf), want)
        << kind << " " << testing::PrintToString(c.bytes) << " read " << i;
  }
}

TEST(ReadLine, FileAndMemoryAlike) {
  for (const Case& c : kCases) {
    ByteSource memory = MemorySource(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    Check(c, memory, "memory");

    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    rewind(f);
    ByteSource file = FileSource(f);
    Check(c, file, "file");
    fclose(f);
  }
}

}  // namespace
