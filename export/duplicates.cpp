#include "export/duplicates.h"

#include <cstring>

namespace {

// Two 64-bit lanes over text eight bytes at a time, ended by its length so
// that one field cannot run into the next.
struct Mixer {
  uint64_t a = 0x243F6A8885A308D3, b = 0x13198A2E03707344;

  void Word(uint64_t w) {
    a = (a ^ w) * 0x9E3779B97F4A7C15;
    a ^= a >> 32;
    b = (b + w) * 0xC2B2AE3D27D4EB4F;
    b ^= b >> 29;
  }
  void Text(std::string_view s) {
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      Word(w);
    }
    uint64_t w = 0;
    std::memcpy(&w, s.data() + i, s.size() - i);
    Word(w ^ (static_cast<uint64_t>(s.size()) << 56));
  }
};

}  // namespace

bool Duplicates::FirstFile(std::FILE* in, std::string_view name, std::string* first) {
  FileId id;
  if (IdOfStream(in, &id)) {
    for (size_t i = 0; i < ids_.size(); i++)
      if (SameFile(ids_[i], id)) {
        *first = names_[i];
        return false;
      }
  } else {
    id = FileId{~0ULL, names_.size(), false};  // like no other
  }
  ids_.push_back(id);
  names_.emplace_back(name);
  return true;
}

bool Duplicates::FirstProtocol(const Protocol& p, std::string_view* file, long* line) {
  // The reader checked every other line against these: the fixed texts,
  // and the answer table and scores that follow from the answers.
  Mixer m;
  for (const std::string* field : SubjectFieldValues(p)) m.Text(*field);
  m.Text(std::string_view(reinterpret_cast<const char*>(p.answers), sizeof p.answers));
  auto [at, added] = protocols_.try_emplace(Digest{m.a, m.b}, Place{static_cast<uint32_t>(names_.size() - 1), p.line});
  if (added) return true;
  *file = names_[at->second.file];
  *line = at->second.line;
  return false;
}
