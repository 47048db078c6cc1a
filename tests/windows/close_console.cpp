// Closes the console window of the running program named on the command
// line (its executable's file name) as far as the program can tell: the
// console control event CTRL_CLOSE_EVENT, delivered as the system delivers
// it, by a thread started in that process at kernelbase's CtrlRoutine.
// wine's console sends no such event when its window or terminal goes.
// Exit status 0 once the thread is started.
#include <windows.h>
#include <tlhelp32.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD pid = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (_wcsicmp(entry.szExeFile, argv[1]) == 0) pid = entry.th32ProcessID;
  CloseHandle(snapshot);
  auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
  HANDLE process = pid ? OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                         PROCESS_VM_WRITE | PROCESS_VM_READ,
                                     FALSE, pid)
                       : nullptr;
  if (!routine || !process) return 1;
  HANDLE thread = CreateRemoteThread(process, nullptr, 0, routine,
                                     reinterpret_cast<void*>(static_cast<ULONG_PTR>(CTRL_CLOSE_EVENT)), 0, nullptr);
  if (!thread) return 1;
  CloseHandle(thread);
  CloseHandle(process);
  return 0;
}
