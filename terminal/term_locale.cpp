// The locale: the terminal's character set, for output through ncursesw and
// for the bytes typed at the keyboard.
#include <langinfo.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <cwchar>

#include "terminal/term_locale.h"

namespace {

bool HasCyrillic() {
  char buf[MB_LEN_MAX];
  mbstate_t st{};
  return wcrtomb(buf, L'Ж', &st) != static_cast<size_t>(-1);
}

bool IsUtf8() { return strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

}  // namespace

const char* TermSetLocale(char32_t high[128], bool* utf8) {
  setlocale(LC_ALL, "");
  if (strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) {
    // The C/POSIX locale says nothing about the terminal: a UTF-8 one, if any.
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "ru_RU.UTF-8"})
      if (setlocale(LC_CTYPE, name) && IsUtf8()) break;
    if (!IsUtf8())
      return "needs a UTF-8 locale, and none is installed (on Debian: apt-get install locales, then "
             "dpkg-reconfigure locales and choose ru_RU.UTF-8)";
  }
  if (!HasCyrillic()) {
    static char line[160];
    snprintf(line, sizeof line, "the locale's character set %s has no Cyrillic letters (LANG=ru_RU.UTF-8)",
             nl_langinfo(CODESET));
    return line;
  }
  *utf8 = IsUtf8();
  if (*utf8) return nullptr;
  // A single-byte character set such as KOI8-R or CP1251: what each byte
  // typed means. Multibyte sets other than UTF-8 give no letters.
  for (int b = 0; b < 128; b++) {
    char c = static_cast<char>(b + 128);
    wchar_t w = 0;
    mbstate_t st{};
    high[b] = MB_CUR_MAX == 1 && mbrtowc(&w, &c, 1, &st) == 1 ? static_cast<char32_t>(w) : 0;
  }
  return nullptr;
}
