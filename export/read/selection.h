// Which protocols a run exports: --from and --to (the test date, both
// days included) and --match (a part of the name or the profession, in
// any case). The CSV, the report and the workbook all take the same ones.
#pragma once

#include <string>
#include <string_view>

struct Protocol;

class Selection {
 public:
  // Set from the options' values; false, with the reason, on a date that
  // cannot be read or an empty text.
  bool From(std::string_view date, std::string* error);
  bool To(std::string_view date, std::string* error);
  bool Match(std::string_view utf8, std::string* error);

  bool all() const { return from_ == 0 && to_ == 0 && match_.empty(); }
  // False when a date is given and the span is empty.
  bool Possible() const { return from_ == 0 || to_ == 0 || from_ <= to_; }

  // Whether p is exported. With a date bound, a protocol whose test date
  // cannot be read is not.
  bool Takes(const Protocol& p) const;

 private:
  long from_ = 0, to_ = 0;  // yyyymmdd; 0 for none
  std::u32string match_;    // folded to lower case
};
