// Windows has no inode (st_ino is always 0 there): a file is its volume's
// serial number and its index on that volume. Names are UTF-8 under the
// exporter's manifest, which fopen and the ANSI calls take as they are;
// the calls below that have only a wide form get them converted.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "export/files/platform.h"
#include "intl/texts.h"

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

// The system's message for an error, in UTF-8, without its line end.
std::string Reason(DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return _("the file is open in another program");
    case ERROR_ACCESS_DENIED:
      return _("access denied");
    default:
      break;
  }
  // In the messages' language: Russian where they are Russian and Windows
  // has its texts in Russian, else English.
  wchar_t* text = nullptr;
  for (WORD language : {TextsInRussian() ? LANG_RUSSIAN : LANG_ENGLISH, LANG_ENGLISH})
    if (!text)
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, MAKELANGID(language, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0,
                     nullptr);
  std::string s = text ? Utf8(text) : Format(_("error %lu"), static_cast<unsigned long>(error));
  LocalFree(text);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
  return s;
}

// The temporary files beside the outputs, removed when Ctrl+C, Ctrl+Break
// or the console window's closing ends the exporter. The handler runs on
// a thread of its own.
CRITICAL_SECTION watchLock;
std::vector<std::wstring>* watched;

BOOL WINAPI RemoveWatched(DWORD) {
  EnterCriticalSection(&watchLock);
  // Opened with FILE_SHARE_DELETE: gone once the exporter's handle closes.
  for (const std::wstring& name : *watched) DeleteFileW(name.c_str());
  LeaveCriticalSection(&watchLock);
  return FALSE;  // the default handler ends the exporter
}

void StartWatching() {
  if (watched) return;
  InitializeCriticalSection(&watchLock);
  watched = new std::vector<std::wstring>;
  SetConsoleCtrlHandler(RemoveWatched, TRUE);
}

void Watch(const std::wstring& name, bool on) {
  StartWatching();
  EnterCriticalSection(&watchLock);
  if (on)
    watched->push_back(name);
  else
    std::erase(*watched, name);
  LeaveCriticalSection(&watchLock);
}

}  // namespace

std::wstring Wide(std::string_view utf8) {
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string Utf8(std::wstring_view wide) {
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), s.data(), n, nullptr, nullptr);
  return s;
}

const char kNullDevice[] = "NUL";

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

NameKind KindOfName(const std::string& name, FileId* id) {
  HANDLE h = CreateFileW(Wide(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return NameKind::kMissing;
  NameKind kind = NameKind::kStream;
  if (IdOfHandle(h, id)) kind = id->regular ? NameKind::kFile : NameKind::kFolder;
  CloseHandle(h);
  return kind;
}

// Windows drops a name's trailing dots and blanks, and compares names
// without case in every script, Cyrillic too, by its own table of
// capitals.
bool SameLeaf(const std::string& a, const std::string& b) {
  auto trimmed = [](const std::string& s) {
    std::wstring w = Wide(s);
    while (!w.empty() && (w.back() == L'.' || w.back() == L' ')) w.pop_back();
    return w;
  };
  std::wstring x = trimmed(a), y = trimmed(b);
  return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()), TRUE) ==
         CSTR_EQUAL;
}

// A link on Windows is rare and replacing it harmless: the name as given.
bool ReplacedName(const std::string& name, std::string* target, std::string*) {
  *target = name;
  return true;
}

// A name too long fails when the outputs are put in place, and so the
// whole run, with every output as it was.
std::string NewNameRefusal(const std::string&) { return ""; }

bool PrepareStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  return out != nullptr && out != INVALID_HANDLE_VALUE && _fileno(stdout) >= 0;
}

std::FILE* CreateBeside(const std::string& target, std::string* temp, std::string* why) {
  std::wstring folder = Wide(target);
  size_t end = folder.find_last_of(L"\\/:");
  folder = end == std::wstring::npos ? L"." : folder.substr(0, end + 1);
  wchar_t name[MAX_PATH + 1];
  // Makes the file, under a name no other file has.
  if (GetTempFileNameW(folder.c_str(), L"aie", 0, name) == 0) {
    *why = Reason(GetLastError());
    return nullptr;
  }
  HANDLE h = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, TRUNCATE_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  int fd = h == INVALID_HANDLE_VALUE ? -1 : _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  std::FILE* f = fd < 0 ? nullptr : _fdopen(fd, "wb");
  if (!f) {
    *why = h == INVALID_HANDLE_VALUE ? Reason(GetLastError()) : _("cannot open it");
    if (fd >= 0)
      _close(fd);
    else if (h != INVALID_HANDLE_VALUE)
      CloseHandle(h);
    DeleteFileW(name);
    return nullptr;
  }
  Watch(name, true);
  *temp = Utf8(name);
  return f;
}

std::string ReplaceRefusal(const std::string& target) {
  std::wstring name = Wide(target);
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return _("the file is read-only");
  // Replacing takes the right to delete it; a program that holds the file
  // (Excel with the workbook open) lets nobody have that.
  HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? "" : Reason(error);
  }
  CloseHandle(h);
  return "";
}

bool Replace(const std::string& file, const std::string& target, std::string* why) {
  std::wstring name = Wide(file);
  if (MoveFileExW(name.c_str(), Wide(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Watch(name, false);
    return true;
  }
  *why = Reason(GetLastError());
  return false;
}

void Remove(const std::string& file) {
  std::wstring name = Wide(file);
  DeleteFileW(name.c_str());
  Watch(name, false);
}

bool SyncFile(const std::string& file, std::string* why) {
  HANDLE h = CreateFileW(Wide(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  bool synced = h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
  if (!synced) *why = Reason(GetLastError());
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return synced;
}

// MOVEFILE_WRITE_THROUGH has Replace return once the name is on disk.
void SyncFolderOf(const std::string&) {}

bool SetAside(const std::string& target, std::string* aside, std::string* why) {
  std::wstring name = Wide(target), folder = name;
  size_t end = folder.find_last_of(L"\\/:");
  folder = end == std::wstring::npos ? L"." : folder.substr(0, end + 1);
  wchar_t spare[MAX_PATH + 1];
  if (GetTempFileNameW(folder.c_str(), L"aio", 0, spare) == 0) {
    *why = Reason(GetLastError());
    return false;
  }
  // A second name for the old file where the volume has them (NTFS), else
  // the old file moves there.
  DeleteFileW(spare);
  if (!CreateHardLinkW(spare, name.c_str(), nullptr) && !MoveFileExW(name.c_str(), spare, MOVEFILE_WRITE_THROUGH)) {
    *why = Reason(GetLastError());
    return false;
  }
  *aside = Utf8(spare);
  return true;
}

void PutBack(const std::string& aside, const std::string& target) {
  std::wstring spare = Wide(aside);
  MoveFileExW(spare.c_str(), Wide(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  DeleteFileW(spare.c_str());
}

// The console's handler waits for the lock while the outputs are put in
// place, then removes what is left and lets the exporter end.
void HoldSignals() {
  StartWatching();
  EnterCriticalSection(&watchLock);
}

void ReleaseSignals() { LeaveCriticalSection(&watchLock); }

std::string TemporaryFolder() {
  wchar_t folder[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return ".";
  if (length > 1 && folder[length - 1] == L'\\') length--;
  return Utf8(std::wstring_view(folder, length));
}

std::FILE* TemporaryFile() {
  wchar_t name[MAX_PATH + 1];
  std::wstring folder = Wide(TemporaryFolder());
  if (GetTempFileNameW(folder.c_str(), L"aie", 0, name) == 0) {
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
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

bool IsConsole(std::FILE* stream) {
  int fd = _fileno(stream);
  HANDLE h = fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

void WriteText(std::FILE* stream, bool console, std::string_view utf8) {
  // A console shows the characters in its own code page, whatever bytes
  // would mean there: it gets them as UTF-16.
  if (console) {
    std::fflush(stream);
    std::wstring wide = Wide(utf8);
    DWORD written;
    if (WriteConsoleW(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), wide.data(),
                      static_cast<DWORD>(wide.size()), &written, nullptr))
      return;
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

void WriteMessage(std::string_view utf8) { WriteText(stderr, IsConsole(stderr), utf8); }

bool MakeFolder(const char* name) {
  if (CreateDirectoryA(name, nullptr)) return true;
  DWORD attributes = GetFileAttributesA(name);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  errno = attributes == INVALID_FILE_ATTRIBUTES ? ENOENT : ENOTDIR;
  return false;
}

void RemoveEmptyFolder(const char* name) { RemoveDirectoryA(name); }
