// Texts in the user's language, through gettext's catalogue of the domain
// "aggression-inventory" (po/ru.po): Russian where the user's locale is
// Russian (LC_ALL, LC_MESSAGES, LANG ru_*; on Windows the display
// language), the English of the source otherwise.
//   _("...")            a message the user reads
//   N_("...")           marks a message looked up later with _()
//   P_(one, many, n)    a message with a number, in the plural form for n
//   R_("...") / RP_()   always Russian: the report's texts
// Every text is UTF-8. Numbers and names go in as printf arguments, never
// glued to a translated piece.
#pragma once

#include <string>

extern const char kTextDomain[];

// Takes the user's language; before it every text is the source's English.
void StartTexts();
// Whether the texts are Russian (the catalogue taken), for the system's own
// messages where the program asks for them in a language.
bool TextsInRussian();

// format_arg: the compiler checks a translated format by its msgid.
const char* Text(const char* msgid) __attribute__((format_arg(1)));
const char* PluralText(const char* one, const char* many, unsigned long n) __attribute__((format_arg(1)))
__attribute__((format_arg(2)));
const char* RussianText(const char* msgid) __attribute__((format_arg(1)));
const char* RussianPluralText(const char* one, const char* many, unsigned long n) __attribute__((format_arg(1)))
__attribute__((format_arg(2)));

#define _(s) Text(s)
#define N_(s) s
#define P_(one, many, n) PluralText(one, many, n)
#define R_(s) RussianText(s)
#define RP_(one, many, n) RussianPluralText(one, many, n)

// printf into a string (the translations keep the arguments' order). MinGW's
// C++ library takes its own printf, glibc's kind, not the C runtime's.
#if defined(__MINGW32__)
#define AI_PRINTF_KIND gnu_printf
#else
#define AI_PRINTF_KIND printf
#endif
std::string Format(const char* format, ...) __attribute__((format(AI_PRINTF_KIND, 1, 2)));
