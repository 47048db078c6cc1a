// The workbook (--xlsx), written with libxlsxwriter: the protocol table
// with typed cells, the scales, the statements and the group statistics.
// The protocol rows go to disk as they come (the library's constant-memory
// mode), so that memory stays flat however many protocols there are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "export/measures/cohort.h"
#include "export/measures/compare.h"
#include "export/measures/groupstats.h"
#include "export/measures/table.h"
#include "export/read/protocol_reader.h"
#include "export/write/sink.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// The output is added by name (Outputs::Add, byName): the library writes
// the file itself.
class XlsxWorkbook : public Sink {
 public:
  // The rows a sheet holds, its header's among them.
  static constexpr unsigned kSheetRows = 1048576;

  // sheetRows: fewer than a sheet holds, for a test of what happens when
  // the protocols do not fit.
  // norms: the T-scores' and levels' columns (none: no such columns);
  // bands: the age groups of the summary, as the report's; compare: the
  // groups its comparison sets side by side, as the report's.
  explicit XlsxWorkbook(Output* output, unsigned sheetRows = kSheetRows, const TableNorms& norms = {},
                        const AgeBands& bands = {}, CompareBy compare = CompareBy::kSex)
      : Sink(output), sheetRows_(sheetRows), norms_(norms), bands_(bands), compare_(compare) {}
  ~XlsxWorkbook() override;

  // Starts the workbook, to be written to the output's path (Outputs' file
  // beside the one named).
  bool Open(std::string* error) override;

  // Each file has a group of its own in the statistics when several files
  // bring protocols.
  void BeginFile(std::string_view file) override;
  void Add(const Protocol& p) override;

  // Writes the other sheets and the file.
  bool Finish(Outputs& outputs, std::string* error) override;

 private:
  struct Group {
    std::string name;  // the file as given
    GroupStats stats;
  };

  void AddFormats();
  void WriteProtocolHead();
  void WriteScales();
  void WriteItems();
  void WriteVariables();
  void WriteSummary();
  std::vector<NamedGroup> Compared(std::string* heading) const;
  void Discard();
  bool Fail(const std::string& why, std::string* error);  // discards; false

  lxw_workbook* book_ = nullptr;
  std::vector<lxw_worksheet*> sheets_;  // the protocols, scales, statements, summary, variables
  lxw_worksheet* protocols_ = nullptr;
  lxw_format* bold_ = nullptr;
  lxw_format* date_ = nullptr;
  lxw_format* decimal_ = nullptr;
  lxw_format* decimal3_ = nullptr;  // three decimals, for p
  lxw_format* wrap_ = nullptr;
  lxw_format* head_ = nullptr;  // bold, wrapped: a head over its code
  std::string scratch_;  // the folder of the library's temporary files
  unsigned sheetRows_;
  unsigned row_ = 0;            // the protocol table's last row written
  bool full_ = false;           // a protocol found no row left
  std::vector<unsigned> widths_;  // of the protocol table's columns, in characters
  std::vector<Group> files_;
  TableNorms norms_;
  AgeBands bands_;
  CompareBy compare_;
  std::vector<Column> columns_;  // of the protocol table, in their order there
  GroupStats sexes_[2];          // female, male
  std::vector<GroupStats> ages_;  // by band, then without an age
  std::string file_;  // the file as given, of the protocols being added
  std::string text_;  // one cell's text at a time
};
