// No gettext library on Windows: the catalogue built from the same ru.po is
// compiled into the program, and taken when the user's display language is
// Russian.
#include <windows.h>

#include "intl/texts.h"

namespace {

bool russian = false;

}  // namespace

void StartTexts() { russian = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN; }

bool TextsInRussian() { return russian; }

const char* Text(const char* msgid) { return russian ? RussianText(msgid) : msgid; }

const char* PluralText(const char* one, const char* many, unsigned long n) {
  return russian ? RussianPluralText(one, many, n) : n == 1 ? one : many;
}
