// The order of the subjects in the table and their pages, and where each
// subject's page is: in the report itself, or for a large study in the
// subjects' files beside it, linked both ways.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/report/report.h"
#include "export/report/records.h"

namespace report {

// The stored subjects in the table's order; equal keys keep the reading order.
std::vector<uint32_t> SubjectOrder(SortOrder sort, RecordStore& records, const std::vector<std::string>& files);

// A name key that sorts as a Russian reader expects: case folded, Ё after
// Е, Cyrillic after Latin.
std::u16string NameKey(std::string_view cp866);

// Where a subject's page and table row are, and how one links to the other.
struct Links {
  bool pages = true;    // subjects' pages are written (not the summary alone)
  bool table = true;    // there is a table to link back to (more than one subject)
  std::string report;   // the report's file name, from a subjects' file
  std::string folder;   // the subjects' files' folder, from the report; empty: one file
  long PartOf(long id) const { return (id - 1) / HtmlReport::kSubjectsPerPart; }
};

// The subjects' folder of a report written to name (not "-"): its name
// without the extension plus "_files", beside it.
struct PartsPlace {
  std::string base;    // the report's file name without its folder
  std::string folder;  // the subjects' folder's name
  std::string path;    // and its path
};
PartsPlace PartsBeside(const std::string& name);

// "subjects-001.html" for part 0.
std::string PartName(long part);

// The link to subject id's page (from 1), and from it to its table row.
void SubjectHref(std::string& o, const Links& l, long id);
void TableHref(std::string& o, const Links& l, long id);

}  // namespace report
