#include <cstdarg>
#include <cstdio>

#include "intl/catalog.h"
#include "intl/russian_catalog.h"
#include "intl/texts.h"

const char kTextDomain[] = "aggression-inventory";

namespace {

const MoCatalog& Russian() {
  static MoCatalog catalog = [] {
    MoCatalog c;
    c.Load(std::string_view(reinterpret_cast<const char*>(kRussianCatalog), kRussianCatalogSize));
    return c;
  }();
  return catalog;
}

}  // namespace

const char* RussianText(const char* msgid) {
  const char* t = Russian().Find(msgid);
  return t ? t : msgid;
}

const char* RussianPluralText(const char* one, const char* many, unsigned long n) {
  const char* t = Russian().FindPlural(one, n);
  return t ? t : n == 1 ? one : many;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string s(n > 0 ? n : 0, '\0');
  if (n > 0) std::vsnprintf(s.data(), s.size() + 1, format, again);
  va_end(again);
  return s;
}
