// The instruction text shown to the subject before the first item.
#pragma once

#include <cstdint>

constexpr int16_t kInstructionLineCount = 14;

// CP866, each line ending with one line feed.
extern const char* const instructionLines[kInstructionLineCount];
