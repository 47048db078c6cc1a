/*
 * Looks up terminfo strings, folding both failure values of tigetstr into nullptr, and strips
 * padding marks.
 */
#include "terminal/term_caps.h"

#include <term.h>

#include <cstring>

const char* TermCap(const char* name) {
  const char* s = tigetstr(name);
  return s == nullptr || s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

std::string TermUnpadded(const char* s) {
  std::string out;
  for (; s && *s; s++) {
    if (s[0] == '$' && s[1] == '<') {
      // A "$<" with no closing '>' is copied as text.
      if (const char* end = strchr(s, '>')) {
        s = end;
        continue;
      }
    }
    out += *s;
  }
  return out;
}
