// protokol.txt through the Windows file calls: CreateFile and WriteFile,
// never a C library stream, whose text mode would put a CR before every LF.
#include <windows.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "scoring/protofile.h"
#include "scoring/protofile_cut.h"
#include "scoring/protofile_windows.h"

namespace {

// Another program may hold the file open without letting others write (an
// editor, a spreadsheet): the open is tried again for this long, within the
// wait's bound, before the protocol is reported not saved.
constexpr int32_t kShareWaitMs = 2000;

AppendResult Fault(AppendFault fault, DWORD error) {
  return AppendResult{fault, static_cast<int>(error), -1};
}

// A wait for another program, for the file or for the lock: told at once,
// with 0, then about every kLockTickMs with the time so far, for at most
// the bound in all.
class Waiting {
 public:
  explicit Waiting(const LockWait& w) : wait(w) {}
  // One more tick, or false when the wait has had its time (limit: a
  // bound of its own below the wait's).
  bool Again(int32_t limitMs) {
    ULONGLONG now = GetTickCount64();
    if (!started) start = now, started = true;
    int32_t waited = static_cast<int32_t>(now - start);
    int32_t bound = limitMs < wait.boundMs ? limitMs : wait.boundMs;
    if (waited >= bound) return false;
    if (wait.waiting) wait.waiting(waited);
    Sleep(static_cast<DWORD>(bound - waited < kLockTickMs ? bound - waited : kLockTickMs));
    return true;
  }

 private:
  const LockWait& wait;
  ULONGLONG start = 0;
  bool started = false;
};

// protokol.txt's name as the wide calls take it.
constexpr size_t kNameLength = std::char_traits<char>::length(kProtocolFile);
constexpr std::array<wchar_t, kNameLength + 1> kProtocolName = [] {
  std::array<wchar_t, kNameLength + 1> name{};
  for (size_t i = 0; i < kNameLength; i++) name[i] = static_cast<wchar_t>(kProtocolFile[i]);
  return name;
}();
constexpr const wchar_t* kProtocolFileW = kProtocolName.data();

HANDLE Open(const wchar_t* path, DWORD disposition) {
  return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Opens the file, or makes it, for the append.
AppendFault OpenForAppend(const wchar_t* path, Waiting& waiting, HANDLE* h, DWORD* error) {
  for (;;) {
    *h = Open(path, OPEN_ALWAYS);
    if (*h != INVALID_HANDLE_VALUE) return AppendFault::kNone;
    *error = GetLastError();
    if (*error != ERROR_SHARING_VIOLATION && *error != ERROR_LOCK_VIOLATION) return AppendFault::kOpen;
    if (!waiting.Again(kShareWaitMs)) return AppendFault::kBusy;
  }
}

AppendFault Lock(HANDLE h, OVERLAPPED* at, Waiting& waiting, DWORD* error) {
  for (;;) {
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, at)) return AppendFault::kNone;
    *error = GetLastError();
    if (*error != ERROR_LOCK_VIOLATION) return AppendFault::kLock;
    if (!waiting.Again(INT32_MAX)) return AppendFault::kBusy;
  }
}

// Under the lock: the end is where this protocol lands, up to the offset a
// protocol may begin at. A write or flush that fails is cut back, so the
// file never keeps part of a protocol.
AppendResult AppendLocked(HANDLE h, const ProtocolText& text) {
  LARGE_INTEGER end;
  if (!GetFileSizeEx(h, &end)) return Fault(AppendFault::kTooLarge, GetLastError());
  if (end.QuadPart > INT32_MAX) return Fault(AppendFault::kTooLarge, 0);
  OVERLAPPED at{};
  at.Offset = end.LowPart;
  DWORD written = 0;
  AppendFault fault = AppendFault::kNone;
  DWORD error = 0;
  if (!WriteFile(h, text.bytes, static_cast<DWORD>(text.length), &written, &at))
    fault = AppendFault::kWrite, error = GetLastError();
  else if (written != static_cast<DWORD>(text.length))
    fault = AppendFault::kWrite, error = ERROR_DISK_FULL;
  else if (!FlushFileBuffers(h))
    fault = AppendFault::kSync, error = GetLastError();
  if (fault != AppendFault::kNone) {
    if (SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h)) FlushFileBuffers(h);
    return Fault(fault, error);
  }
  return AppendResult{AppendFault::kNone, 0, static_cast<int32_t>(end.QuadPart)};
}

OVERLAPPED At(int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

OVERLAPPED LockAt() { return At(kProtocolLockByte); }

AppendResult AppendTo(const wchar_t* path, const ProtocolText& text, const LockWait& wait) {
  if (text.length <= 0 || text.length > kProtocolMax) return Fault(AppendFault::kEmpty, 0);
  Waiting waiting(wait);
  HANDLE h;
  DWORD error = 0;
  if (AppendFault fault = OpenForAppend(path, waiting, &h, &error); fault != AppendFault::kNone)
    return Fault(fault, error);
  AppendResult result;
  OVERLAPPED lockAt = LockAt();
  if (GetFileType(h) != FILE_TYPE_DISK) {
    result = Fault(AppendFault::kNotRegular, 0);
  } else if (AppendFault fault = Lock(h, &lockAt, waiting, &error); fault != AppendFault::kNone) {
    result = Fault(fault, error);
  } else {
    result = AppendLocked(h, text);
    UnlockFileEx(h, 0, 1, 0, &lockAt);
  }
  if (!CloseHandle(h) && result.fault == AppendFault::kNone) result = Fault(AppendFault::kClose, GetLastError());
  return result;
}

// The recovery copy waits for another instance's append only briefly.
constexpr LockWait kRecoveryWait{2000, nullptr};

// The recovery file's name, wide, into out, its folders made; false when
// %LOCALAPPDATA% is not set or (tooLong) the name too long.
bool RecoveryPath(wchar_t* out, DWORD size, bool* tooLong) {
  DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", out, size);
  *tooLong = n >= size;
  if (n == 0 || n >= size) return false;
  for (const char* part : {kRecoveryFolder, kRecoveryName}) {
    if (part == kRecoveryName) CreateDirectoryW(out, nullptr);  // the folder, if missing
    if (n + 1 + strlen(part) + 1 > size) return *tooLong = true, false;
    out[n++] = L'\\';
    for (const char* c = part; *c; c++) out[n++] = static_cast<wchar_t>(*c);
    out[n] = L'\0';
  }
  return true;
}

}  // namespace

AppendResult AppendProtocol(const ProtocolText& text, const LockWait& wait) {
  return AppendTo(kProtocolFileW, text, wait);
}

SaveCause AppendCause(const AppendResult& result) {
  if (result.fault == AppendFault::kBusy) return SaveCause::kBusy;
  switch (result.error) {
    case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: return SaveCause::kBusy;
    case ERROR_ACCESS_DENIED: case ERROR_WRITE_PROTECT: return SaveCause::kReadOnly;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return SaveCause::kFull;
    default: return SaveCause::kOther;
  }
}

RecoveryCopy SaveRecoveryCopy(const ProtocolText& text) {
  RecoveryCopy copy{false, -1, "", false};
  wchar_t path[kRecoveryPathMax];
  if (!RecoveryPath(path, kRecoveryPathMax, &copy.nameTooLong)) return copy;
  if (WideCharToMultiByte(CP_UTF8, 0, path, -1, copy.path, sizeof copy.path, nullptr, nullptr) == 0) {
    copy.path[0] = '\0';
    copy.nameTooLong = true;  // the only way it fails here: more UTF-8 than the name may hold
    return copy;
  }
  AppendResult r = AppendTo(path, text, kRecoveryWait);
  copy.written = r.fault == AppendFault::kNone;
  copy.start = r.start;
  return copy;
}

void WithdrawRecoveryCopy(const ProtocolText& text, const RecoveryCopy& copy) {
  wchar_t path[kRecoveryPathMax];
  if (!copy.written || text.length <= 0 || text.length > kProtocolMax ||
      MultiByteToWideChar(CP_UTF8, 0, copy.path, -1, path, kRecoveryPathMax) == 0)
    return;
  HANDLE h = Open(path, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return;
  Waiting waiting(kRecoveryWait);
  OVERLAPPED lockAt = LockAt();
  DWORD error = 0;
  LARGE_INTEGER end;
  if (GetFileType(h) == FILE_TYPE_DISK && Lock(h, &lockAt, waiting, &error) == AppendFault::kNone) {
    const CutFile file{h,
                       [](void* f, int64_t at, char* into, int32_t n) {
                         OVERLAPPED where = At(at);
                         DWORD got = 0;
                         return ReadFile(f, into, static_cast<DWORD>(n), &got, &where) && got == static_cast<DWORD>(n);
                       },
                       [](void* f, int64_t at, const char* from, int32_t n) {
                         OVERLAPPED where = At(at);
                         DWORD put = 0;
                         return WriteFile(f, from, static_cast<DWORD>(n), &put, &where) && put == static_cast<DWORD>(n);
                       }};
    const int64_t at = GetFileSizeEx(h, &end) ? FindCopy(file, text, copy.start, end.QuadPart) : -1;
    LARGE_INTEGER cut;
    cut.QuadPart = end.QuadPart - text.length;
    if (at >= 0 && MoveOver(file, text, at, end.QuadPart) && SetFilePointerEx(h, cut, nullptr, FILE_BEGIN) &&
        SetEndOfFile(h))
      FlushFileBuffers(h);
    UnlockFileEx(h, 0, 1, 0, &lockAt);
  }
  CloseHandle(h);
}

// Never waits: a file another program holds stays as it is.
void CreateProtocolFile() {
  HANDLE h = Open(kProtocolFileW, OPEN_ALWAYS);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

int32_t ProtocolFileLength() {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(kProtocolFile, GetFileExInfoStandard, &data)) return -1;
  if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return -1;
  if (data.nFileSizeHigh != 0 || data.nFileSizeLow > INT32_MAX) return -1;
  return static_cast<int32_t>(data.nFileSizeLow);
}
