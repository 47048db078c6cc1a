// Retests: the same person tested on more than one date. A person is a
// name and a birth year, the name with its case, ё as е and runs of spaces
// folded; such a person's protocols stay protocols of their own (each its
// row and its page), and each page shows them all by date with the change
// per scale, the report's head names who was tested again and when.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "export/read/protocol_reader.h"

namespace report {

// The person's name and birth year as compared, in CP866: "" for a
// protocol without a name, which is no one to find again.
std::string PersonKey(const Protocol& p);

class Retests {
 public:
  // The record-th protocol stored (its place in the run).
  void Add(uint32_t record, const Protocol& p);
  // Once every protocol is in: the people with two test dates or more.
  void Find();

  // Each retested person's records, by test date (a date that cannot be
  // read last, in reading order), the people by their first record.
  const std::vector<std::vector<uint32_t>>& people() const { return people_; }
  // The person a record is one of, or nullptr.
  const std::vector<uint32_t>* Of(uint32_t record) const;

 private:
  struct Entry {
    uint64_t person;  // a digest of the key
    long date;        // DateKey, or past every date
    uint32_t record;
  };
  std::vector<Entry> entries_;
  std::vector<std::vector<uint32_t>> people_;
  std::unordered_map<uint32_t, uint32_t> personOf_;  // record: index in people_
};

}  // namespace report
