// Who a subject is for the report's groups: the age at testing read from
// the protocol's fields, where they can be read, and the age bands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Protocol;

constexpr int kNoAge = -1;

// The test date's year (read as --from and --to read it, selection.h)
// minus the birth year, or kNoAge when the date cannot be read, the birth
// year has not four digits, or the difference is no age (below 0 or above
// kOldestAge).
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
