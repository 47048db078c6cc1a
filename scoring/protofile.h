// protokol.txt on disk. A protocol is composed in memory and appended whole,
// so that neither a crash nor a second instance in the same folder can
// leave half a protocol or interleave two.
#pragma once

#include <cstdint>

constexpr const char* kProtocolFile = "protokol.txt";
constexpr int kProtocolMax = 2048;  // bytes; a protocol takes at most 1268 + 124 + 44

// The protocol of the current administration as it goes to the disk:
// CP866 with CR LF line ends.
struct ProtocolText {
  char bytes[kProtocolMax];
  int32_t length;
};

// The last protocol composed, and whether it reached the disk. The protocol
// screen shows it from here when it did not.
extern ProtocolText lastProtocol;
extern bool lastProtocolSaved;

// Appends text to protokol.txt with one write under an advisory lock and
// makes it durable; *start receives the offset at which it landed. Returns
// false on any failure; a write or flush that failed is undone, so the file
// keeps what it held before.
bool AppendProtocol(const ProtocolText& text, int32_t* start);
