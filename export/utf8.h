// Protocol text is CP866; the CSV is UTF-8; file names may be anything.
#pragma once

#include <string>
#include <string_view>

// Appends the UTF-8 form of CP866 text to out. Bytes below 128 stay as
// they are.
void AppendUtf8(std::string& out, std::string_view cp866);

constexpr char kUtf8Replacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at the start of s (its
// first byte 0x80 or above), or 0; *bad is then the length of its longest
// valid beginning, at least 1, which stands for one U+FFFD, as browsers
// decode it.
size_t Utf8SequenceLength(std::string_view s, size_t* bad);

// Appends bytes that should be UTF-8, a file name say, with every
// ill-formed sequence replaced by U+FFFD.
void AppendValidUtf8(std::string& out, std::string_view bytes);
