// Another program at protokol.txt in the current folder, for the tests.
// "NAME N": a second instance, which appends the protocol of the subject
// NAME N times; exit status 0 when every append succeeded. "--hold MS":
// an editor or a spreadsheet, which holds the file open without letting
// others write for MS milliseconds; it makes the file "held" once it does.
// "--share-lock MS": a writer that took the append's lock shared, held for
// MS milliseconds, "held" made once it has it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scoring/protocol.h"
#include "scoring/protofile.h"
#include "scoring/protofile_windows.h"
#include "tests/sample_subject.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  if (strcmp(argv[1], "--hold") == 0) {
    HANDLE h = CreateFileA("protokol.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return 1;
    if (FILE* held = fopen("held", "w")) fclose(held);
    Sleep(static_cast<DWORD>(atoi(argv[2])));
    CloseHandle(h);
    return 0;
  }
  if (strcmp(argv[1], "--share-lock") == 0) {
    HANDLE h = CreateFileA("protokol.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(kProtocolLockByte);
    at.OffsetHigh = static_cast<DWORD>(kProtocolLockByte >> 32);
    if (h == INVALID_HANDLE_VALUE || !LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return 1;
    if (FILE* held = fopen("held", "w")) fclose(held);
    Sleep(static_cast<DWORD>(atoi(argv[2])));
    CloseHandle(h);
    return 0;
  }
  ProtocolText text;
  ComposeProtocol(text, Subject(argv[1]), OddYes());
  for (int i = atoi(argv[2]); i > 0; i--)
    // The others' appends may queue up on a slow disk: no bound that matters.
    if (AppendProtocol(text, LockWait{60000, nullptr}).fault != AppendFault::kNone) return 1;
  return 0;
}
