// Protocol files that an editor saved again in another encoding (UTF-8,
// the Windows code page CP1251, KOI8-R): recognised by a protocol's first
// line, and read as the CP866 the program writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class Encoding : int8_t { kCp866, kUtf8, kCp1251, kKoi8r };

const char* EncodingName(Encoding e);  // "CP866", "UTF-8", "CP1251", "KOI8-R"

// Whether line is a protocol's first line in one of the encodings; which
// one in *e.
bool IsTitleIn(std::string_view line, Encoding* e);

// Whether head, the first bytes of a file, begins with a protocol's first
// line in one of the encodings, perhaps behind a UTF-8 byte order mark.
bool BeginsAsProtocols(std::string_view head);

// Appends text, in encoding e, to out as CP866; a character CP866 lacks
// becomes '?'.
void AppendCp866(std::string& out, std::string_view text, Encoding e);

// Appends text, in the 8-bit encoding e (not UTF-8), to out as UTF-8.
void AppendUtf8From(std::string& out, std::string_view text, Encoding e);

// The CP866 text cp866 in encoding e, for tests and titles; characters
// that e lacks become '?'.
std::string FromCp866(std::string_view cp866, Encoding e);
