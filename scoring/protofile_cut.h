#pragma once
// Cutting one protocol's recovery copy out of the recovery file, which
// other instances append to and cut their own copies out of meanwhile.
// The search and the move are the same on every platform; the file calls
// are the platform's.

#include <cstdint>

#include "scoring/protofile.h"

// The calls the cut needs on a file the caller has opened and locked.
struct CutFile {
  void* file;
  bool (*readAt)(void* file, int64_t at, char* into, int32_t length);
  bool (*writeAt)(void* file, int64_t at, const char* from, int32_t length);
};

// Where text stands in the file, at latest or before it: the copy began at
// latest when it was written, and copies cut out before it since have moved
// it down. -1 when it is no longer there.
int64_t FindCopy(const CutFile& f, const ProtocolText& text, int64_t latest, int64_t end);

// Moves the end - (at + text.length) bytes behind the copy at at down over
// it; the caller then shortens the file to end - text.length. A move cut
// short loses nothing: what it wrote repeats bytes that are still behind.
bool MoveOver(const CutFile& f, const ProtocolText& text, int64_t at, int64_t end);
