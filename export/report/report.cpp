// The report as a whole: what it gathers as the protocols come, and the
// writing of its files at the end.
#include "export/report/report.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "export/files/epoch.h"
#include "export/measures/cohort.h"
#include "export/report/html.h"
#include "export/files/platform.h"
#include "export/report/page.h"
#include "export/report/sections.h"
#include "export/measures/table.h"
#include "export/read/utf8.h"
#include "intl/texts.h"

namespace report {

// The text being written, handed to its file in large pieces.
struct Buffer {
  static constexpr size_t kFlushSize = 1 << 16;
  std::string text;
  int error = 0;  // errno of the first write that failed

  void FlushTo(std::FILE* f) {
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size() && !error) error = errno ? errno : EIO;
    text.clear();
  }
  void FlushLarge(std::FILE* f) {
    if (text.size() >= kFlushSize) FlushTo(f);
  }
};

}  // namespace report

namespace {

// The raw scores, and the indices again, which have no raw score.
void RawValues(int16_t (&v)[kMeasures], const Protocol& p) {
  for (int k = 0; k < kScaleCount; k++) v[k] = p.raw[k];
  v[kMeasureIA] = p.ia;
  v[kMeasureIV] = p.iv;
}

}  // namespace

std::string ReportDate() {
  std::time_t t = SourceDateEpoch();
  std::tm tm{};
  bool fixed = t != 0;
  if (!fixed) t = std::time(nullptr);
#ifdef _WIN32
  fixed ? gmtime_s(&tm, &t) : localtime_s(&tm, &t);
#else
  fixed ? gmtime_r(&t, &tm) : localtime_r(&t, &tm);
#endif
  char s[32];
  std::strftime(s, sizeof s, "%d.%m.%Y", &tm);
  return s;
}

void report::Tally::Add(const Protocol& p, const Standing (&s)[kMeasures]) {
  int16_t v[kMeasures];
  MeasureValues(v, p);
  percent.Add(v);
  RawValues(v, p);
  raw.Add(v);
  for (int m = 0; m < kMeasures; m++)
    if (s[m].norm) {
      normed[m]++;
      levels[m][static_cast<int>(s[m].level)]++;
    }
}

HtmlReport::HtmlReport(ReportSettings settings) : settings_(std::move(settings)) {
  if (settings_.date.empty()) settings_.date = ReportDate();
  bands_.resize(settings_.bands.count());
  peers_.resize(2 * settings_.bands.count());
}

HtmlReport::~HtmlReport() {
  // A failed run's subjects' files are gone by now; so goes the folder.
  if (!folderMade_.empty()) RemoveEmptyFolder(folderMade_.c_str());
}

bool HtmlReport::Open(std::string* error) { return records_.Open(error); }

void HtmlReport::BeginFile(std::string_view file) {
  files_.emplace_back(file);
  byFile_.emplace_back();
}

void HtmlReport::Add(const Protocol& p) {
  Standing s[kMeasures];
  Standings(settings_.norms, settings_.levels, p, s);
  all_.Add(p, s);
  byFile_.back().Add(p, s);
  sexes_[p.male].Add(p, s);
  (p.age == kNoAge ? noAge_ : bands_[settings_.bands.BandOf(p.age)]).Add(p, s);
  if (p.age != kNoAge) {
    int16_t v[kMeasures];
    MeasureValues(v, p);
    peers_[p.male * settings_.bands.count() + settings_.bands.BandOf(p.age)].Add(v);
  }
  retests_.Add(records_.size(), p);
  records_.Append(p, static_cast<int>(files_.size() - 1));
}

// The file is one of those begun, the last of them with that name.
int HtmlReport::FileIndex(std::string_view file) {
  int f = static_cast<int>(files_.size()) - 1;
  while (f > 0 && files_[f] != file) f--;
  if (files_.empty() || files_[f] != file) {
    files_.emplace_back(file);
    byFile_.emplace_back();
    f = static_cast<int>(files_.size()) - 1;
  }
  return f;
}

void HtmlReport::LeaveOut(LeftOut kind, std::string_view file, long line, std::string_view why) {
  left_.push_back(Left{kind, FileIndex(file), line, std::string(why)});
}

void HtmlReport::Warn(std::string_view file, long line, std::string_view why) {
  warnings_.push_back(Left{LeftOut::kProtocol, FileIndex(file), line, std::string(why)});
}

void HtmlReport::StaleParts(const std::function<void(const std::string&)>& remove) const {
  if (folder_.empty()) return;
  FileId id;
  for (long part = parts_;; part++) {
    std::string path = folder_ + "/" + report::PartName(part);
    if (KindOfName(path, &id) != NameKind::kFile) break;
    // Only a page of a report: never a file of another kind that happens
    // to bear the name (a protocol file the run has read, say).
    constexpr std::string_view kStart = "<!DOCTYPE html>\n<html lang=\"ru\">";
    char start[kStart.size()];
    std::FILE* f = std::fopen(path.c_str(), "rb");
    bool page = f && std::fread(start, 1, sizeof start, f) == sizeof start &&
                std::string_view(start, sizeof start) == kStart;
    if (f) std::fclose(f);
    if (!page) break;
    remove(path);
  }
}

void HtmlReport::RemoveEmptyPartsFolder() const {
  if (!folder_.empty() && parts_ == 0) RemoveEmptyFolder(folder_.c_str());
}

// Where the subjects' folder is, and for a large report with pages, the
// folder made.
bool HtmlReport::PlaceParts(const std::string& name, report::Links* links, std::string* error) {
  if (name == "-") return true;
  report::PartsPlace place = report::PartsBeside(name);
  folder_ = place.path;
  if (!links->pages || static_cast<long>(records_.size()) <= kOneFileSubjects) return true;
  links->report = place.base;
  links->folder = place.folder;
  FileId id;
  bool existed = IdOfName(folder_.c_str(), &id);
  if (!MakeFolder(folder_.c_str())) {
    *error = Format(_("cannot make the folder %s: %s"), folder_.c_str(), std::strerror(errno));
    return false;
  }
  if (!existed) folderMade_ = folder_;
  return true;
}

// The named pages of the subjects in one file.
std::string HtmlReport::PageRules(const std::vector<uint32_t>& order, long from, long to) {
  std::string rules;
  Protocol p;
  int file;
  for (long id = from; id < to; id++) {
    records_.Load(order[id], &p, &file);
    std::string utf8;
    AppendUtf8(utf8, p.subjectName);
    report::NamedPage(rules, id + 1, utf8);
  }
  return rules;
}

void HtmlReport::Subjects(report::Buffer& b, std::FILE* f, const std::vector<uint32_t>& order,
                          const report::SubjectContext& c, long from, long to) {
  Protocol p;
  int file;
  for (long id = from; id < to; id++) {
    records_.Load(order[id], &p, &file);
    std::string retests = RetestBlock(order[id], c.links);
    report::SubjectSection(b.text, id + 1, files_[file], p, ContextFor(p, c), retests);
    b.FlushLarge(f);
  }
}

report::SubjectContext HtmlReport::ContextFor(const Protocol& p, const report::SubjectContext& all) const {
  if (all.ranks.n <= 1) return all;
  report::SubjectContext c = all;
  c.fallback = true;
  if (p.age == kNoAge) return c;
  size_t group = p.male * settings_.bands.count() + settings_.bands.BandOf(p.age);
  if (!peerRanks_[group]) return c;
  return report::SubjectContext{*peerRanks_[group], peerNames_[group], false, all.norms, all.cuts, all.links};
}

// A large report's subjects, a file of kSubjectsPerPart at a time.
bool HtmlReport::WriteParts(report::Buffer& b, const std::vector<uint32_t>& order, const report::SubjectContext& c,
                            const PartOpener& openPart, std::string* error) {
  const long n = static_cast<long>(records_.size());
  for (long from = 0; from < n; from += kSubjectsPerPart) {
    long to = std::min(n, from + kSubjectsPerPart);
    std::string path = folder_ + "/" + report::PartName(c.links.PartOf(from + 1));
    std::string why;
    std::FILE* part = openPart(path, &why);
    if (!part) {
      *error = why;
      return false;
    }
    parts_++;
    std::string title = "Испытуемые " + std::to_string(from + 1) + "–" + std::to_string(to) + " из " +
                        std::to_string(n);
    report::DocumentStart(b.text, title, settings_, PageRules(order, from, to));
    b.text += "<header>\n<p><a href=\"../";
    AppendUrlPath(b.text, c.links.report);
    b.text += "\">← к сводке и таблице испытуемых</a></p>\n<h1>";
    b.text += title;
    b.text += "</h1>\n</header>\n";
    Subjects(b, part, order, c, from, to);
    b.text += "</body>\n</html>\n";
    b.FlushTo(part);
  }
  return true;
}

bool HtmlReport::Write(std::FILE* out, const std::string& name, const PartOpener& openPart, std::string* error) {
  if (!records_.Written(error)) return false;
  std::vector<uint32_t> order = report::SubjectOrder(settings_.sort, records_, files_);
  const long n = static_cast<long>(records_.size());
  report::Links links;
  links.pages = !settings_.summaryOnly;
  links.table = n > 1;
  if (!PlaceParts(name, &links, error)) return false;
  retests_.Find();
  place_.assign(order.size(), 0);
  for (size_t k = 0; k < order.size(); k++) place_[order[k]] = static_cast<uint32_t>(k);
  retestList_ = RetestList(links);

  report::Buffer b;
  std::string title = "Показатели и формы агрессии, протоколов: " + std::to_string(n);
  bool pagesHere = links.pages && links.folder.empty();
  report::DocumentStart(b.text, title, settings_, pagesHere ? PageRules(order, 0, n) : "");
  Head(b.text, links.folder);
  auto flushLarge = [&] { b.FlushLarge(out); };
  // One subject's page is the whole report; with no pages (the summary
  // alone) the table's row is, since a group of one says nothing more.
  if (n > 1 || (n == 1 && !links.pages))
    Table(b.text, order, [&](std::string& to, long id) { report::SubjectHref(to, links, id); }, !links.pages,
          flushLarge);
  if (n > 1) {
    Groups(b.text, flushLarge);
    Comparisons(b.text, flushLarge);
  }
  if (!left_.empty()) LeftList(b.text, flushLarge);
  if (!warnings_.empty()) WarningList(b.text, flushLarge);

  report::Ranks ranks(all_.percent);
  report::SubjectContext context{ranks, report::kAllSubjects, false, settings_.norms, settings_.levels, links};
  peerRanks_.resize(peers_.size());
  peerNames_.resize(peers_.size());
  for (size_t g = 0; g < peers_.size(); g++) {
    if (peers_[g].size() < report::kPeersLeast) continue;
    peerRanks_[g] = std::make_unique<report::Ranks>(peers_[g]);
    int band = static_cast<int>(g) % settings_.bands.count();
    peerNames_[g] = std::string(g >= static_cast<size_t>(settings_.bands.count()) ? "мужчин" : "женщин") +
                    " в возрасте " + settings_.bands.Name(band);
  }
  if (pagesHere) Subjects(b, out, order, context, 0, n);
  b.text += "</body>\n</html>\n";
  b.FlushTo(out);
  if (!links.folder.empty() && !WriteParts(b, order, context, openPart, error)) return false;
  if (b.error) {
    *error = std::strerror(b.error);
    return false;
  }
  if (records_.Failed()) {
    *error = Format(_("its temporary file in %s failed: %s"), TemporaryFolder().c_str(), _("read error"));
    return false;
  }
  return true;
}
