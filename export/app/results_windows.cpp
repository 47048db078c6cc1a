// aggression-inventory-results: what the Start-menu entry "Результаты
// (Excel и отчёт)" starts in the protocols folder. The exporter beside it
// writes results.xlsx, results.sav and report.html there from protokol.txt,
// and the report opens in the default browser: the results without a
// command line.
// Its console window stays until a key when it has something to be read:
// no protocol yet, or protocols left out, or nothing written.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "export/files/platform.h"
#include "intl/texts.h"

namespace {

// What the launcher's exit status says.
enum Result {
  kOpened = 0,            // both written, the report opened
  kProtocolsLeftOut = 1,  // written without the protocols the exporter named
  kNotWritten = 2,        // the exporter failed, or could not be started
  kNoProtocol = 3,        // no protokol.txt in the folder yet
  kNotOpened = 4,         // both written, the browser not started
};

const wchar_t kProtocolFile[] = L"protokol.txt";
const wchar_t kReportFile[] = L"report.html";
const wchar_t kExporter[] = L"aggression-inventory-export.exe";
// The CSV goes nowhere: standard output is NUL.
const wchar_t kArguments[] = L" --xlsx results.xlsx --sav results.sav --html report.html protokol.txt";

// To a console as UTF-16, to anything else (a pipe, a file) as UTF-8.
void Say(const std::wstring& text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode, n;
  if (GetConsoleMode(out, &mode)) {
    WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
    return;
  }
  std::string utf8 = Utf8(text);
  WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &n, nullptr);
}

// The window would close with the text unread. Only in a console: a
// launcher run with its input from elsewhere goes on.
Result AfterKey(Result result) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode, n;
  if (!GetConsoleMode(in, &mode)) return result;
  Say(Wide(_("\nPress any key to close the window.\n")));
  FlushConsoleInputBuffer(in);
  INPUT_RECORD record;
  while (ReadConsoleInputW(in, &record, 1, &n) && n == 1)
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
  return result;
}

std::wstring CurrentFolder() {
  std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
  folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  return folder;
}

// The exporter in the launcher's own folder, run here with its errors in
// this window; its exit status, or -1 when it could not be started.
int RunExporter() {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length;
  while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) == path.size())
    path.resize(path.size() * 2);
  path.resize(length);
  path.resize(path.find_last_of(L'\\') + 1);
  path += kExporter;
  std::wstring line = L"\"" + path + L"\"" + kArguments;

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                           nullptr);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = nul;
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  // Handed on only when inheritable, which a console's need not be.
  SetHandleInformation(start.hStdInput, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  SetHandleInformation(start.hStdError, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  PROCESS_INFORMATION process{};
  bool started = nul != INVALID_HANDLE_VALUE &&
                 CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) {
    Say(Wide(Format(_("Cannot start %s\n"), Utf8(path).c_str()).c_str()));
    return -1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 2;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

// A file's last write time, 0 while there is none: whether the exporter
// put a new report in place, also when it gave 1 for protocols left out
// and when it read nothing and wrote nothing.
ULONGLONG WriteTime(const wchar_t* name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(name, GetFileExInfoStandard, &data)) return 0;
  return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

}  // namespace

int wmain() {
  StartTexts();
  const std::wstring folder = CurrentFolder();
  const std::string shown = Utf8(folder);
  // A first protocol that could not be saved leaves the file empty; the
  // exporter would write an empty table and report and call that success.
  WIN32_FILE_ATTRIBUTE_DATA protocols;
  const char* none = nullptr;
  if (!GetFileAttributesExW(kProtocolFile, GetFileExInfoStandard, &protocols))
    none = N_("No protocols yet: the folder\n  %s\nhas no protokol.txt. It appears there after the first testing\n"
              "(the shortcut «Методика диагностики агрессии»).\n");
  else if (!(protocols.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && protocols.nFileSizeHigh == 0 &&
           protocols.nFileSizeLow == 0)
    none = N_("No protocols yet: in the folder\n  %s\nprotokol.txt is empty. The protocols appear in it after the first\n"
              "testing (the shortcut «Методика диагностики агрессии»).\n");
  if (none) {
    Say(Wide(Format(_(none), shown.c_str()).c_str()));
    return AfterKey(kNoProtocol);
  }
  Say(Wide(_("Writing results.xlsx, results.sav and report.html from protokol.txt...\n")));
  const ULONGLONG before = WriteTime(kReportFile);
  int status = RunExporter();
  if ((status != 0 && status != 1) || WriteTime(kReportFile) == before) {
    // The exporter replaces its files all together or not at all.
    Say(Wide(_("\nNothing was written (the reason is above); the files written before are as they were.\n"
               "If results.xlsx or results.sav is open in Excel or SPSS, close it and start the\n"
               "shortcut again.\n")));
    return AfterKey(kNotWritten);
  }
  Say(Wide(Format(_("Written in the folder\n  %s\nresults.xlsx: the workbook for Excel; results.sav: the data for SPSS,\n"
                    "jamovi and JASP; report.html: the report (opens in a browser).\n"),
                  shown.c_str())
               .c_str()));
  std::wstring report = folder + L"\\" + kReportFile;
  // The browser may be reached through a shell extension, which wants COM.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  bool opened = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", report.c_str(), nullptr, folder.c_str(),
                                                        SW_SHOWNORMAL)) > 32;
  if (!opened) Say(Wide(_("The browser did not start: open report.html with a double click.\n")));
  if (status == 1) {
    Say(Wide(_("\nNot everything in protokol.txt went into the workbook and the report: damaged\n"
               "protocols and lines outside protocols were skipped (which, is said above).\n")));
    return AfterKey(kProtocolsLeftOut);
  }
  return opened ? kOpened : AfterKey(kNotOpened);
}
