// What one run has read, so that a file named twice is read once and a
// protocol present twice counts once: the files by their identity, the
// protocols by a digest of their lines (24 to 48 bytes a protocol, not the
// protocol).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "export/files/platform.h"
#include "export/read/protocol_reader.h"

class Duplicates {
 public:
  // Whether the open file in, named name, was not read yet in this run;
  // from now on it is the file FirstProtocol places protocols in. If it
  // was read, *first is the name it was read by.
  bool FirstFile(std::FILE* in, std::string_view name, std::string* first);

  // Whether no protocol read so far has p's 30 lines; if one has, *file
  // and *line tell where it starts.
  bool FirstProtocol(const Protocol& p, std::string_view* file, long* line);

 private:
  // A protocol's 128-bit digest and where it was first read: its file's
  // index among names_ plus one, above its line's 40 bits (0: a free slot).
  struct Slot {
    uint64_t a, b;
    uint64_t place;
  };
  static constexpr int kLineBits = 40;

  std::vector<std::string> names_;  // of the files read, in order
  std::vector<FileId> ids_;         // of the same files; one like no other where unknown
  // Open addressing by the digest's first half, at most three quarters full.
  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  size_t used_ = 0;
};
