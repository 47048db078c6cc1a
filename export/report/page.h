// What every file of the report has: the document's start with the
// style sheet, the chart patterns and the page margins' texts.
#pragma once

#include <string>
#include <string_view>

struct ReportSettings;

namespace report {

// The document up to and including <body> and the chart patterns.
// pageRules: the named pages of the subjects in this file (NamedPage);
// furniture: the report's texts in the page margins.
void DocumentStart(std::string& o, const std::string& title, const ReportSettings& s, const std::string& pageRules,
                   bool furniture = true);

// The page rule of subject id's page (page: sN), with the name in its lower
// left margin.
void NamedPage(std::string& o, long id, std::string_view utf8);

}  // namespace report
