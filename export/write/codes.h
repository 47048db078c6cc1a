// Pseudonyms for research (--codes FILE): every person's name is replaced
// by a code in every output, and the profession left out, so that the
// outputs can be shared while the psychologist keeps FILE. The same person
// (name and birth year) keeps the same code in every run: FILE is read
// first, and written again at the end with the people new to it, through
// the outputs' commit like every other output.
//
//   code,name,birth_year
//   P0001,Иванова Анна,1985
//
// UTF-8, the header as above; ; instead of , (as a spreadsheet in a
// Russian locale saves it) is read too. New codes are P and four digits
// or more, after the highest such code in FILE.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "export/read/protocol_reader.h"
#include "export/write/sink.h"

class CodesFile : public Sink {
 public:
  explicit CodesFile(Output* output) : Sink(output) {}

  // Reads FILE, named as given; a file that does not exist yet is an empty
  // table. False with "FILE:LINE: what" (or "FILE: what") in *error.
  bool Load(const std::string& file, std::string* error);

  // The protocol's name replaced by its person's code, a new one for a
  // new person; the profession emptied.
  void Replace(Protocol& p);

  // Loads the output's file, once the outputs were checked (it is no
  // protocol file) and before anything is read.
  bool Open(std::string* error) override { return Load(output()->name(), error); }
  void BeginFile(std::string_view) override {}
  void Add(const Protocol&) override {}
  // Writes the table, the new people after the old.
  bool Finish(Outputs& outputs, std::string* error) override;

  size_t people() const { return rows_.size(); }

 private:
  struct Person {
    std::string code, name, birthYear;  // UTF-8
  };
  std::vector<Person> rows_;
  std::map<std::string, size_t> byPerson_;  // name and birth year: the row
  std::map<std::string, size_t> byCode_;
  long next_ = 1;  // the number of the next new code
};
