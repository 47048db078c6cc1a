/*
 * Feeds ReadLine byte by byte through NextByte, whose one-byte lookahead stays in the source, so
 * successive reads must go on with the same ByteSource.
 */
#include "scoring/readback.h"

namespace {

int16_t RawByte(ByteSource& s) {
  if (s.file) {
    int c = fgetc(s.file);
    return static_cast<int16_t>(c == EOF ? -1 : c);
  }
  if (s.next >= s.length) return -1;
  return static_cast<unsigned char>(s.bytes[s.next++]);
}

}  // namespace

ByteSource FileSource(FILE* file) { return ByteSource{file, nullptr, 0, 0, -1}; }

ByteSource MemorySource(const char* bytes, int32_t length) {
  return ByteSource{nullptr, bytes, length, 0, -1};
}

int16_t NextByte(ByteSource& s) {
  int16_t c = s.pending;
  if (c >= 0)
    s.pending = -1;
  else
    c = RawByte(s);
  if (c != 13) return c;
  // In CR CR LF the second CR becomes pending and still pairs with its LF on the next call; at the
  // end, -1 leaves nothing pending.
  int16_t after = RawByte(s);
  if (after == 10) return 10;
  s.pending = after;  // a CR not followed by LF passes as it is
  return 13;
}

bool ReadLine(char* buf, int16_t limit, ByteSource& source) {
  int16_t n = 0;
  while (n < limit - 1) {
    int16_t c = NextByte(source);
    if (c < 0) break;
    buf[n++] = static_cast<char>(c);
    if (c == 10) break;
  }
  if (n == 0) return false;
  buf[n] = '\0';
  return true;
}
