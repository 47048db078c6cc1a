// The locale the terminal is driven in.
#pragma once

// Takes the locale from the environment, falling back from the C locale to
// a UTF-8 one. For a single-byte character set fills high with the Unicode
// of the bytes 128-255. Returns a line saying what is missing, or nullptr.
const char* TermSetLocale(char32_t high[128], bool* utf8);
