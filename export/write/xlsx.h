// The workbook (--xlsx), written with libxlsxwriter: the protocol table
// with typed cells, the scales, the statements and the group statistics.
// The protocol rows go to disk as they come (the library's constant-memory
// mode), so that memory stays flat however many protocols there are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "export/measures/groupstats.h"
#include "export/read/protocol_reader.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class XlsxWorkbook {
 public:
  // The rows a sheet holds, its header's among them.
  static constexpr unsigned kSheetRows = 1048576;

  // sheetRows: fewer than a sheet holds, for a test of what happens when
  // the protocols do not fit.
  explicit XlsxWorkbook(unsigned sheetRows = kSheetRows) : sheetRows_(sheetRows) {}
  XlsxWorkbook(const XlsxWorkbook&) = delete;
  XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;
  ~XlsxWorkbook();

  // Starts the workbook, to be written to the file path (Outputs' file
  // beside the one named); on failure returns false with the reason.
  bool Open(const std::string& path, std::string* error);

  // The protocols added from now on come from file, which has a group of
  // its own in the statistics when several files bring protocols.
  void BeginFile(std::string_view file);
  void Add(std::string_view file, const Protocol& p);

  // Writes the other sheets and the file; false with the reason when the
  // workbook could not be written whole.
  bool Close(std::string* error);

 private:
  struct Group {
    std::string name;  // the file as given
    GroupStats stats;
  };

  void WriteScales();
  void WriteItems();
  void WriteSummary();
  void Discard();
  bool Fail(const std::string& why, std::string* error);  // discards; false

  lxw_workbook* book_ = nullptr;
  std::vector<lxw_worksheet*> sheets_;  // the protocols, scales, statements, summary
  lxw_worksheet* protocols_ = nullptr;
  lxw_format* bold_ = nullptr;
  lxw_format* date_ = nullptr;
  lxw_format* decimal_ = nullptr;
  lxw_format* wrap_ = nullptr;
  std::string scratch_;  // the folder of the library's temporary files
  unsigned sheetRows_;
  unsigned row_ = 0;            // the protocol table's last row written
  bool full_ = false;           // a protocol found no row left
  std::vector<unsigned> widths_;  // of the protocol table's columns, in characters
  std::vector<Group> files_;
  std::string text_;  // one cell's text at a time
};
