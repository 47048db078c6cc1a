// CP866 text inside the program.
//
// Source files are UTF-8 so that a reader sees the Russian text; the
// literal suffix _cp turns such a literal into CP866 bytes at compile time:
//
//     ConWrite("ПРАВИЛЬНО ?"_cp);
//
// A character that CP866 cannot hold makes the program fail to compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace cp866 {

// Unicode code point of every CP866 code, as the PC shows it (codes 1-31
// and 127 are glyphs too; 0 shows as a blank).
constexpr char32_t kGlyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 0x80-0xAF: А-Я, а-п
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0-0xDF: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0-0xEF: р-я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0-0xFF
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// CP866 code of a code point, or -1. Control codes 1-31 map to themselves
// (line feed, form feed and friends in literals); so does 127.
constexpr int FromUnicode(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  for (int i = 128; i < 256; i++)
    if (kGlyphs[i] == c) return i;
  return -1;
}

// Number of UTF-8 bytes of code point c.
constexpr int Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// The UTF-8 form of code point c into out (room for 4 bytes); returns the
// number of bytes. The one encoder for every place that shows CP866 text
// as UTF-8: the terminal, the exporter, the tests and the benchmark.
constexpr int EncodeUtf8(char32_t c, char* out) {
  int n = Utf8Length(c);
  if (n == 1) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  constexpr unsigned char kLead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (int k = n - 1; k > 0; k--, c >>= 6) out[k] = static_cast<char>(0x80 | (c & 0x3F));
  out[0] = static_cast<char>(kLead[n] | c);
  return n;
}

void NotInCp866();  // never defined: calling it at compile time is an error

// The CP866 code of one character, for case labels and character ranges:
// cp866::Code(U'Д') is 132. Only ever worked out by the compiler: a call
// left to run time would reach the undefined NotInCp866 at -O0.
consteval unsigned char Code(char32_t c) {
  int code = FromUnicode(c);
  if (code < 0) NotInCp866();
  return static_cast<unsigned char>(code);
}

// Decodes one UTF-8 sequence at s[i]; advances i.
constexpr char32_t DecodeUtf8(const char* s, std::size_t& i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) { i += 1; return c; }
  if ((c & 0xE0) == 0xC0) { char32_t r = ((c & 0x1F) << 6) | (b(i + 1) & 0x3F); i += 2; return r; }
  if ((c & 0xF0) == 0xE0) {
    char32_t r = ((c & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
    i += 3;
    return r;
  }
  char32_t r = ((c & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) |
               (b(i + 3) & 0x3F);
  i += 4;
  return r;
}

template <std::size_t N>
struct Utf8 {
  char s[N]{};
  constexpr Utf8(const char (&v)[N]) {
    for (std::size_t i = 0; i < N; i++) s[i] = v[i];
  }
};

template <std::size_t N>
constexpr std::size_t CountChars(const Utf8<N>& u) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < N;) {
    DecodeUtf8(u.s, i);
    n++;
  }
  return n;
}

template <Utf8 U>
struct Literal {
  static constexpr std::size_t size = CountChars(U);
  static constexpr std::array<char, size + 1> bytes = [] {
    std::array<char, size + 1> out{};
    std::size_t i = 0, k = 0;
    while (i + 1 < sizeof(U.s)) {
      int code = FromUnicode(DecodeUtf8(U.s, i));
      if (code < 0) NotInCp866();
      out[k++] = static_cast<char>(static_cast<unsigned char>(code));
    }
    out[k] = '\0';
    return out;
  }();
};

}  // namespace cp866

// "текст"_cp: the literal as NUL-terminated CP866 bytes in static storage.
template <cp866::Utf8 U>
constexpr const char* operator""_cp() {
  return cp866::Literal<U>::bytes.data();
}
