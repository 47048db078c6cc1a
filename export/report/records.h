// The report's protocols as they wait for the end of the run: fixed-size
// records in a temporary file, read back by their place in the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "export/read/protocol_reader.h"

namespace report {

class RecordStore {
 public:
  RecordStore() = default;
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;
  ~RecordStore();

  // Makes the temporary file; on failure false with the reason in *error.
  bool Open(std::string* error);
  // p as it came from file (its place among the files begun).
  void Append(const Protocol& p, int file);
  uint32_t size() const { return count_; }
  // Everything appended is in the file; else false with the reason.
  bool Written(std::string* error);
  // The index-th protocol appended; on a failed read an empty protocol,
  // file 0, and false (and Failed() from then on).
  bool Load(uint32_t index, Protocol* p, int* file);
  // A read failed, or the file has an error.
  bool Failed() const;

 private:
  std::FILE* file_ = nullptr;
  uint32_t count_ = 0;
  bool failed_ = false;
};

}  // namespace report
