#include "export/html.h"

#include <iterator>

#include "export/utf8.h"

namespace {

// The characters that could end a text or an attribute value, and what
// stands for each.
constexpr std::string_view kSpecial = "&<>\"'";
constexpr const char* kReferences[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};
static_assert(std::size(kReferences) == kSpecial.size());

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

void AppendHtml(std::string& out, std::string_view utf8) {
  for (char c : utf8) {
    size_t special = kSpecial.find(c);
    if (special != std::string_view::npos)
      out += kReferences[special];
    else if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
      out += kReplacement;
    else
      out += c;
  }
}

void AppendHtmlCp866(std::string& out, std::string_view cp866) {
  std::string utf8;
  AppendUtf8(utf8, cp866);
  AppendHtml(out, utf8);
}
