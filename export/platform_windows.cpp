// Windows has no inode (st_ino is always 0 there): a file is its volume's
// serial number and its index on that volume. Names go through the ANSI
// calls, as fopen's do, so that both read a name alike (UTF-8 under the
// exporter's manifest).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "export/platform.h"

namespace {

bool IdOfHandle(HANDLE h, FileId* id) {
  BY_HANDLE_FILE_INFORMATION info;
  // A console, a pipe or a device is no file the output could destroy.
  if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info))
    return false;
  *id = FileId{info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
               (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0};
  return true;
}

}  // namespace

bool IdOfStream(std::FILE* stream, FileId* id) {
  return IdOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), id);
}

bool IdOfName(const char* name, FileId* id) {
  // No access asked, only the file's identity; a folder needs the flag.
  HANDLE h = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  bool known = IdOfHandle(h, id);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return known;
}

void BinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

std::FILE* TemporaryFile() {
  wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"aie", 0, name) == 0) {
    errno = ENOENT;
    return nullptr;
  }
  // Removed by the system when the last handle closes, also when the
  // exporter is ended before it closes the file itself.
  HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    DeleteFileW(name);
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, "w+b");
  if (!f) _close(fd);
  return f;
}

bool MakeFolder(const char* name) {
  if (CreateDirectoryA(name, nullptr)) return true;
  DWORD attributes = GetFileAttributesA(name);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  errno = attributes == INVALID_FILE_ATTRIBUTES ? ENOENT : ENOTDIR;
  return false;
}
