#include "terminal/term_keydecode.h"

#include "console/cp866.h"
#include "console/pckeys.h"

namespace {

enum : uint8_t { kGround, kEscape, kCsi, kCsiBracket, kSs3, kUtf8, kString, kStringEsc, kMouse };

// flags
constexpr uint8_t kOdd = 1;   // private marker, sub-parameter or intermediate
constexpr uint8_t kDrop = 2;  // the UTF-8 character being read follows ESC
constexpr uint8_t kCr = 4;    // the last byte was CR
constexpr uint8_t kMeta = 8;  // an ESC came before this one: Alt, as rxvt sends it
constexpr uint8_t kEight = 16;   // the string began with an 8-bit C1 byte, so 0x9C ends it
constexpr uint8_t kAfterC2 = 32;  // UTF-8: the string's last byte was 0xC2, the lead of C1 ST

// Control strings a terminal sends as replies (colour and clipboard queries,
// capability and setting reports) or that a paste may carry: the byte after
// ESC, and its 8-bit C1 form. Dropped whole, up to ST, BEL, CAN or SUB.
struct StringIntro {
  uint8_t esc, c1;
};
constexpr StringIntro kStrings[] = {
    {']', 0x9D},  // OSC
    {'P', 0x90},  // DCS
    {'_', 0x9F},  // APC
    {'^', 0x9E},  // PM
    {'X', 0x98},  // SOS
};
constexpr uint8_t kC1Csi = 0x9B, kC1Ss3 = 0x8F, kC1St = 0x9C;
constexpr uint8_t kBel = 0x07, kCan = 0x18, kSub = 0x1A;
// The X10 mouse report: ESC [ M and three bytes of button and position.
constexpr uint8_t kX10MouseBytes = 3;

using pckey::kAlt;
using pckey::kCtrl;
using pckey::kShift;
using pckey::WithMods;
using pckey::AltScan;
using enum pckey::FunctionScan;
using enum pckey::CursorScan;

// Scan code of a "CSI n ~" key.
int TildeScan(int n) {
  switch (n) {
    case 1: case 7: return Home;
    case 2: return Ins;
    case 3: return Del;
    case 4: case 8: return End;
    case 5: return PgUp;
    case 6: return PgDn;
    case 11: case 12: case 13: case 14: case 15: return F1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return F6 + (n - 17);
    case 23: return F11;
    case 24: return F12;
    default: return 0;
  }
}

// Scan code of a cursor-like final byte (CSI and SS3 share them).
int LetterScan(uint8_t c) {
  switch (c) {
    case 'A': return Up;
    case 'B': return Down;
    case 'C': return Right;
    case 'D': return Left;
    case 'H': return Home;
    case 'F': return End;
    case 'P': case 'Q': case 'R': case 'S': return F1 + (c - 'P');
    default: return 0;
  }
}

void Emit(KeyDecoder& d, int k) {
  if (k < 1 || k > 511 || d.count == sizeof d.out / sizeof d.out[0]) return;
  d.out[(d.head + d.count) % (sizeof d.out / sizeof d.out[0])] = static_cast<KeyCode>(k);
  d.count++;
}

void Reset(KeyDecoder& d) {
  d.state = kGround;
  d.params = 0;
  d.flags = 0;
  d.param[0] = d.param[1] = 0;
  d.need = 0;
  d.intro = 0;
  d.length = 0;
}

// ESC P and ESC X alone are also Alt+P and Alt+X: which one only silence
// right after them tells.
bool AltIntro(const KeyDecoder& d) {
  return (d.state == kString || d.state == kStringEsc) && d.length == 0 && !(d.flags & kEight) && (d.intro == 'P' || d.intro == 'X');
}

void OpenString(KeyDecoder& d, uint8_t intro, bool eight) {
  bool meta = d.flags & kMeta;
  Reset(d);
  if (meta) Emit(d, key::kEsc);
  d.state = kString;
  d.intro = intro;
  if (eight) d.flags |= kEight;
}

// A C1 control, as a raw byte in UTF-8 input or as a UTF-8 character.
void C1(KeyDecoder& d, char32_t c, bool eight) {
  for (const StringIntro& s : kStrings)
    if (c == s.c1) return OpenString(d, s.esc, eight);
  if (c == kC1Csi) d.state = kCsi;
  else if (c == kC1Ss3) d.state = kSs3;
  // any other C1 control, a stray ST among them, is no key
}

bool StringIntroByte(uint8_t c) {
  for (const StringIntro& s : kStrings)
    if (c == s.esc) return true;
  return false;
}

void InString(KeyDecoder& d, uint8_t c) {
  bool afterC2 = d.flags & kAfterC2;
  d.flags &= static_cast<uint8_t>(~kAfterC2);
  if (c == kBel || c == kCan || c == kSub || (c == kC1St && ((d.flags & kEight) || afterC2))) {
    Reset(d);
  } else if (c == 0x1B) {
    d.state = kStringEsc;
  } else if (++d.length >= kStringMaxBytes) {
    Reset(d);  // never ended: what follows is keys again
  } else if (c == 0xC2 && !d.high) {
    d.flags |= kAfterC2;
  }
}

// Modifier bits of an xterm "n;m" parameter pair, or -1 for a bad one.
int Modifier(const KeyDecoder& d, int index) {
  if (d.params <= index) return 0;
  int m = d.param[index];
  return m >= 1 ? m - 1 : -1;
}

void FinishCsi(KeyDecoder& d, uint8_t c) {
  int k = 0;
  int alt = (d.flags & kMeta) ? kAlt : 0;
  if (d.flags & kOdd) {
    k = 0;
  } else if (c == '~' || c == '^' || c == '$' || c == '@') {
    int scan = d.params >= 1 ? TildeScan(d.param[0]) : 0;
    int mod = c == '^' ? kCtrl : c == '$' ? kShift : c == '@' ? kCtrl | kShift : Modifier(d, 1);
    if (d.params > 2 || (c != '~' && d.params > 1)) mod = -1;
    if (scan && mod >= 0) k = WithMods(scan, mod | alt);
  } else if (c == 'Z') {
    k = d.params == 0 && !alt ? key::kShiftTab : 0;
  } else if (c >= 'a' && c <= 'd') {  // rxvt: Shift+cursor key
    k = d.params == 0 ? WithMods(LetterScan(static_cast<uint8_t>(c - 'a' + 'A')), kShift | alt) : 0;
  } else if (int scan = LetterScan(c)) {
    int mod = d.params == 2 && d.param[0] == 1 ? Modifier(d, 1) : d.params == 0 ? 0 : -1;
    if (mod >= 0) k = WithMods(scan, mod | alt);
  }
  Reset(d);
  Emit(d, k);
}

void FinishSs3(KeyDecoder& d, uint8_t c) {
  int k = 0;
  int alt = (d.flags & kMeta) ? kAlt : 0;
  int mod = d.params == 0 ? 0 : d.params == 1 ? Modifier(d, 0) : d.param[0] == 1 ? Modifier(d, 1) : -1;
  if (d.params > 2 || (d.flags & kOdd)) mod = -1;
  if (mod < 0) {
    k = 0;
  } else if (int scan = LetterScan(c)) {
    k = WithMods(scan, mod | alt);
  } else if (c >= 'a' && c <= 'd') {  // rxvt: Ctrl+cursor key
    k = mod == 0 ? WithMods(LetterScan(static_cast<uint8_t>(c - 'a' + 'A')), kCtrl | alt) : 0;
  } else if (mod == 0 && !alt) {
    // The keypad in application mode.
    if (c == 'M') k = key::kEnter;
    else if (c >= 'j' && c <= 'y') k = "*+,-./0123456789"[c - 'j'];
    else if (c == 'X') k = '=';
  }
  Reset(d);
  Emit(d, k);
}

// Gathers CSI and SS3 parameters; false when c ends the sequence.
bool Parameter(KeyDecoder& d, uint8_t c) {
  if (c >= '0' && c <= '9') {
    if (d.params == 0) d.params = 1;
    if (d.params <= 2) {
      uint16_t& p = d.param[d.params - 1];
      p = p >= 1000 ? 9999 : static_cast<uint16_t>(p * 10 + (c - '0'));
    }
    return true;
  }
  if (c == ';') {
    if (d.params == 0) d.params = 1;
    if (d.params < 3) d.params++;
    return true;
  }
  if (c == ':' || (c >= '<' && c <= '?') || (c >= ' ' && c <= '/' && c != '$')) {
    d.flags |= kOdd;
    return true;
  }
  return false;
}

void Character(KeyDecoder& d, char32_t u) {
  if (u >= 0x80 && u <= 0x9F) return C1(d, u, false);
  int code = cp866::FromUnicode(u);
  if (code >= 128 && code <= 255) Emit(d, code);
}

void Ground(KeyDecoder& d, uint8_t c) {
  // CR LF, as telnet and some serial lines send for Enter, is one Enter.
  bool afterCr = d.flags & kCr;
  d.flags &= static_cast<uint8_t>(~kCr);
  if (c == '\r') d.flags |= kCr;
  if (c == '\n' && afterCr) return;
  if (c == 0x1B) {
    Reset(d);
    d.state = kEscape;
  } else if (c == '\r' || c == '\n') {
    Emit(d, key::kEnter);
  } else if (c == 0x7F) {
    Emit(d, key::kBackspace);
  } else if (c < 0x80) {
    Emit(d, c);  // 0 is no key and is dropped there
  } else if (d.high) {
    Character(d, d.high[c - 0x80]);
  } else if (c <= 0x9F) {
    C1(d, c, true);  // no UTF-8 byte can start with these
  } else if (c >= 0xC2 && c <= 0xF4) {
    d.state = kUtf8;
    d.need = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    d.rune = c & (c < 0xE0 ? 0x1F : c < 0xF0 ? 0x0F : 0x07);
    d.least = d.need == 1 ? 0x80 : d.need == 2 ? 0x800 : 0x10000;
  }
}

}  // namespace

void KeyDecoderInit(KeyDecoder& d, const char32_t* high) {
  d = KeyDecoder{};
  d.high = high;
  Reset(d);
}

void KeyFeed(KeyDecoder& d, uint8_t c) {
  switch (d.state) {
    case kGround:
      Ground(d, c);
      return;
    case kEscape: {
      bool meta = d.flags & kMeta;
      if (c == '[') {
        d.state = kCsi;
      } else if (c == 'O') {
        d.state = kSs3;
      } else if (StringIntroByte(c)) {
        OpenString(d, c, false);
      } else if (c == 0x1B) {
        // ESC ESC: Alt+Esc or Alt with a sequence (rxvt), or Esc twice;
        // the next byte tells. A third ESC settles the first as Esc.
        if (meta) Emit(d, key::kEsc);
        d.flags |= kMeta;
      } else if (int scan = AltScan(c)) {
        Reset(d);
        if (meta) Emit(d, key::kEsc);
        Emit(d, key::kExtended + scan);
      } else if (c >= 0x80 && !d.high) {
        Reset(d);  // Alt with a non-ASCII character: no PC key
        if (meta) Emit(d, key::kEsc);
        Ground(d, c);
        if (d.state == kUtf8) d.flags |= kDrop;
      } else {
        Reset(d);  // Alt with a key the PC has no code for
        if (meta) Emit(d, key::kEsc);
      }
      return;
    }
    case kCsi:
      if (c == '[' && d.params == 0 && !(d.flags & kOdd)) {
        d.state = kCsiBracket;
      } else if (Parameter(d, c)) {
      } else if (c == 'M' && d.params == 0 && !(d.flags & kOdd)) {
        Reset(d);
        d.state = kMouse;
        d.need = kX10MouseBytes;
      } else if (c >= 0x40 && c <= 0x7E) {
        FinishCsi(d, c);
      } else if (c == '$') {
        FinishCsi(d, c);
      } else {
        Reset(d);  // broken off: drop it, and read the byte afresh
        Ground(d, c);
      }
      return;
    case kCsiBracket: {  // Linux console F1-F5: ESC [ [ A .. E
      int alt = (d.flags & kMeta) ? kAlt : 0;
      Reset(d);
      if (c >= 'A' && c <= 'E') Emit(d, WithMods(F1 + (c - 'A'), alt));
      else if (c < 0x20 || c >= 0x7F) Ground(d, c);
      return;
    }
    case kSs3:
      if (Parameter(d, c)) {
      } else if (c >= 0x40 && c <= 0x7E) {
        FinishSs3(d, c);
      } else {
        Reset(d);
        Ground(d, c);
      }
      return;
    case kUtf8:
      if ((c & 0xC0) != 0x80) {
        Reset(d);  // cut short: the character is lost, the byte is not
        Ground(d, c);
        return;
      }
      d.rune = (d.rune << 6) | (c & 0x3F);
      if (--d.need) return;
      {
        char32_t u = d.rune;
        bool drop = (d.flags & kDrop) || u < d.least ||
                    (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF;
        Reset(d);
        if (!drop) Character(d, u);
      }
      return;
    case kString:
      InString(d, c);
      return;
    case kStringEsc:
      if (c == '\\') {
        Reset(d);  // ST
      } else {
        // ESC and anything else ends the string and begins a sequence;
        // right after ESC P or ESC X it was Alt+P or Alt+X.
        int alt = AltIntro(d) ? AltScan(d.intro) : 0;
        Reset(d);
        if (alt) Emit(d, key::kExtended + alt);
        d.state = kEscape;
        KeyFeed(d, c);
      }
      return;
    case kMouse:
      if (--d.need == 0) Reset(d);
      return;
  }
  Reset(d);
}

void KeyTimeout(KeyDecoder& d) {
  bool meta = d.flags & kMeta;
  bool altO = d.state == kSs3 && d.params == 0 && !(d.flags & kOdd);
  bool esc = d.state == kEscape;
  int alt = AltIntro(d) ? AltScan(d.intro) : 0;
  Reset(d);
  if (meta) Emit(d, key::kEsc);
  if (esc) Emit(d, key::kEsc);
  if (altO) Emit(d, key::kExtended + 24);  // Alt+O
  if (alt) Emit(d, key::kExtended + alt);
}

bool KeyOpen(const KeyDecoder& d) { return d.state != kGround || (d.flags & kCr); }

int KeyWaitMs(const KeyDecoder& d) {
  bool inString = (d.state == kString || d.state == kStringEsc) && !AltIntro(d);
  return inString ? kStringWaitMs : kKeyWaitMs;
}

KeyCode KeyTake(KeyDecoder& d) {
  if (d.count == 0) return 0;
  KeyCode k = d.out[d.head];
  d.head = static_cast<uint8_t>((d.head + 1) % (sizeof d.out / sizeof d.out[0]));
  d.count--;
  return k;
}
