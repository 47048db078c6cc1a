#include "export/measures/cohort.h"

#include "intl/texts.h"

namespace {

// A whole number of at most digits digits, all of s; -1 otherwise.
int Number(std::string_view s, size_t digits) {
  if (s.empty() || s.size() > digits) return -1;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// "год", "года" or "лет" after n, as after a count ("21 год", "44 года").
const char* Years(int n) {
  if (n % 100 >= 11 && n % 100 <= 14) return "лет";
  if (n % 10 == 1) return "год";
  if (n % 10 >= 2 && n % 10 <= 4) return "года";
  return "лет";
}

}  // namespace

int AgeBands::BandOf(int age) const {
  int band = 0;
  while (band < static_cast<int>(bounds.size()) && age >= bounds[band]) band++;
  return band;
}

std::string AgeBands::Name(int band) const {
  if (band == 0) {
    int to = bounds[0];
    return "до " + std::to_string(to) + (to % 10 == 1 && to % 100 != 11 ? " года" : " лет");
  }
  int from = bounds[band - 1];
  if (band == static_cast<int>(bounds.size())) return std::to_string(from) + " " + Years(from) + " и старше";
  int to = bounds[band] - 1;
  if (to == from) return std::to_string(from) + " " + Years(from);
  return std::to_string(from) + "–" + std::to_string(to) + " " + Years(to);
}

bool ParseAgeBands(std::string_view list, AgeBands* bands, std::string* error) {
  bands->bounds.clear();
  while (true) {
    size_t end = list.find(',');
    std::string_view item = list.substr(0, end);
    int n = Number(item, 3);
    if (n < 1 || n > kOldestAge) {
      *error = Format(_("age band bound '%s' is not a whole number from 1 to %d"), std::string(item).c_str(),
                      kOldestAge);
      return false;
    }
    if (!bands->bounds.empty() && n <= bands->bounds.back()) {
      *error = Format(_("age band bounds must increase: %d after %d"), n, bands->bounds.back());
      return false;
    }
    bands->bounds.push_back(n);
    if (end == std::string_view::npos) return true;
    list.remove_prefix(end + 1);
  }
}
