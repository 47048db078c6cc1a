// Numbers and counted words as the report's Russian text writes them.
#pragma once

#include <string>
#include <string_view>

#include "export/read/protocol_reader.h"

namespace report {

void AddInt(std::string& o, long v);
// One decimal and a decimal comma, as Russian text has it: 46,0.
void AddDecimal(std::string& o, double v);
// Four decimals and a point, for data attributes that programs read.
void AddData(std::string& o, double v);
// The shortest form, for SVG coordinates.
void AddX(std::string& o, double v);

// "1 протокол", "3 протокола", "11 протоколов": the word for 1, for 2-4
// and for 5 and more.
void AddCount(std::string& o, long n, const char* one, const char* few, const char* many);

// <tag>text</tag>, the text already HTML.
void Cell(std::string& o, std::string_view tag, std::string_view text);

// A protocol's test date, shown as dd.mm.yyyy where it reads as a date,
// else as typed.
void AddTestDate(std::string& o, const Protocol& p);

// A file as the text names it: standard input, given as -, in words.
void FileName(std::string& o, std::string_view file);

}  // namespace report
