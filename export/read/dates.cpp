#include "export/read/dates.h"

bool ParseDate(std::string_view text, CalendarDate* date) {
  int parts[3] = {}, digits[3] = {}, part = 0;
  char separator = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (++digits[part] > (part == 2 ? 4 : 2)) return false;
      parts[part] = parts[part] * 10 + (c - '0');
    } else if ((c == '.' || c == '/') && part < 2 && digits[part] > 0 && (!separator || c == separator)) {
      separator = c;
      part++;
    } else {
      return false;
    }
  }
  if (part != 2 || (digits[2] != 2 && digits[2] != 4)) return false;
  int day = parts[0], month = parts[1], year = parts[2];
  if (digits[2] == 2) year += year <= 69 ? 2000 : 1900;
  constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1] ||
      (month == 2 && day == 29 && !leap))
    return false;
  *date = CalendarDate{year, month, day};
  return true;
}

int AgeInYear(std::string_view birthYear, int year) {
  if (birthYear.size() != 4) return kNoAge;
  int born = 0;
  for (char c : birthYear) {
    if (c < '0' || c > '9') return kNoAge;
    born = born * 10 + (c - '0');
  }
  int age = year - born;
  return born >= 1000 && age >= 0 && age <= kOldestAge ? age : kNoAge;
}
