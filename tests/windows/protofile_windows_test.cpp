// protokol.txt through the Windows file calls: the bytes as composed,
// another program holding the file open, what cannot be written to, and
// instances appending at the same time; and the exporter's outputs as
// Windows names and holds files.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "export/files/outputs.h"
#include "export/files/platform.h"
#include "scoring/protocol.h"
#include "scoring/protofile.h"
#include "scoring/protofile_windows.h"
#include "tests/harness.h"
#include "tests/sample_subject.h"

namespace {

ProtocolText Composed(const char* name) {
  ProtocolText text;
  ComposeProtocol(text, Subject(name), OddYes());
  return text;
}

std::string Bytes(const ProtocolText& t) { return std::string(t.bytes, t.length); }

TEST(WindowsProtocolFile, AppendsTheBytesAsComposed) {
  TempDir dir;
  ProtocolText a = Composed("First"), b = Composed("Second");
  AppendResult first = AppendProtocol(a), second = AppendProtocol(b);
  ASSERT_EQ(first.fault, AppendFault::kNone);
  ASSERT_EQ(second.fault, AppendFault::kNone);
  EXPECT_EQ(first.start, 0);
  EXPECT_EQ(second.start, a.length);
  EXPECT_EQ(dir.Read(kProtocolFile), Bytes(a) + Bytes(b)) << "no CR added, nothing lost";
  EXPECT_EQ(ProtocolFileLength(), a.length + b.length);
}

// The recovery copy goes to %LOCALAPPDATA%\aggression-inventory (made if
// missing), byte for byte as composed; withdrawn, each copy leaves the
// others as they were, wherever it stood among them.
TEST(WindowsProtocolFile, RecoveryCopyInTheUsersLocalAppData) {
  std::remove(RecoveryFile().c_str());
  ProtocolText a = Composed("First"), b = Composed("Second");
  RecoveryCopy first = SaveRecoveryCopy(a), second = SaveRecoveryCopy(b);
  ASSERT_TRUE(first.written && second.written);
  EXPECT_EQ(std::string(second.path), RecoveryFile());
  EXPECT_EQ(second.start, a.length);
  EXPECT_EQ(Recovered(), Bytes(a) + Bytes(b)) << "no CR added, nothing lost";
  WithdrawRecoveryCopy(a, first);  // no longer the last: cut out from before b
  EXPECT_EQ(Recovered(), Bytes(b));
  WithdrawRecoveryCopy(b, second);  // moved down since
  EXPECT_EQ(Recovered(), "");
}

// No %LOCALAPPDATA%, or one whose name leaves no room for the file's: no
// copy, and the notice can tell the two apart.
TEST(WindowsProtocolFile, RecoveryCopyWithoutAFolderSaysWhy) {
  const std::string saved = std::getenv("LOCALAPPDATA");
  struct {
    const char* what;
    std::string value;  // "" unsets it
    bool tooLong;
  } const cases[] = {{"not set", "", false}, {"600 characters", "C:\\" + std::string(600, 'x'), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetEnvironmentVariableA("LOCALAPPDATA", c.value.empty() ? nullptr : c.value.c_str());
    RecoveryCopy copy = SaveRecoveryCopy(Composed("First"));
    EXPECT_FALSE(copy.written);
    EXPECT_EQ(std::string(copy.path), "");
    EXPECT_EQ(copy.nameTooLong, c.tooLong);
  }
  SetEnvironmentVariableA("LOCALAPPDATA", saved.c_str());
}

// Another program holds the file: an editor or a spreadsheet that keeps
// it open without letting others write, or an instance (a stuck one) that
// holds the lock. The append waits, saying so at once and then every tick,
// saves once the file is free, and otherwise reports it busy within the
// bound and leaves it as it was.
std::vector<int32_t> told;
void Told(int32_t waitedMs) { told.push_back(waitedMs); }

HANDLE HoldOpen() {
  return CreateFileA(kProtocolFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

HANDLE HoldLock() {
  HANDLE h = CreateFileA(kProtocolFile, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(kProtocolLockByte);
  at.OffsetHigh = static_cast<DWORD>(kProtocolLockByte >> 32);
  if (h != INVALID_HANDLE_VALUE && !LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;  // the lock goes with the handle
}

TEST(WindowsProtocolFile, WaitsForAnotherProgram) {
  struct Case {
    const char* what;
    HANDLE (*hold)();
    int releaseAfterMs;  // -1: held throughout
    int32_t boundMs;     // long where the file is let go, so that a slow machine keeps to the case
    AppendFault want;
  };
  const Case cases[] = {
      {"open without write sharing, then closed", HoldOpen, 200, 1900, AppendFault::kNone},
      {"open without write sharing throughout", HoldOpen, -1, 600, AppendFault::kBusy},
      {"locked, then unlocked", HoldLock, 200, 8000, AppendFault::kNone},
      {"locked throughout", HoldLock, -1, 600, AppendFault::kBusy},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ProtocolText before = Composed("Before");
    ASSERT_EQ(AppendProtocol(before).fault, AppendFault::kNone);
    HANDLE held = c.hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << c.what;
    std::thread release;
    if (c.releaseAfterMs >= 0)
      release = std::thread([&] {
        Sleep(static_cast<DWORD>(c.releaseAfterMs));
        CloseHandle(held);
      });
    told.clear();
    auto start = std::chrono::steady_clock::now();
    AppendResult r = AppendProtocol(Composed("After"), LockWait{c.boundMs, Told});
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (release.joinable()) release.join();
    else CloseHandle(held);

    EXPECT_EQ(r.fault, c.want) << c.what;
    ASSERT_FALSE(told.empty()) << c.what << ": the wait was not told";
    EXPECT_EQ(told.front(), 0) << c.what << ": told late";
    EXPECT_GT(told.size(), 2u) << c.what << ": not told every tick";
    if (c.want == AppendFault::kNone) {
      EXPECT_EQ(dir.Read(kProtocolFile), Bytes(before) + Bytes(Composed("After"))) << c.what;
    } else {
      EXPECT_EQ(dir.Read(kProtocolFile), Bytes(before)) << c.what;
      EXPECT_GE(waited.count(), c.boundMs - 50) << c.what << ": gave up early";
      EXPECT_LT(waited.count(), c.boundMs + 3000) << c.what << ": waited past the bound";
    }
  }
}

// Another process holds the append's lock shared, as a writer would whose
// lock let others in: the append still waits for it, since its own lock is
// exclusive, and appends once it is let go.
TEST(WindowsProtocolFile, AppendWaitsForALockHeldInAnotherProcess) {
  TempDir dir;
  constexpr int kHoldMs = 1500;
  std::string command = "\"" AI_APPEND_CHILD "\" --share-lock " + std::to_string(kHoldMs);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  for (int i = 0; i < 500 && !dir.Exists("held"); i++) Sleep(10);
  auto start = std::chrono::steady_clock::now();
  told.clear();
  AppendResult r = dir.Exists("held") ? AppendProtocol(Composed("After"), LockWait{20000, Told}) : AppendResult{};
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
  DWORD status = 1;
  GetExitCodeProcess(pi.hProcess, &status);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  ASSERT_EQ(status, 0u) << "the other process did not take the lock";
  EXPECT_EQ(r.fault, AppendFault::kNone);
  EXPECT_FALSE(told.empty()) << "the append did not wait for the lock";
  EXPECT_GT(waited.count(), kHoldMs / 2) << "appended while the other process held the lock";
  EXPECT_EQ(dir.Read(kProtocolFile), Bytes(Composed("After")));
}

// A folder of the file's name: no file is made, nothing is written. (A
// read-only file would be the other case, but wine run as root writes to
// it all the same.)
TEST(WindowsProtocolFile, FolderInItsPlace) {
  TempDir dir;
  ASSERT_TRUE(CreateDirectoryA(kProtocolFile, nullptr));
  EXPECT_EQ(AppendProtocol(Composed("Any")).fault, AppendFault::kOpen);
  EXPECT_EQ(ProtocolFileLength(), -1);
  CreateProtocolFile();
  DWORD attributes = GetFileAttributesA(kProtocolFile);
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
}

// Instances in one folder append whole protocols one after the other.
TEST(WindowsProtocolFile, InstancesNeverInterleave) {
  TempDir dir;
  constexpr int kInstances = 6, kEach = 20;
  std::vector<PROCESS_INFORMATION> children;
  for (int i = 0; i < kInstances; i++) {
    std::string command = std::string("\"" AI_APPEND_CHILD "\" Subject") + char('A' + i) + " " + std::to_string(kEach);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        << command;
    children.push_back(pi);
  }
  for (PROCESS_INFORMATION& pi : children) {
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    DWORD status = 1;
    GetExitCodeProcess(pi.hProcess, &status);
    EXPECT_EQ(status, 0u) << "an append failed";
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  std::string file = dir.Read(kProtocolFile);
  std::string one = Bytes(Composed("SubjectA"));
  ASSERT_EQ(file.size(), one.size() * kInstances * kEach);
  int count[kInstances] = {};
  for (size_t at = 0; at < file.size(); at += one.size()) {
    std::string block = file.substr(at, one.size());
    bool whole = false;
    for (int i = 0; i < kInstances && !whole; i++)
      if (block == Bytes(Composed((std::string("Subject") + char('A' + i)).c_str()))) whole = true, count[i]++;
    ASSERT_TRUE(whole) << "torn protocol at byte " << at;
  }
  for (int n : count) EXPECT_EQ(n, kEach);
}

}  // namespace

// Two outputs in one folder are one file when Windows takes their names
// for one: capitals of any script, trailing dots and blanks.
TEST(WindowsExporterFiles, NamesWindowsTakesForOne) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } const cases[] = {
      {"итоги.csv", "ИТОГИ.csv", true}, {"A.CSV", "a.csv", true},       {"Ёлка.html", "ёлка.HTML", true},
      {"out.csv", "out.csv.", true},    {"out.csv", "out.csv . ", true}, {"итоги.csv", "итог.csv", false},
      {"out.csv", "out.csv2", false},   {"a.csv", ".a.csv", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameLeaf(c.a, c.b), c.same) << c.a << " " << c.b;
}

// A file another program takes while the run goes on (Excel opening the
// workbook): that output cannot be put in place, and the one put in place
// before it gets its old file back.
TEST(WindowsExporterFiles, OutputHeldAtTheEndUndoesTheOthers) {
  TempDir dir;
  WriteFile("a.csv", "old a");
  WriteFile("b.xlsx", "old b");
  Outputs outputs;
  Output* a = outputs.Add("a.csv", "CSV");
  Output* b = outputs.Add("b.xlsx", "workbook");
  std::string error;
  ASSERT_TRUE(outputs.Open({}, &error)) << error;
  std::fputs("new a", a->stream());
  std::fputs("new b", b->stream());
  HANDLE held = CreateFileW(L"b.xlsx", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::vector<std::string> errors;
  EXPECT_FALSE(outputs.Commit(&errors));
  CloseHandle(held);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "cannot write b.xlsx: the file is open in another program");
  EXPECT_EQ(dir.Read("a.csv"), "old a");
  EXPECT_EQ(dir.Read("b.xlsx"), "old b");
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(L"*", &found);
  std::vector<std::wstring> names;
  do names.push_back(found.cFileName);
  while (FindNextFileW(find, &found));
  FindClose(find);
  EXPECT_EQ(names.size(), 4u) << "., .., a.csv and b.xlsx";
}
