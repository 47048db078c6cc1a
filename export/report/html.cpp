#include "export/report/html.h"

#include <iterator>

#include "export/read/utf8.h"

namespace {

// The characters that could end a text or an attribute value, and what
// stands for each.
constexpr std::string_view kSpecial = "&<>\"'";
constexpr const char* kReferences[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};
static_assert(std::size(kReferences) == kSpecial.size());

}  // namespace

void AppendHtml(std::string& out, std::string_view utf8) {
  // A file name need not be UTF-8; what is not becomes U+FFFD.
  std::string text;
  AppendWellFormed(text, utf8, kReplacementCharacter);
  for (char c : text) {
    size_t special = kSpecial.find(c);
    if (special != std::string_view::npos)
      out += kReferences[special];
    else
      out += c;
  }
}

void AppendCssString(std::string& out, std::string_view utf8) {
  std::string text;
  AppendWellFormed(text, utf8, kReplacementCharacter);
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\')
      out += '\\', out += c;
    else if (c == '<')
      out += "\\3c ";
    else if (c == '\t')
      out += ' ';
    else
      out += c;
  }
  out += '"';
}

void AppendUrlPath(std::string& out, std::string_view path) {
  constexpr char kHex[] = "0123456789ABCDEF";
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
