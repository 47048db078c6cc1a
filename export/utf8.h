// Protocol text is CP866; the CSV is UTF-8.
#pragma once

#include <string>
#include <string_view>

// Appends the UTF-8 form of CP866 text to out. Bytes below 128 stay as
// they are.
void AppendUtf8(std::string& out, std::string_view cp866);
