// The instruction and protocol screens, and the plain clear of the title
// screen's F1.
#pragma once

#include <cstdint>

#include "console/keys.h"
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
// memory when the file cannot be read back (a write-only file).
void ShowProtocolScreen(const ProtocolText* text);
// The protocol that was not saved, from memory, under a warning line that
// says why and names F2; above it, where its recovery copy went. From the
// page at *first. Returns F2, with the help line blank for the wait of a
// new try, or Esc once leaving without saving is confirmed (the screen
// closed, as ShowProtocolScreen leaves it).
KeyCode ShowUnsavedProtocol(const ProtocolText& text, SaveCause cause, const RecoveryCopy& copy, int16_t* first);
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
// The not-saved screen's lines: the notice about the copy, then the
// protocol's; the notice takes at most kNoticeLines.
constexpr int16_t kNoticeLines = 12;
extern const char* unsavedLines[kNoticeLines + kProtocolLines];
