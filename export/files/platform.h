// What the exporter asks of the system that differs between platforms:
// the platform's export/files/platform_*.cpp answers. Names are UTF-8 (on
// Windows through the exporter's manifest).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#ifdef _WIN32
// UTF-8 to UTF-16 and back, for the calls that have only a wide form (and
// the results program's console).
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
#endif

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

// What a name stands for, as an output sees it.
enum class NameKind {
  kMissing,  // nothing by that name (yet)
  kFile,     // a regular file: *id is filled
  kFolder,
  kStream,   // a terminal, pipe or device: written as it is
};
NameKind KindOfName(const std::string& name, FileId* id);

// Whether two names in one folder are one file's: alike, or on Windows
// alike but for the case of ASCII letters.
bool SameLeaf(const std::string& a, const std::string& b);

// The name a file is replaced under, in *target: symbolic links followed,
// so that a link stays a link, also one to a file not made yet. The name
// itself where there is none to follow. False, with *why, for links that
// lead round in a loop.
bool ReplacedName(const std::string& name, std::string* target, std::string* why);

// Why no file can be made under target, a name that is free: its last
// part or the whole too long for the file system; empty when it can be.
std::string NewNameRefusal(const std::string& target);

// Standard input and output carry bytes as they are: no CR added before an
// LF of the CSV, none taken from a protocol read from standard input. A
// standard stream that was closed is given the null device, so that no
// file opened later takes its place. False when standard output was closed.
bool PrepareStandardStreams();

// The null device's name; writing there is discarding, never a clash.
extern const char kNullDevice[];

// A new file in target's folder, under a name of its own, open for
// writing in binary; its name in *temp. It gets target's permissions, and
// its owner and group where the user may give them (root), when target
// exists. On failure nullptr, the reason in *why. The file is
// removed if the exporter is ended before Replace or Remove by a signal
// (on Windows Ctrl+C, Ctrl+Break or the console window's closing).
std::FILE* CreateBeside(const std::string& target, std::string* temp, std::string* why);

// Why target, an existing file, may not be replaced: it is read-only for
// the user, or (Windows) held by another program; empty when it may.
std::string ReplaceRefusal(const std::string& target);

// Puts file in target's place, replacing target; false with *why.
bool Replace(const std::string& file, const std::string& target, std::string* why);
void Remove(const std::string& file);

// Has a written file's bytes reach the disk before it replaces another,
// so that a power cut leaves the old file or the new one, never an empty
// one; false with *why.
bool SyncFile(const std::string& file, std::string* why);
// Has the names in file's folder reach the disk (after Replace).
void SyncFolderOf(const std::string& file);

// Keeps target, an existing file, under a name of its own beside it, in
// *aside, while the outputs are put in place: PutBack returns it if a
// later one fails, Remove drops it once all are in place. The file stays
// under its own name as well where the file system can give it two.
bool SetAside(const std::string& target, std::string* aside, std::string* why);
void PutBack(const std::string& aside, const std::string& target);

// Hold back, and then let through, what ends the exporter from outside
// (signals; on Windows the console's Ctrl+C and closing): while the
// outputs are put in place, so that a run ends with all of them old or
// all new. One that came meanwhile ends the exporter on release.
void HoldSignals();
void ReleaseSignals();

// The folder for scratch files: TMPDIR (Windows: TMP, TEMP), else the
// system's.
std::string TemporaryFolder();

// A scratch file in TemporaryFolder(), read and written in binary, that is
// gone once closed (the report's sections while the group summary that
// precedes them is built). nullptr on failure, errno telling why.
std::FILE* TemporaryFile();

// Writes a message (UTF-8) to standard error: to a Windows console as
// its characters, elsewhere as the bytes.
void WriteMessage(std::string_view utf8);

// Whether a stream is a Windows console, which shows the bytes of UTF-8
// text as the letters of its own code page (437, 866); false elsewhere.
bool IsConsole(std::FILE* stream);
// Writes UTF-8 text to a stream: to a console (IsConsole, asked once by
// the caller) as its characters, elsewhere as the bytes.
void WriteText(std::FILE* stream, bool console, std::string_view utf8);

// Makes the folder unless it is there already; false, with errno, when it
// cannot be made or the name is taken by something else. One it makes is
// removed, if empty, when a signal ends the exporter, until it is given to
// RemoveEmptyFolder.
bool MakeFolder(const char* name);
// Removes the folder if it is empty.
void RemoveEmptyFolder(const char* name);
