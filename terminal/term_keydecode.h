// Turns the bytes a terminal sends for key presses into KeyCodes.
//
// Pure: no terminal, no locale, no heap. The reader feeds bytes one at a
// time and takes the keys that complete; when a sequence is left open
// (a lone ESC, a cut escape sequence) and no byte follows within a short
// time (KeyWaitMs), it calls KeyTimeout to settle it. Every key taken is
// 1-511; input that means no key is dropped, terminal replies (strings up to
// their terminator, mouse reports) whole.
#pragma once

#include <cstdint>

#include "console/keys.h"

struct KeyDecoder {
  // Unicode of the bytes 128-255 in a single-byte locale (0: none);
  // nullptr means the input is UTF-8.
  const char32_t* high;
  uint8_t state;        // where in a sequence the decoder stands
  uint8_t params;       // numeric parameters seen in a CSI/SS3 sequence
  uint8_t flags;        // private marker or intermediate byte seen
  uint16_t param[2];    // the first two, saturated
  char32_t rune;        // UTF-8 code point being gathered
  uint8_t need;         // UTF-8 continuation bytes, or mouse report bytes, still to come
  uint8_t intro;        // the byte after ESC that opened a control string
  uint16_t length;      // bytes of the control string dropped so far
  char32_t least;       // smallest code point the UTF-8 length allows
  KeyCode out[4];       // keys completed, not yet taken
  uint8_t head, count;
};

void KeyDecoderInit(KeyDecoder& d, const char32_t* high);
void KeyFeed(KeyDecoder& d, uint8_t byte);
// Settles an open sequence after the wait: a lone ESC is Esc, ESC O, ESC P
// and ESC X are Alt+O, Alt+P and Alt+X, anything else open is dropped; a CR
// no longer pairs with a later LF.
void KeyTimeout(KeyDecoder& d);
// An incomplete sequence, or a CR that an LF may still join, is waiting for
// more bytes.
bool KeyOpen(const KeyDecoder& d);
// How long to wait for the next byte of what is open before KeyTimeout.
int KeyWaitMs(const KeyDecoder& d);

// Input silent this long ends what it has begun: a key's sequence comes in
// one piece, so this only covers a slow line, and Esc still answers at once.
constexpr int kKeyWaitMs = 25;
// A terminal's reply string may come in several pieces over a network; one
// that never ends gives the keyboard back after this much silence, or after
// kStringMaxBytes.
constexpr int kStringWaitMs = 250;
constexpr int kStringMaxBytes = 4096;
// The next completed key, or 0 when there is none.
KeyCode KeyTake(KeyDecoder& d);
// Whether KeyTake has a key.
inline bool KeyReady(const KeyDecoder& d) { return d.count > 0; }
