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
  std::string utf8(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                      static_cast<int>(utf8.size()), nullptr, nullptr);
  WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &n, nullptr);
}

// The window would close with the text unread. Only in a console: a
// launcher run with its input from elsewhere goes on.
Result AfterKey(Result result) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode, n;
  if (!GetConsoleMode(in, &mode)) return result;
  Say(Wide("\nНажмите любую клавишу, чтобы закрыть окно.\n"));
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
    Say(Wide("Не удалось запустить ") + path + L"\n");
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
  const std::wstring folder = CurrentFolder();
  // A first protocol that could not be saved leaves the file empty; the
  // exporter would write an empty table and report and call that success.
  WIN32_FILE_ATTRIBUTE_DATA protocols;
  const char* none = nullptr;
  if (!GetFileAttributesExW(kProtocolFile, GetFileExInfoStandard, &protocols))
    none = "нет файла protokol.txt. Он появится там";
  else if (!(protocols.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && protocols.nFileSizeHigh == 0 &&
           protocols.nFileSizeLow == 0)
    none = "файл protokol.txt пуст. Протоколы появятся в нём";
  if (none) {
    Say(Wide("Протоколов пока нет: в папке\n  ") + folder + L"\n" + Wide(none) +
        Wide(" после первого обследования\n(ярлык «Методика диагностики агрессии»).\n"));
    return AfterKey(kNoProtocol);
  }
  Say(Wide("Запись таблицы и отчёта из protokol.txt...\n"));
  const ULONGLONG before = WriteTime(kReportFile);
  int status = RunExporter();
  if ((status != 0 && status != 1) || WriteTime(kReportFile) == before) {
    Say(Wide("\nТаблица и отчёт не записаны (причина выше). Если results.xlsx или results.sav\n"
             "открыт в Excel или SPSS, закройте его и запустите ярлык снова.\n"));
    return AfterKey(kNotWritten);
  }
  Say(Wide("Записано в папке\n  ") + folder +
      Wide("\nresults.xlsx — таблица для Excel, results.sav — данные для SPSS, jamovi и JASP,\n"
           "report.html — отчёт (открывается в браузере).\n"));
  std::wstring report = folder + L"\\" + kReportFile;
  // The browser may be reached through a shell extension, which wants COM.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  bool opened = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", report.c_str(), nullptr, folder.c_str(),
                                                        SW_SHOWNORMAL)) > 32;
  if (!opened) Say(Wide("Браузер не запустился: откройте report.html двойным щелчком.\n"));
  if (status == 1) {
    Say(Wide("\nНе всё из protokol.txt вошло в таблицу и отчёт: повреждённые протоколы\n"
             "и строки вне протоколов пропущены (какие — выше).\n"));
    return AfterKey(kProtocolsLeftOut);
  }
  return opened ? kOpened : AfterKey(kNotOpened);
}
