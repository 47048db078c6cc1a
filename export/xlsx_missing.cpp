// A build without libxlsxwriter: --xlsx is refused before any reading.
#include "export/xlsx.h"

XlsxWorkbook::~XlsxWorkbook() = default;

bool XlsxWorkbook::Open(const std::string&, std::string* error) {
  *error = "this build cannot write workbooks (it was built without libxlsxwriter)";
  return false;
}

void XlsxWorkbook::BeginFile(std::string_view) {}
void XlsxWorkbook::Add(std::string_view, const Protocol&) {}
bool XlsxWorkbook::Close(std::string*) { return false; }
