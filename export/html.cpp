#include "export/html.h"

#include "export/utf8.h"

void AppendHtml(std::string& out, std::string_view utf8) {
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
          out += "\xEF\xBF\xBD";
        else
          out += c;
    }
  }
}

void AppendHtmlCp866(std::string& out, std::string_view cp866) {
  std::string utf8;
  AppendUtf8(utf8, cp866);
  AppendHtml(out, utf8);
}
