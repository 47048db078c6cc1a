#include "export/utf8.h"

#include "console/cp866.h"

void AppendUtf8(std::string& out, std::string_view cp866) {
  char bytes[4];
  for (unsigned char b : cp866) out.append(bytes, cp866::EncodeUtf8(b < 0x80 ? b : cp866::kGlyphs[b], bytes));
}
