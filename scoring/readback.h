// Reading protokol.txt back line by line, from the file or from the
// protocol kept in memory. The file is read as bytes and CR LF becomes one
// line feed here, so the result is the same on every platform.
#pragma once

#include <cstdint>
#include <cstdio>

// Where the bytes come from: an open file (read in binary), or memory.
struct ByteSource {
  FILE* file;          // nullptr for memory
  const char* bytes;   // memory: the bytes and their number
  int32_t length;
  int32_t next;        // memory: index of the next byte
  int16_t pending;     // a byte read ahead after a lone CR, or -1
};

ByteSource FileSource(FILE* file);
ByteSource MemorySource(const char* bytes, int32_t length);

// The next byte with CR LF turned into LF, or -1 at the end.
int16_t NextByte(ByteSource& source);

// Stores bytes from buf[0] until it has stored a line feed, or limit - 1
// bytes, or the source ends, then a NUL. When the source ends before the
// first byte nothing is stored, not even the NUL. Returns whether anything
// was stored.
bool ReadLine(char* buf, int16_t limit, ByteSource& source);
