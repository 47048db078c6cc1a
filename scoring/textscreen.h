// The instruction and protocol screens, and the plain clear of the title
// screen's F1.
#pragma once

#include <cstdint>

#include "scoring/protofile.h"

constexpr int16_t kTextClear = 0;
constexpr int16_t kTextInstruction = 1;
constexpr int16_t kTextProtocol = 2;

// Any kind but the instruction and the protocol screen only clears.
void ShowTextScreen(int16_t kind);

// The instructions; once they are left, protokol.txt is created if it is
// missing and its length noted in protocolStart.
void ShowInstructionScreen();
// The protocol read back from protokol.txt at protocolStart, or text from
// memory when the file cannot be read back (a write-only file); when the
// append failed (not saved), text from memory under a warning.
void ShowProtocolScreen(const ProtocolText* text, bool saved);
// A line about protokol.txt at the position, in the warning colours; the
// colours are put back.
void WriteWarning(const char* text);

// Byte offset in protokol.txt where this administration's protocol begins.
extern int32_t protocolStart;

// The protocol as read back for the protocol screen: 29 lines of at most
// 59 characters each (a longer file line takes several).
constexpr int16_t kProtocolLines = 29;
constexpr int16_t kProtocolLineSize = 71;
constexpr int16_t kProtocolReadLimit = 60;
extern char protocolLineBuffers[kProtocolLines][kProtocolLineSize];
extern char* protocolLines[kProtocolLines];
