#include "export/read/plausible.h"

#include <string>

#include "export/read/utf8.h"
#include "intl/texts.h"

namespace {

// The birth year as a number, when it is four digits; else 0.
int BirthYear(std::string_view s) {
  if (s.size() != 4) return 0;
  int year = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    year = year * 10 + (c - '0');
  }
  return year;
}

}  // namespace

std::vector<Phrase> Implausible(const Protocol& p) {
  std::vector<Phrase> found;
  std::string name, date;
  AppendUtf8(name, p.subjectName);
  AppendUtf8(date, p.testDate);
  if (!p.dated) {
    found.emplace_back(N_("protocol %s (%s): the test date '%s' is no date; the age at testing is not known"),
                       p.number, name, date);
    return found;
  }
  int born = BirthYear(p.birthYear);
  if (born == 0) return found;
  int age = p.date.year - born;
  if (age < 0)
    found.emplace_back(N_("protocol %s (%s): born in %s, after the test in %s"), p.number, name, born, p.date.year);
  else if (age < kYoungestPlausible || age > kOldestPlausible)
    found.emplace_back(N_("protocol %s (%s): %s years old at the test, which cannot be"), p.number, name, age);
  return found;
}
