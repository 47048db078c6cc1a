#include "export/utf8.h"

#include "console/cp866.h"

void AppendUtf8(std::string& out, std::string_view cp866) {
  for (unsigned char b : cp866) {
    if (b < 0x80) {
      out += static_cast<char>(b);
      continue;
    }
    char32_t c = cp866::kGlyphs[b];  // all of 128-255 lie below U+10000
    if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}
