// The HTML report: a summary page per group of protocols, then a page per
// protocol with its profile and answer table. One self-contained file:
// UTF-8, inline CSS and SVG, no script and nothing fetched, so that it
// opens offline and can be mailed; it prints one page each on A4.
//
// The protocols arrive in one pass, but the group summaries come first:
// the protocols' sections wait in a temporary file until the end, and the
// groups keep only their counts per value (see groupstats.h).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "export/groupstats.h"
#include "export/protocol_reader.h"

class HtmlReport {
 public:
  HtmlReport() = default;
  HtmlReport(const HtmlReport&) = delete;
  HtmlReport& operator=(const HtmlReport&) = delete;
  ~HtmlReport();

  // Opens the temporary file for the protocols' sections. On failure
  // returns false with the reason in *error.
  bool Open(std::string* error);

  // The protocols added from now on come from file, which is a group of
  // its own when there are several.
  void BeginFile(std::string_view file);
  void Add(const Protocol& p);

  // Writes the whole report to out; skipped is the number of damaged
  // blocks and unreadable files left out, which the report mentions. Returns
  // false when the temporary file could not be written or read back.
  bool Write(std::FILE* out, int skipped);

 private:
  struct Group {
    std::string name;  // the file as given; empty for all files together
    GroupStats stats;
  };

  std::FILE* sections_ = nullptr;
  std::vector<Group> files_;
  long subjects_ = 0;
  std::string buffer_;  // one section at a time
};
