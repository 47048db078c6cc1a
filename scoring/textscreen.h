// The instruction and protocol screens, and the plain clear of the title
// screen's F1.
#pragma once

#include <cstdint>

constexpr int16_t kTextClear = 0;
constexpr int16_t kTextInstruction = 1;
constexpr int16_t kTextProtocol = 2;

void ShowTextScreen(int16_t kind);

// Byte offset in protokol.txt where this administration's protocol begins.
extern int32_t protocolStart;
