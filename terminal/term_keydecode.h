// Turns the bytes a terminal sends for key presses into KeyCodes.
//
// Pure: no terminal, no locale, no heap. The reader feeds bytes one at a
// time and takes the keys that complete; when a sequence is left open
// (a lone ESC, a cut escape sequence) and no byte follows within a short
// time, it calls KeyTimeout to settle it. Every key taken is 1-511; input
// that means no key is dropped.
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
  uint8_t need;         // UTF-8 continuation bytes still to come
  char32_t least;       // smallest code point the UTF-8 length allows
  KeyCode out[4];       // keys completed, not yet taken
  uint8_t head, count;
};

void KeyDecoderInit(KeyDecoder& d, const char32_t* high);
void KeyFeed(KeyDecoder& d, uint8_t byte);
// Settles an open sequence after the short wait: a lone ESC is Esc,
// ESC O is Alt+O, anything else open is dropped.
void KeyTimeout(KeyDecoder& d);
// An incomplete sequence is waiting for more bytes.
bool KeyOpen(const KeyDecoder& d);
// The next completed key, or 0 when there is none.
KeyCode KeyTake(KeyDecoder& d);
