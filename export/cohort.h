// Who a subject is for the report's groups: the test date and age at
// testing read from the protocol's fields, where they can be read, and the
// age bands they fall in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Protocol;

constexpr int kNoAge = -1;

// A test date as the form takes it: day, month and a four-digit year, split
// by dots or slashes (15.04.1999, 5/4/1999). False for anything else, whose
// year cannot be told for sure.
struct TestDate {
  int year, month, day;
};
bool ReadTestDate(std::string_view text, TestDate* date);

// The test date's year minus the birth year, or kNoAge when either cannot
// be read or the difference is no age (below 0 or above kOldestAge).
constexpr int kOldestAge = 120;
int AgeAtTesting(const Protocol& p);

bool IsMale(const Protocol& p);

// Age bands by their lower bounds: {14, 18} makes "до 14 лет", "14–17 лет",
// "18 лет и старше".
struct AgeBands {
  std::vector<int> bounds = {14, 18, 30, 45, 60};

  int count() const { return static_cast<int>(bounds.size()) + 1; }
  int BandOf(int age) const;  // 0 .. count() - 1
  std::string Name(int band) const;  // UTF-8
};

// "14,18,30,45,60": increasing whole years from 1 to kOldestAge. On a
// wrong list returns false with the reason in *error.
bool ParseAgeBands(std::string_view list, AgeBands* bands, std::string* error);
