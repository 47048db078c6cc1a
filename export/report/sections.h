// The report's sections that stand apart from the report's own state: a
// subject's page and a group's page, and the counted words of what was
// left out.
#pragma once

#include <string>
#include <string_view>

#include "export/measures/groupstats.h"
#include "export/measures/norms.h"
#include "export/read/protocol_reader.h"
#include "export/report/report.h"
#include "export/report/numbers.h"
#include "export/report/order.h"
#include "export/report/tally.h"

namespace report {

// How a subject stands among all subjects: for each value the share below
// it plus half the share at it, in percent (the percentile rank).
struct Ranks {
  long n = 0;
  double mean[kMeasures] = {};
  int rank[kMeasures][kMaxMeasure + 1] = {};

  explicit Ranks(const GroupStats& all);
};

// A subject is ranked among the subjects of the same sex and age band
// when that group holds kPeersLeast or more, else among all.
constexpr long kPeersLeast = 30;
constexpr std::string_view kAllSubjects = "всех испытуемых отчёта";

struct SubjectContext {
  const Ranks& ranks;
  std::string_view whom;  // whom the ranks and the mean line are of, in the genitive: "всех испытуемых отчёта"
  bool fallback;          // the subject's own sex and age band were too few
  const Norms* norms;
  const LevelCuts& cuts;
  const Links& links;
};

// id is the subject's place in the table, from 1, for links to it
// (report.html#s1 is the first subject).
// retests: the block of the person's protocols by date, or "".
void SubjectSection(std::string& o, long id, std::string_view file, const Protocol& p, const SubjectContext& c,
                    std::string_view retests = "");

// How a group's page names it: kind and data for programs (data-kind,
// data-group), heading for the reader (HTML); note stands under the heading.
struct GroupName {
  std::string kind, heading;
  std::string_view data;
  std::string note;
};

// settings: for the norms (the levels' table stands only with them).
void GroupSection(std::string& o, const GroupName& name, const Tally& t, const ReportSettings& settings);

// A table row's start for measure m: <tr data-m="FA"><th>, the code in bold
// and the name, which is left out on a phone and in print.
void MeasureRowStart(std::string& o, int m);

// "низкий — ниже 40, средний — 40–59, повышенный — 60–69, высокий — 70 и выше".
void LevelRanges(std::string& o, const LevelCuts& cuts);

// The kinds of left-out blocks (LeftOut), counted: for 1, 2-4 and 5 or more.
constexpr const char* kLeftWords[3][3] = {
    {"повреждённый протокол", "повреждённых протокола", "повреждённых протоколов"},
    {"блок строк вне протоколов", "блока строк вне протоколов", "блоков строк вне протоколов"},
    {"файл не прочитан", "файла не прочитаны", "файлов не прочитаны"}};

// "2 повреждённых протокола, 1 блок строк вне протоколов".
template <class List>
void LeftCounts(std::string& o, const List& left) {
  long counts[3] = {};
  for (const auto& l : left) counts[static_cast<int>(l.kind)]++;
  bool first = true;
  for (int k = 0; k < 3; k++) {
    if (counts[k] == 0) continue;
    o += first ? "" : ", ";
    first = false;
    AddCount(o, counts[k], kLeftWords[k][0], kLeftWords[k][1], kLeftWords[k][2]);
  }
}

}  // namespace report
