// What one run has read, so that a file named twice is read once and a
// protocol present twice counts once: the files by their identity, the
// protocols by a digest of their lines (some 60 bytes a protocol, not the
// protocol).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "export/platform.h"
#include "export/protocol_reader.h"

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
  struct Digest {
    uint64_t a, b;
    bool operator==(const Digest& o) const { return a == o.a && b == o.b; }
  };
  struct DigestHash {
    size_t operator()(const Digest& d) const { return static_cast<size_t>(d.a); }
  };
  struct Place {
    uint32_t file;  // among names_
    long line;
  };

  std::vector<std::string> names_;  // of the files read, in order
  std::vector<FileId> ids_;         // of the same files; one like no other where unknown
  std::unordered_map<Digest, Place, DigestHash> protocols_;
};
