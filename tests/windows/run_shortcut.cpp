// Starts a shortcut (.lnk) as a double click would: its target with its
// arguments, in its working folder, here in this console and waited for.
// Usage: run_shortcut FILE.lnk; the exit status is the started program's,
// 100 and up when the shortcut could not be read or started.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 100;
  if (FAILED(CoInitialize(nullptr))) return 101;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return 102;
  IPersistFile* file = nullptr;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) ||
      FAILED(file->Load(argv[1], STGM_READ)))
    return 103;
  wchar_t target[MAX_PATH], folder[MAX_PATH], arguments[INFOTIPSIZE];
  if (FAILED(link->GetPath(target, MAX_PATH, nullptr, 0)) || FAILED(link->GetArguments(arguments, INFOTIPSIZE)) ||
      FAILED(link->GetWorkingDirectory(folder, MAX_PATH)))
    return 104;
  // The command line as the shell makes it: the target quoted, then the
  // arguments exactly as stored.
  std::wstring line = L"\"" + std::wstring(target) + L"\"";
  if (*arguments) line += L" " + std::wstring(arguments);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(target, line.data(), nullptr, nullptr, TRUE, 0, nullptr, *folder ? folder : nullptr, &start,
                      &process))
    return 105;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 105;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
