#include "export/html.h"

#include <iterator>

#include "export/utf8.h"

namespace {

// The characters that could end a text or an attribute value, and what
// stands for each.
constexpr std::string_view kSpecial = "&<>\"'";
constexpr const char* kReferences[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};
// A character's position in kSpecial is the index of its reference, so both must grow together.
static_assert(std::size(kReferences) == kSpecial.size());

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at the start of s, or 0;
// *bad is then the length of its longest valid beginning, at least 1, which
// stands for one U+FFFD, as browsers decode it.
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

// Copies utf8 to out with control codes and what is no UTF-8 as U+FFFD
// (a file name need not be UTF-8), and each ASCII character through
// escape(out, c), which appends it or what stands for it.
template <class Escape>
void AppendClean(std::string& out, std::string_view utf8, Escape escape) {
  for (size_t i = 0; i < utf8.size();) {
    char c = utf8[i];
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
      out += kReplacement;
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      size_t bad, n = SequenceLength(utf8.substr(i), &bad);
      if (n == 0) {
        out += kReplacement;
        i += bad;
      } else {
        out += utf8.substr(i, n);
        i += n;
      }
      continue;
    } else {
      escape(out, c);
    }
    i++;
  }
}

}  // namespace

void AppendHtml(std::string& out, std::string_view utf8) {
  AppendClean(out, utf8, [](std::string& o, char c) {
    size_t special = kSpecial.find(c);
    if (special != std::string_view::npos)
      o += kReferences[special];
    else
      o += c;
  });
}

void AppendCssString(std::string& out, std::string_view utf8) {
  out += '"';
  AppendClean(out, utf8, [](std::string& o, char c) {
    if (c == '"' || c == '\\')
      o += '\\', o += c;
    else if (c == '<')
      o += "\\3c ";
    else if (c == '\t')
      o += ' ';
    else
      o += c;
  });
  out += '"';
}

void AppendUrlPath(std::string& out, std::string_view path) {
  constexpr char kHex[] = "0123456789ABCDEF";
  // Unsigned, so that byte 0xD0 gives the indices 13 and 0, "%D0", and not a negative one.
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::string_view("-._~/").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

void AppendHtmlCp866(std::string& out, std::string_view cp866) {
  std::string utf8;
  AppendUtf8(utf8, cp866);
  AppendHtml(out, utf8);
}
