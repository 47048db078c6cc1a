// The run: every protocol file read once, its protocols fed to every sink
// (write/sink.h), what is left out told on standard error and to every
// sink, then the sinks finished and the outputs committed together.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/files/outputs.h"
#include "export/read/selection.h"
#include "export/write/codes.h"
#include "export/write/sink.h"

extern const char kProgram[];  // "aggression-inventory-export", as messages begin

// Tells a message on standard error as "program: message" and a line end.
// Control codes in it are shown as ? and bytes that are no UTF-8 as
// U+FFFD: a file name can neither move the cursor nor retitle the terminal.
void Tell(std::string_view message);

// Opens the outputs (every one added to outputs, each sink's among them)
// and the sinks, reads files ("-": standard input) into every sink, the
// protocols selection takes (null: all), a file named twice and a
// protocol present twice once; then finishes the sinks and commits.
// With codes, every protocol's name is replaced by its person's code
// before any sink sees it (codes is among the sinks too).
// Returns the exit status: 0; 1 when anything was left out, or nothing
// could be read (no output is then made); 2 when an output could not be
// opened or written.
int Export(const std::vector<std::string>& files, const Selection* selection,
           const std::vector<std::unique_ptr<Sink>>& sinks, Outputs& outputs, CodesFile* codes = nullptr);
