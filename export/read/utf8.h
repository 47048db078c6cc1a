// Protocol text is CP866; the CSV is UTF-8. File names come as bytes, in
// UTF-8 or not.
#pragma once

#include <string>
#include <string_view>

// Appends the UTF-8 form of CP866 text to out. Bytes below 128 stay as
// they are.
void AppendUtf8(std::string& out, std::string_view cp866);

// Appends bytes to out as UTF-8: every ill-formed sequence becomes U+FFFD,
// and, when control is given, each control code (below 0x20 but the tab,
// and 0x7F) becomes control.
void AppendWellFormed(std::string& out, std::string_view bytes, std::string_view control = {});

constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";  // U+FFFD

// The code point of the UTF-8 sequence at bytes[*i], *i moved past it; an
// ill-formed sequence is U+FFFD, as AppendWellFormed has it.
char32_t NextCodePoint(std::string_view bytes, size_t* i);
