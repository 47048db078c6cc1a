// The HTML report: a head with a table of every subject, a summary page
// per group of protocols, the list of what was left out, then a page per
// subject with the profile against the group and the norms, and the answer
// table. UTF-8, inline CSS and SVG, no script and nothing fetched, so that
// it opens offline and can be mailed; it prints a page a section on A4.
//
// The protocols arrive in one pass, but the table, the groups and each
// subject's place in the group need all of them: the protocols wait in a
// temporary file as fixed-size records until the end, and the groups keep
// only their counts per value (see groupstats.h).
//
// A large study would be a page no browser opens in reasonable time: past
// kOneFileSubjects subjects, FILE holds the head, the table and the groups,
// and the subjects' pages go into files of kSubjectsPerPart beside it, in
// the folder FILE's name without its extension plus "_files"
// (report.html: report_files/subjects-001.html ...), linked both ways.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/measures/cohort.h"
#include "export/measures/compare.h"
#include "export/measures/groupstats.h"
#include "export/measures/levels.h"
#include "export/measures/norms.h"
#include "export/read/protocol_reader.h"
#include "export/report/records.h"
#include "export/report/retests.h"
#include "export/report/tally.h"
#include "export/write/sink.h"

namespace report {
struct Buffer;
struct Links;
struct Ranks;
struct SubjectContext;
}  // namespace report

enum class SortOrder { kRead, kName, kDate, kFile };

struct ReportSettings {
  SortOrder sort = SortOrder::kRead;  // of the table and the subjects' pages
  AgeBands bands;
  const Norms* norms = nullptr;  // none given
  LevelCuts levels;              // of the T-scores
  std::string title;             // the organisation or study (UTF-8), or empty
  bool summaryOnly = false;      // the head, the table and the groups alone
  CompareBy compare = CompareBy::kSex;
  bool namesReplaced = false;    // by codes (--codes): the head says so
  std::string date;              // the report's date as printed; empty: today's
};

// The report's date: SOURCE_DATE_EPOCH's (UTC) when set, else today's.
std::string ReportDate();

class HtmlReport {
 public:
  static constexpr long kOneFileSubjects = 200;
  static constexpr long kSubjectsPerPart = 200;

  explicit HtmlReport(ReportSettings settings);
  HtmlReport(const HtmlReport&) = delete;
  HtmlReport& operator=(const HtmlReport&) = delete;
  ~HtmlReport();

  // Opens the temporary file for the protocols. On failure returns false
  // with the reason in *error.
  bool Open(std::string* error);

  // The protocols added from now on come from file, which is a group of
  // its own when there are several.
  void BeginFile(std::string_view file);
  void Add(const Protocol& p);
  // A damaged block, stray lines or a file that could not be read, with
  // the message standard error has for it (line 0: the file as a whole).
  void LeaveOut(LeftOut kind, std::string_view file, long line, std::string_view why);
  // A protocol added whose data cannot be right, and what is amiss.
  void Warn(std::string_view file, long line, std::string_view why);

  // Opens a subjects' file of a large report for writing, or returns
  // nullptr with the reason; whoever opens it finishes it.
  using PartOpener = std::function<std::FILE*(const std::string& path, std::string* why)>;

  // Writes the whole report to out, whose name is name ("-": standard
  // output, which takes every page). Returns false with the reason in
  // *error when the temporary file failed, or a subjects' file or its
  // folder could not be made.
  bool Write(std::FILE* out, const std::string& name, const PartOpener& openPart, std::string* error);

  // Once the report is written: gives remove the subjects' files that an
  // earlier report of that name left in its folder beyond this one's
  // (nothing links to them now, and they would go along with the report),
  // to be removed as the outputs are put in place.
  void StaleParts(const std::function<void(const std::string&)>& remove) const;
  // Once the report is in place: removes the folder when this report has
  // no pages there and nothing else is in it.
  void RemoveEmptyPartsFolder() const;

 private:
  using Tally = report::Tally;
  struct Left {
    LeftOut kind;
    int file;
    long line;
    std::string why;
  };

  using Href = std::function<void(std::string& out, long id)>;  // a subject's page, by table place
  bool PlaceParts(const std::string& name, report::Links* links, std::string* error);
  std::string PageRules(const std::vector<uint32_t>& order, long from, long to);
  void Head(std::string& o, const std::string& folder) const;
  void Table(std::string& o, const std::vector<uint32_t>& order, const Href& href, bool plain,
             const std::function<void()>& flush);
  void TableRow(std::string& o, long id, const Protocol& p, int file, const Href& href, bool plain) const;
  void FileLegend(std::string& o) const;
  void Groups(std::string& o, const std::function<void()>& flush) const;
  void Comparisons(std::string& o, const std::function<void()>& flush) const;
  // The retested in the head, and the block on each of their pages
  // ("" for a record of no retested person).
  std::string RetestList(const report::Links& links);
  std::string RetestBlock(uint32_t record, const report::Links& links);
  void LeftList(std::string& o, const std::function<void()>& flush) const;
  void WarningList(std::string& o, const std::function<void()>& flush) const;
  int FileIndex(std::string_view file);
  void Subjects(report::Buffer& b, std::FILE* f, const std::vector<uint32_t>& order,
                const report::SubjectContext& c, long from, long to);
  // The context for one subject: ranked among peers where there are enough.
  report::SubjectContext ContextFor(const Protocol& p, const report::SubjectContext& all) const;
  bool WriteParts(report::Buffer& b, const std::vector<uint32_t>& order, const report::SubjectContext& c,
                  const PartOpener& openPart, std::string* error);

  ReportSettings settings_;
  report::RecordStore records_;
  report::Retests retests_;
  std::vector<uint32_t> place_;  // each record's place in the table, from 0
  std::string retestList_;       // for the head
  std::vector<std::string> files_;  // as given
  Tally all_, sexes_[2], noAge_;    // sexes_: female, male
  std::vector<Tally> bands_, byFile_;
  std::vector<GroupStats> peers_;  // by sex and age band: [male * bands + band]
  std::vector<Left> left_;
  std::vector<Left> warnings_;  // their kind says nothing
  std::string folderMade_;  // the subjects' folder, when this run made it
  std::string folder_;      // the subjects' folder beside the report; "" for standard output
  long parts_ = 0;          // the subjects' files written there
  std::vector<std::unique_ptr<report::Ranks>> peerRanks_;  // of peers_ of kPeersLeast or more
  std::vector<std::string> peerNames_;                     // and whom they are of
};
