#include "export/read/duplicates.h"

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
  uint64_t answers[2] = {};
  for (int i = 0; i < kItemCount; i++) answers[i / 64] |= static_cast<uint64_t>(p.answers[i] != 0) << (i % 64);
  m.Word(answers[0]);
  m.Word(answers[1]);

  if (4 * (used_ + 1) > 3 * slots_.size()) {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    for (const Slot& s : old)
      if (s.place != 0) {
        size_t at = s.a & (slots_.size() - 1);
        while (slots_[at].place != 0) at = (at + 1) & (slots_.size() - 1);
        slots_[at] = s;
      }
  }
  size_t at = m.a & (slots_.size() - 1);
  for (; slots_[at].place != 0; at = (at + 1) & (slots_.size() - 1))
    if (slots_[at].a == m.a && slots_[at].b == m.b) {
      *file = names_[(slots_[at].place >> kLineBits) - 1];
      *line = static_cast<long>(slots_[at].place & ((uint64_t{1} << kLineBits) - 1));
      return false;
    }
  slots_[at] = Slot{m.a, m.b, static_cast<uint64_t>(names_.size()) << kLineBits | static_cast<uint64_t>(p.line)};
  used_++;
  return true;
}
