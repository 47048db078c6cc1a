// The age bands a subject's group is found by, from the age at testing
// the reader gives each protocol (Protocol::age).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "export/read/dates.h"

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
