// The properties the key decoder keeps on any input, shared by the fuzz
// target and the test that replays kept inputs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "terminal/term_keydecode.h"

// The first byte picks the input charset (bit 0: a single-byte table) and
// whether 0xFF stands for a pause (bit 1); the rest is what the terminal
// sent. Returns false when a property breaks.
inline bool CheckKeyStream(const uint8_t* data, size_t size) {
  static char32_t koi8[128];
  for (int i = 0; i < 128; i++) koi8[i] = i < 64 ? 0x2500 + i : 0x0410 + (i - 64);
  if (size == 0) return true;
  KeyDecoder d;
  KeyDecoderInit(d, (data[0] & 1) ? koi8 : nullptr);
  bool pauses = data[0] & 2;
  // No key out of range, and no more keys than one byte can finish (an
  // ESC left open and the key the byte completes).
  auto take = [&](int most) {
    int n = 0;
    while (KeyCode k = KeyTake(d))
      if (k < 1 || k > 511 || ++n > most) return false;
    return true;
  };
  for (size_t i = 1; i < size; i++) {
    if (pauses && data[i] == 0xFF) {
      KeyTimeout(d);
      if (KeyOpen(d) || !take(2)) return false;
      continue;
    }
    KeyFeed(d, data[i]);
    if (!take(2)) return false;
  }
  KeyTimeout(d);
  return !KeyOpen(d) && take(2);
}
