// Dates as the protocols and the options hold them, and the age they give.
#pragma once

#include <string_view>

// A date typed as dd.mm.yyyy or a variant of it: one or two digits for the
// day and the month, a two-digit year (69 and below 20yy, else 19yy), and /
// for a point. False unless it is a day of the calendar in 1900-9999.
struct CalendarDate {
  int year, month, day;
};
bool ParseDate(std::string_view text, CalendarDate* date);

// yyyymmdd: days compare as their dates do.
inline long DateKey(const CalendarDate& d) { return d.year * 10000L + d.month * 100 + d.day; }

constexpr int kNoAge = -1;
constexpr int kOldestAge = 120;

// The test date's year minus the birth year, or kNoAge when the birth
// year has not four digits or the difference is no age (below 0 or above
// kOldestAge).
int AgeInYear(std::string_view birthYear, int year);
