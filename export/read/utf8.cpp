#include "export/read/utf8.h"

#include "console/cp866.h"

void AppendUtf8(std::string& out, std::string_view cp866) {
  char bytes[4];
  for (unsigned char b : cp866) out.append(bytes, cp866::EncodeUtf8(b < 0x80 ? b : cp866::kGlyphs[b], bytes));
}

namespace {

// The length of the well-formed UTF-8 sequence of a byte of 0x80 or more
// at the start of s, or 0; *bad is then the length of its longest valid
// beginning, at least 1, which stands for one U+FFFD, as browsers decode it.
size_t SequenceLength(std::string_view s, size_t* bad) {
  unsigned char lead = static_cast<unsigned char>(s[0]);
  size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // The second byte's range depends on the lead: no overlong forms, no
  // surrogates, nothing above U+10FFFF.
  unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  *bad = 1;
  if (lead < 0xC2 || lead > 0xF4) return 0;
  for (size_t k = 1; k < n; k++) {
    unsigned char c = k < s.size() ? static_cast<unsigned char>(s[k]) : 0;
    if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return 0;
    *bad = k + 1;
  }
  return n;
}

}  // namespace

void AppendWellFormed(std::string& out, std::string_view bytes, std::string_view control) {
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      if (!control.empty() && ((c < 0x20 && c != '\t') || c == 0x7F))
        out += control;
      else
        out += static_cast<char>(c);
      i++;
      continue;
    }
    size_t bad, n = SequenceLength(bytes.substr(i), &bad);
    out += n == 0 ? std::string_view(kReplacementCharacter) : bytes.substr(i, n);
    i += n == 0 ? bad : n;
  }
}

char32_t NextCodePoint(std::string_view bytes, size_t* i) {
  unsigned char c = static_cast<unsigned char>(bytes[*i]);
  if (c < 0x80) {
    ++*i;
    return c;
  }
  size_t bad, n = SequenceLength(bytes.substr(*i), &bad);
  if (n == 0) {
    *i += bad;
    return U'\uFFFD';
  }
  size_t at = *i;
  *i += n;
  return cp866::DecodeUtf8(bytes.data(), at);
}
