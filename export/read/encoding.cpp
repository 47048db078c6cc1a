#include "export/read/encoding.h"

#include <array>

#include "console/cp866.h"
#include "export/read/utf8.h"
#include "scoring/protolayout.h"

namespace {

constexpr int kEncodings = 4;

// The upper halves of the two 8-bit code pages, as Unicode. CP1251 leaves
// 0x98 unused; its А-я are 0xC0-0xFF in order.
constexpr char32_t kCp1251High[64 + 1] =
    U"ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏ"
    U"ђ‘’“”•–—\uFFFD™љ›њќћџ"
    U"\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї"
    U"°±Ііґµ¶·ё№є»јЅѕї";
constexpr char32_t kKoi8rHigh[128 + 1] =
    U"─│┌┐└┘├┤┬┴┼▀▄█▌▐"
    U"░▒▓⌠■∙√≈≤≥\u00A0⌡°²·÷"
    U"═║╒ё╓╔╕╖╗╘╙╚╛╜╝╞"
    U"╟╠╡Ё╢╣╤╥╦╧╨╩╪╫╬©"
    U"юабцдефгхийклмнопярстужвьызшэщчъ"
    U"ЮАБЦДЕФГХИЙКЛМНОПЯРСТУЖВЬЫЗШЭЩЧЪ";

// The code point of byte b in an 8-bit encoding; bytes below 0x80 are ASCII
// and control codes in every one.
char32_t Unicode(unsigned char b, Encoding e) {
  if (b < 0x80) return b;
  switch (e) {
    case Encoding::kCp866:
      return cp866::kGlyphs[b];
    case Encoding::kCp1251:
      return b >= 0xC0 ? U'А' + (b - 0xC0) : kCp1251High[b - 0x80];
    default:
      return kKoi8rHigh[b - 0x80];
  }
}

// CP866's code of a code point, or '?'; the letters without a search.
unsigned char Cp866Of(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  if (c >= U'А' && c <= U'п') return static_cast<unsigned char>(0x80 + (c - U'А'));
  if (c >= U'р' && c <= U'я') return static_cast<unsigned char>(0xE0 + (c - U'р'));
  int code = cp866::FromUnicode(c);
  return code < 0 ? '?' : static_cast<unsigned char>(code);
}

struct Tables {
  unsigned char to866[kEncodings][256];  // byte by byte from an 8-bit encoding
  std::string title1[kEncodings];  // the protocol's first line in each
};

const Tables& TheTables() {
  static const Tables t = [] {
    Tables t{};
    for (int e = 0; e < kEncodings; e++) {
      if (Encoding(e) != Encoding::kUtf8)
        for (int b = 0; b < 256; b++) t.to866[e][b] = Cp866Of(Unicode(static_cast<unsigned char>(b), Encoding(e)));
      t.title1[e] = FromCp866(layout::kTitle1, Encoding(e));
    }
    return t;
  }();
  return t;
}

}  // namespace

const char* EncodingName(Encoding e) {
  static const char* const names[kEncodings] = {"CP866", "UTF-8", "CP1251", "KOI8-R"};
  return names[static_cast<int>(e)];
}

bool IsTitleIn(std::string_view line, Encoding* e) {
  const Tables& t = TheTables();
  for (int k = 0; k < kEncodings; k++)
    if (line == t.title1[k]) {
      *e = Encoding(k);
      return true;
    }
  return false;
}

bool BeginsAsProtocols(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  std::string_view line = head.substr(0, head.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  Encoding e;
  return IsTitleIn(line, &e);
}

void AppendCp866(std::string& out, std::string_view text, Encoding e) {
  if (e == Encoding::kCp866) {
    out += text;
  } else if (e == Encoding::kUtf8) {
    for (size_t i = 0; i < text.size();) {
      size_t ascii = i;  // a run of ASCII goes in as it is
      while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ascii++;
      out.append(text, i, ascii - i);
      if ((i = ascii) < text.size()) out += static_cast<char>(Cp866Of(NextCodePoint(text, &i)));
    }
  } else {
    const unsigned char* to866 = TheTables().to866[static_cast<int>(e)];
    for (unsigned char b : text) out += static_cast<char>(to866[b]);
  }
}

void AppendUtf8From(std::string& out, std::string_view text, Encoding e) {
  char bytes[4];
  for (unsigned char b : text) out.append(bytes, cp866::EncodeUtf8(Unicode(b, e), bytes));
}

std::string FromCp866(std::string_view cp866, Encoding e) {
  std::string out;
  for (unsigned char b : cp866) {
    char32_t c = Unicode(b, Encoding::kCp866);
    if (b < 0x80 || e == Encoding::kCp866) {
      out += static_cast<char>(b);
    } else if (e == Encoding::kUtf8) {
      char bytes[4];
      out.append(bytes, cp866::EncodeUtf8(c, bytes));
    } else {
      char code = '?';
      for (int k = 0x80; k < 256; k++)
        if (Unicode(static_cast<unsigned char>(k), e) == c) code = static_cast<char>(k);
      out += code;
    }
  }
  return out;
}
