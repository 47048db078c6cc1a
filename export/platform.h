// What the exporter asks of the system that differs between platforms:
// the platform's export/platform_*.cpp answers.
#pragma once

#include <cstdint>
#include <cstdio>

// Which file an open stream or a name stands for. Two ids are equal when
// they are the same file, whatever names lead to it.
struct FileId {
  uint64_t device;  // the device, or the volume's serial number
  uint64_t file;    // the inode, or the file index on the volume
  bool regular;     // a regular file (not a terminal, pipe, device or folder)
};

bool IdOfStream(std::FILE* stream, FileId* id);
bool IdOfName(const char* name, FileId* id);

inline bool SameFile(const FileId& a, const FileId& b) { return a.device == b.device && a.file == b.file; }

// Standard input and output carry bytes as they are: no CR added before an
// LF of the CSV, none taken from a protocol read from standard input.
void BinaryStandardStreams();

// A scratch file, read and written in binary, that is gone once closed (the
// report's sections while the group summary that precedes them is built).
// Windows' C library would make it in the drive's root, where a user
// without administrator rights may not create files: there it goes to the
// user's temporary folder.
std::FILE* TemporaryFile();

// Makes the folder unless it is there already; false, with errno, when it
// cannot be made or the name is taken by something else.
bool MakeFolder(const char* name);
