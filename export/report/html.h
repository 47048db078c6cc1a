// Text into HTML: everything a protocol or a file name brings is written
// as text, never as markup.
#pragma once

#include <string>
#include <string_view>

// Appends UTF-8 text with &, <, >, " and ' written as character
// references, so that it is safe between tags and in quoted attribute
// values; control codes, and bytes that are no UTF-8, become U+FFFD.
void AppendHtml(std::string& out, std::string_view utf8);

// The same for CP866 text, as protocols hold it.
void AppendHtmlCp866(std::string& out, std::string_view cp866);

// UTF-8 text as a quoted CSS string, for content in a <style>: quotes,
// backslashes and < escaped, so that it neither ends the string nor the
// style element; what is no UTF-8 becomes U+FFFD.
void AppendCssString(std::string& out, std::string_view utf8);

// A relative URL to a file: every byte but letters, digits and -._~/
// percent-encoded, so that any file name links and is safe in an attribute.
void AppendUrlPath(std::string& out, std::string_view path);
