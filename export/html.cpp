#include "export/html.h"

#include <iterator>

#include "export/utf8.h"

namespace {

// The characters that could end a text or an attribute value, and what
// stands for each.
constexpr std::string_view kSpecial = "&<>\"'";
constexpr const char* kReferences[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};
static_assert(std::size(kReferences) == kSpecial.size());

}  // namespace

void AppendHtml(std::string& out, std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    char c = utf8[i];
    size_t special = kSpecial.find(c);
    if (special != std::string_view::npos) {
      out += kReferences[special];
    } else if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
      out += kUtf8Replacement;
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      // A file name need not be UTF-8; what is not becomes U+FFFD.
      size_t bad, n = Utf8SequenceLength(utf8.substr(i), &bad);
      if (n == 0) {
        out += kUtf8Replacement;
        i += bad;
      } else {
        out += utf8.substr(i, n);
        i += n;
      }
      continue;
    } else {
      out += c;
    }
    i++;
  }
}

void AppendHtmlCp866(std::string& out, std::string_view cp866) {
  std::string utf8;
  AppendUtf8(utf8, cp866);
  AppendHtml(out, utf8);
}
