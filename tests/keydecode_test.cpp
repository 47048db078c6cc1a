/*
 * Checks the key decoder by feeding it raw terminal bytes and comparing the keys it gives back.
 * Decode plays a string through a fresh decoder, one byte at a time, and collects keys as they
 * become ready; the table test compares the result with the expected list for each row. A second
 * test passes a table for the upper 128 byte values, so that those bytes are read as single
 * characters instead of UTF-8. The last one replays stored input files through CheckKeyStream,
 * which judges the bytes without an expected key list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "terminal/term_keydecode.h"

namespace {

// Feeds bytes; '|' in a case stands for a pause long enough to settle an
// open sequence, which the reader only times out while one is open. A pause
// is also assumed at the end.
std::vector<int> Decode(const std::string& bytes, const char32_t* high = nullptr) {
  // A new decoder for each call, so a sequence left open by one case can't swallow the first bytes
  // of the next.
  KeyDecoder d;
  KeyDecoderInit(d, high);
  std::vector<int> keys;
  // Code 0 ends the loop, so 0 can't be used as a key. It loops because one byte can release more
  // than one key: the "x" that settles "\x1b\x1bx" leaves both Esc and Alt+X to collect.
  auto take = [&] {
    while (KeyCode k = KeyTake(d)) keys.push_back(k);
  };
  for (char c : bytes) {
    // The '|' itself is never fed, so a case can't test that character as input. The cast keeps
    // bytes from 0x80 up in the range 128 to 255 where char is signed.
    if (c != '|') KeyFeed(d, static_cast<uint8_t>(c));
    else if (KeyOpen(d)) KeyTimeout(d);
    // Keys are drained after each byte or pause, which keeps the decoder from piling up the keys
    // of a long case.
    take();
  }
  // A lone "\x1b" gets its 27 here: while input may still follow, the byte could be the start of
  // Alt+X or of a cursor key, so the decoder holds it back.
  if (KeyOpen(d)) KeyTimeout(d);
  take();
  return keys;
}

// An empty keys list states that the bytes must give nothing at all. The bytes are a std::string
// so that a case can hold a NUL, but then the length has to be given, as in std::string("a\0b",
// 3), or the string stops at the NUL.
struct Case {
  const char* what;
  std::string bytes;
  std::vector<int> keys;
};

// Extended keys are written as this base plus a number: Up is X + 72, Alt+X is X + 45.
constexpr int X = key::kExtended;

// Take care with hex escapes when adding rows: \x takes every hex digit that follows, so "\xbfa"
// would be one escape too large for a char. That is why some literals are split, as in "\xbf" "a",
// and why Alt+1 is written "\x1b\x31". Characters are expected as CP866 codes, so Ж typed as two
// UTF-8 bytes becomes the single key 134.
const Case kCases[] = {
    // Characters and control keys
    {"printable", "aZ 1~", {'a', 'Z', ' ', '1', '~'}},
    {"Enter CR, LF", "\ra\n", {13, 'a', 13}},
    {"CR LF is one Enter", "\r\n\r\n", {13, 13}},
    {"CR, CR LF, LF", "\r\r\n\n", {13, 13, 13}},
    {"Backspace ^H, DEL", "\x08\x7f", {8, 8}},
    {"Tab", "\t", {9}},
    {"Ctrl+letters", "\x01\x1a", {1, 26}},
    {"NUL is no key", std::string("a\0b", 3), {'a', 'b'}},
    {"lone Esc", "\x1b", {27}},
    {"Esc, pause, Esc", "\x1b|\x1b", {27, 27}},
    {"Esc Esc together", "\x1b\x1b", {27, 27}},
    {"three Escs", "\x1b\x1b\x1b", {27, 27, 27}},
    {"Esc, then Alt+X", "\x1b\x1bx", {27, X + 45}},
    {"Esc, then Alt+O", "\x1b\x1bO", {27, X + 24}},
    // UTF-8: Cyrillic and the rest of CP866
    {"Cyrillic", "Жж", {134, 166}},
    {"р is 224, not a prefix", "ряЁё", {224, 239, 240, 241}},
    {"CP866 symbols", "№░", {252, 176}},
    {"Unicode outside CP866", "€a😀", {'a'}},
    // xterm, CSI and SS3 forms
    {"xterm cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D", {X + 72, X + 80, X + 77, X + 75}},
    {"application cursor keys", "\x1bOA\x1bOB\x1bOC\x1bOD", {X + 72, X + 80, X + 77, X + 75}},
    {"xterm Home End", "\x1b[H\x1b[F\x1bOH\x1bOF", {X + 71, X + 79, X + 71, X + 79}},
    {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {X + 59, X + 60, X + 61, X + 62}},
    {"F5-F12", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
     {X + 63, X + 64, X + 65, X + 66, X + 67, X + 68, X + 133, X + 134}},
    {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {X + 82, X + 83, X + 73, X + 81}},
    {"Shift+Tab", "\x1b[Z", {X + 15}},
    {"keypad Enter", "\x1bOM", {13}},
    {"keypad in application mode", "\x1bOp\x1bOy\x1bOk", {'0', '9', '+'}},
    // tmux/screen and the Linux console
    {"tmux/Linux Home End", "\x1b[1~\x1b[4~", {X + 71, X + 79}},
    {"Linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {X + 59, X + 60, X + 61, X + 62, X + 63}},
    // rxvt
    {"rxvt Home End", "\x1b[7~\x1b[8~", {X + 71, X + 79}},
    {"rxvt F1-F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {X + 59, X + 60, X + 61, X + 62}},
    {"rxvt Shift+arrow is the arrow", "\x1b[a\x1b[d", {X + 72, X + 75}},
    {"rxvt Alt+Up, Alt+F1, Alt+Home", "\x1b\x1b[A\x1b\x1b[11~\x1b\x1b[7~", {X + 152, X + 104, X + 151}},
    {"ESC before Shift+Tab or the keypad: no key", "\x1b\x1b[Z\x1b\x1bOM", {}},
    {"rxvt Ctrl+arrow", "\x1bOc\x1b[5^\x1b[3$", {X + 116, X + 132, X + 83}},
    // Modified keys: Shift gives the plain key, Ctrl and Alt the PC codes
    {"Shift+Up", "\x1b[1;2A", {X + 72}},
    {"Ctrl+Left, Ctrl+Right", "\x1b[1;5D\x1b[1;5C", {X + 115, X + 116}},
    {"Alt+Up", "\x1b[1;3A", {X + 152}},
    {"Shift+F1, Ctrl+F5, Alt+F12", "\x1b[1;2P\x1b[15;5~\x1b[24;3~", {X + 84, X + 98, X + 140}},
    {"Ctrl+PgDn", "\x1b[6;5~", {X + 118}},
    {"Ctrl+Alt and Meta are dropped", "\x1b[1;7A\x1b[1;9A", {}},
    // Alt+letter (ESC + letter)
    {"Alt+X", "\x1bx", {X + 45}},
    {"Alt+Shift+X", "\x1bX", {X + 45}},
    {"Alt+Q Alt+M Alt+1", "\x1bq\x1bm\x1b\x31", {X + 16, X + 50, X + 120}},
    {"Alt+O after a pause", "\x1bO", {X + 24}},
    {"Alt+O, pause, then a letter", "\x1bO|a", {X + 24, 'a'}},
    {"Alt+Cyrillic is no key", "\x1bжa", {'a'}},
    // Cut and broken input: dropped, never a wrong key, the rest intact
    {"CSI cut by a pause", "\x1b[|A", {'A'}},
    {"CSI cut by a new sequence", "\x1b[1\x1b[B", {X + 80}},
    {"UTF-8 cut by ASCII", "\xd0z", {'z'}},
    {"UTF-8 cut by a pause", "\xd0|\x96", {}},
    {"stray continuation bytes", "\x80\xbf" "a", {'a'}},
    {"overlong and invalid UTF-8", "\xc0\xb1\xe0\x80\xaf\xf5\x80\x80\x80\xed\xa0\x80", {}},
    {"unknown finals, private and mouse-like forms", "\x1b[99~\x1b[?1;2c\x1b[200~\x1b[E\x1bOz", {}},
    {"endless parameters", "\x1b[" + std::string(300, '1') + ";" + std::string(300, '9') + "A", {}},
    {"Alt with punctuation", "\x1b." "b", {'b'}},
    {"paste of mixed keys", "ab\x1b[AЖ\r\x1bOP", {'a', 'b', X + 72, 134, 13, X + 59}},
    {"LF long after a CR is an Enter of its own", "\r|\n", {13, 13}},
    // Terminal replies and other control strings: dropped whole, never typed
    {"OSC colour reply, ST", "a\x1b]11;rgb:ffff/ffff/ffff\x1b\\b", {'a', 'b'}},
    {"OSC colour reply, BEL", "\x1b]11;rgb:0000/0000/0000\x07" "1", {'1'}},
    {"OSC 52 clipboard", "\x1b]52;c;MTAxMA==\x07\r", {13}},
    {"DCS XTGETTCAP and DECRQSS replies", "\x1bP1+r544e=787465726d\x1b\\\x1bP1$r0;1m\x1b\\0", {'0'}},
    {"APC, PM, SOS", "\x1b_G1;OK\x1b\\\x1b^12\x1b\\\x1bX34\x1b\\" "a", {'a'}},
    {"8-bit OSC and DCS", "\x9d" "11;rgb:ffff\x9c\x90" "1$r0m\x9c" "a", {'a'}},
    {"8-bit APC, PM, SOS", "\x9f" "1\x9c\x9e" "2\x9c\x98" "3\x9c" "a", {'a'}},
    {"C1 as UTF-8", "\xc2\x9d" "0;1\xc2\x9c\xc2\x9b" "A", {X + 72}},
    {"8-bit CSI and SS3", "\x9b" "B\x8f" "P", {X + 80, X + 59}},
    {"Cyrillic in a string does not end it", "\x1b]l" "ќ1\x1b\\" "a", {'a'}},
    {"CAN and SUB end a string", "\x1b]0;1\x18" "a\x1bP1\x1a" "b", {'a', 'b'}},
    {"ESC in a string starts a sequence", "\x1b]0;1\x1b[A", {X + 72}},
    {"string cut by silence", "\x1b]0;12|3", {'3'}},
    {"string that never ends", "\x1b]" + std::string(kStringMaxBytes, '1') + "ab", {'a', 'b'}},
    {"Alt+P, Alt+X stay keys", "\x1bP|\x1bX\x1bP\x1b\x1bx", {X + 25, X + 45, X + 25, 27, X + 45}},
    {"X10 mouse report", "\x1b[M !!a\x1b[M\xff\xc3\x80" "b", {'a', 'b'}},
};

// EXPECT_EQ lets the remaining rows run after a mismatch, and the row's description tells which
// one failed.
TEST(KeyDecoder, TerminalSequencesToKeyCodes) {
  for (const Case& c : kCases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.what;
}

// The second argument of Decode maps bytes 0x80 to 0xFF to Unicode, and the result still goes
// through CP866: the box line at byte 0x80 comes out as key 196.
TEST(KeyDecoder, SingleByteLocale) {
  // KOI8-R: 0xF6 is Ж, 0xD6 is ж; 0x80 is a box-drawing line.
  char32_t koi8[128] = {};
  // The table is indexed by byte minus 0x80, so 0xF6 lands in element 118.
  koi8[0xF6 - 0x80] = U'Ж';
  koi8[0xD6 - 0x80] = U'ж';
  koi8[0x80 - 0x80] = U'─';
  // Byte 0x81 has a zero entry and must give no key, while the 'a' after it still arrives.
  EXPECT_EQ(Decode("\xf6\xd6\x80\x81" "a", koi8), (std::vector<int>{134, 166, 196, 'a'}));
}

}  // namespace

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/fuzz/keydecode_check.h"

namespace {

// Inputs the fuzzer found or started from keep passing.
TEST(KeyDecoder, KeptFuzzInputs) {
  // Without this count the test would pass with both directories empty, as the loop body would
  // never run.
  int replayed = 0;
  // The paths hang off the source directory given by the build, so the working directory doesn't
  // matter. Both directories must exist, because directory_iterator throws on a missing one.
  // Subdirectories are not entered.
  for (const char* dir : {"/tests/fuzz/corpus", "/tests/fuzz/crashes"})
    for (const auto& entry : std::filesystem::directory_iterator(std::string(AI_SOURCE_DIR) + dir)) {
      // Dot files such as a .gitkeep are not inputs and must not count as replayed.
      if (!entry.is_regular_file() || entry.path().filename().string()[0] == '.') continue;
      // Binary mode keeps CR LF pairs and 0x1A bytes as they are on Windows, where text mode would
      // alter them.
      std::ifstream in(entry.path(), std::ios::binary);
      // The extra parentheses round the first iterator are needed: without them the line would
      // declare a function named bytes.
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_TRUE(CheckKeyStream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
          << entry.path();
      replayed++;
    }
  EXPECT_GT(replayed, 0);
}

}  // namespace
