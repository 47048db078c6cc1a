#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "export/platform.h"

namespace {

FileId Id(const struct stat& st) {
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), S_ISREG(st.st_mode)};
}

}  // namespace

bool IdOfStream(std::FILE* stream, FileId* id) {
  struct stat st;
  if (fstat(fileno(stream), &st) != 0) return false;
  *id = Id(st);
  return true;
}

bool IdOfName(const char* name, FileId* id) {
  struct stat st;
  if (stat(name, &st) != 0) return false;
  *id = Id(st);
  return true;
}

void BinaryStandardStreams() {}

std::FILE* TemporaryFile() { return std::tmpfile(); }

bool MakeFolder(const char* name) {
  if (mkdir(name, 0777) == 0) return true;
  struct stat st;
  if (errno != EEXIST || stat(name, &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}
