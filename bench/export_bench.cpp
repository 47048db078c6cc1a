// Benchmark of aggression-inventory-export: writes protocols with the
// program's own protocol writer, repeats them into files of n/10 and n
// protocols, and exports each, beside iconv -f CP866 -t UTF-8 over the
// same file: a plain pass that only converts the text, the reference the
// exporter's time is given against. Both write to standard output, and it
// goes to /dev/null for both, so that neither pays for a file the other
// does not write; the rows of the CSV are counted from one more run. The
// other outputs (report, workbook, SPSS) are files of their own. Per run:
// CPU and wall time, throughput, the ratios to iconv's times, peak resident
// memory. The two sizes show how time and memory grow with the file.
//
//   export_bench [protocols, default 100000] [exporter]
//
// Then the same with the HTML report (a tenth and a hundredth of the
// protocols) and, when the exporter has --xlsx, --spss and --sav, with
// the workbook, the SPSS syntax and the SPSS data file.
//
//   export_bench --report-open [protocols, default 10000] [exporter]
//
// The report in a browser: headless Chromium opens the report of one
// subject and of protocols subjects, each three times in one run; the
// ratio of the medians is what the report is held to (at most 15). Then
// the sizes, and the printing of the summary alone (--summary) to PDF.
//
//   export_bench --write protocols FILE
//
// writes only the input, for trying the exporter by hand.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "data/subject.h"
#include "scoring/protocol.h"

namespace {

// count protocols with varied subjects and answers, as the program writes
// them, into path; each its own (a counter in letters ends the name), so
// that none counts as a copy of another.
void WriteProtocols(const std::string& path, long count) {
  const char* names[] = {"Иванова Анна Петровна"_cp, "Петров-Водкин Кузьма"_cp, "Сидоров Иван"_cp};
  const char* professions[] = {"врач"_cp, "инженер-технолог"_cp, "студент"_cp, "учитель"_cp};
  const char* sexes[] = {"М"_cp, "ж"_cp};
  const std::string letters = "абвгдежзийклмнопрстуфхцчшщъыьэюя"_cp;
  std::ofstream out(path, std::ios::binary);
  unsigned seed = 12345;
  for (long n = 0; n < count; n++) {
    SubjectRecord r{};
    std::string name = std::string(names[n % 3]) + " ";
    for (long k = n; k > 0 || name.back() == ' '; k /= 32) name += letters[k % 32];
    std::snprintf(r.subjectName, sizeof r.subjectName, "%s", name.c_str());
    std::strcpy(r.profession, professions[n % 4]);
    std::snprintf(r.birthYear, sizeof r.birthYear, "%ld", 1940 + n % 60);
    std::strcpy(r.sex, sexes[n % 2]);
    std::snprintf(r.testDate, sizeof r.testDate, "%02ld.%02ld.2024", 1 + n % 28, 1 + n % 12);
    AnswerSheet sheet{};
    for (int16_t& a : sheet.answers) {
      seed = seed * 1103515245 + 12345;
      a = (seed >> 16) & 1;
    }
    ProtocolText text;
    ComposeProtocol(text, r, sheet);
    out.write(text.bytes, text.length);
  }
}

// The CSV's target: within this many times iconv's time on the same file.
// Time is CPU time (user and system): on a machine others share, wall time
// says as much about them. Both are shown.
constexpr double kCsvTarget = 1.5;
constexpr int kRepeats = 5;  // taken in turns with iconv's; the fastest counts, for either side
constexpr double kLongRun = 20;  // seconds: an output that takes longer is run twice, not five times

struct Timed {
  double wall = 1e9, cpu = 1e9;
  long maxrssKb = 0;
  int exit = -1;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// Runs argv once with standard output to stdoutFile; folds its times into best.
void RunCommand(const std::vector<std::string>& argv, const char* stdoutFile, Timed* best) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(stdoutFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::perror(args[0]);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  best->wall = std::min(best->wall, wall);
  best->cpu = std::min(best->cpu, Seconds(usage.ru_utime) + Seconds(usage.ru_stime));
  best->maxrssKb = std::max(best->maxrssKb, usage.ru_maxrss);
  best->exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

long Rows(const char* csv) {
  long rows = -1;  // the header row is not counted
  std::ifstream in(csv, std::ios::binary);
  for (std::string line; std::getline(in, line);) rows++;
  return rows;
}

double Megabytes(const char* file) { return std::filesystem::file_size(file) / 1e6; }

// The bytes of a file, or of a folder's files.
uintmax_t Bytes(const std::filesystem::path& path) {
  if (!std::filesystem::is_directory(path)) return std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
  uintmax_t sum = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(path))
    if (e.is_regular_file()) sum += e.file_size();
  return sum;
}

void PrintRow(long protocols, double megabytes, const char* what, const Timed& t, const Timed& reference) {
  std::printf("%9ld %8.1f  %-14s %6.2f %6.2f %8.1f %5.2f %5.2f %9ld %4d", protocols, megabytes, what, t.cpu,
              t.wall, megabytes / t.cpu, t.cpu / reference.cpu, t.wall / reference.wall, t.maxrssKb, t.exit);
}

// One file of the given size: iconv over it, then the exporter with each
// output asked for (extra arguments), the CSV always among them, in turns.
// The CSV's ratio to iconv (0 when not among the outputs), and the first
// output's peak memory and ratio to iconv.
struct RunResult {
  double csvRatio;
  long maxrssKb;
  double ratio;
};
RunResult Run(const std::string& exporter, long protocols,
           const std::vector<std::pair<const char*, std::vector<std::string>>>& outputs) {
  const std::string input = "bench-" + std::to_string(protocols) + ".txt";
  WriteProtocols(input, protocols);
  double megabytes = Megabytes(input.c_str());
  Timed iconv;
  std::vector<Timed> times(outputs.size());
  std::vector<std::string> sizes(outputs.size());
  for (int n = 0; n < kRepeats; n++) {
    if (n >= 2 && std::any_of(times.begin(), times.end(), [](const Timed& t) { return t.wall > kLongRun; })) break;
    RunCommand({"iconv", "-f", "CP866", "-t", "UTF-8", input}, "/dev/null", &iconv);
    for (size_t k = 0; k < outputs.size(); k++) {
      std::vector<std::string> argv = {exporter};
      argv.insert(argv.end(), outputs[k].second.begin(), outputs[k].second.end());
      argv.push_back(input);
      RunCommand(argv, "/dev/null", &times[k]);
      if (n == 0) {
        Timed untimed;
        RunCommand(argv, "bench.csv", &untimed);
        sizes[k] = "  rows " + std::to_string(Rows("bench.csv"));
        char size[64];
        std::snprintf(size, sizeof size, "  csv %.1f MB", Megabytes("bench.csv"));
        sizes[k] += size;
      }
      for (const char* file : {"bench.html", "bench.xlsx", "bench.sps", "bench.sav"})
        if (std::filesystem::exists(file)) {
          char size[64];
          std::snprintf(size, sizeof size, "  %s %.1f MB", file + 6, Megabytes(file));
          if (n == 0) sizes[k] += size;
          std::filesystem::remove(file);
        }
      // A large report's subjects' files, beside it.
      if (std::filesystem::exists("bench_files")) {
        char size[64];
        std::snprintf(size, sizeof size, " + subjects' files %.1f MB", Bytes("bench_files") / 1e6);
        if (n == 0) sizes[k] += size;
        std::filesystem::remove_all("bench_files");
      }
    }
  }
  PrintRow(protocols, megabytes, "iconv", iconv, iconv);
  std::printf("\n");
  double csvRatio = 0;
  for (size_t k = 0; k < outputs.size(); k++) {
    PrintRow(protocols, megabytes, outputs[k].first, times[k], iconv);
    std::printf("%s\n", sizes[k].c_str());
    if (outputs[k].second.empty()) csvRatio = times[k].cpu / iconv.cpu;
  }
  std::filesystem::remove(input);
  std::filesystem::remove("bench.csv");
  return {csvRatio, times[0].maxrssKb, times[0].cpu / iconv.cpu};
}

// Whether the exporter's usage names the option.
bool HasOption(const std::string& exporter, const char* option) {
  std::string cmd = exporter + " --help";
  std::FILE* help = popen(cmd.c_str(), "r");
  if (!help) return false;
  std::string text;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, help)) > 0;) text.append(buf, n);
  pclose(help);
  return text.find(option) != std::string::npos;
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs a shell command; its exit status, or -1.
int Shell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Output(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0) out.append(chunk, n);
    pclose(p);
  }
  return out;
}

// Headless Chromium as the report tests run it: a profile of its own,
// offline, no sandbox (root in a container).
std::string Chromium(const std::string& browser, const std::string& what, const std::string& file) {
  std::filesystem::remove_all("profile");
  return "timeout 900 " + browser +
         " --headless --no-sandbox --disable-dev-shm-usage --disable-gpu --user-data-dir=profile --no-first-run"
         " --disable-background-networking --disable-component-update --host-resolver-rules='MAP * ~NOTFOUND'"
         " --hide-scrollbars " +
         what + " 'file://" + std::filesystem::absolute(file).string() + "' >chromium.txt 2>&1";
}

// Seconds until Chromium has laid out the page and shot its first screen;
// the median of three.
double OpenSeconds(const std::string& browser, const std::string& html) {
  double runs[3];
  for (double& t : runs) {
    auto start = std::chrono::steady_clock::now();
    if (Shell(Chromium(browser, "--window-size=1280,1000 --screenshot=open.png", html)) != 0)
      std::fprintf(stderr, "chromium failed on %s\n", html.c_str());
    t = Since(start);
  }
  std::sort(std::begin(runs), std::end(runs));
  return runs[1];
}

void ReportOpening(const std::string& exporter, long protocols) {
  std::string browser;
  for (const char* name : {"chromium-headless-shell", "chromium"})
    if (Shell(std::string("command -v ") + name + " >/dev/null 2>&1") == 0) {
      browser = name;
      break;
    }
  if (browser.empty()) {
    std::printf("no chromium-headless-shell or chromium\n");
    return;
  }
  double open[2];
  for (int k = 0; k < 2; k++) {
    long n = k == 0 ? 1 : protocols;
    std::string input = "open-" + std::to_string(n) + ".txt", html = "open-" + std::to_string(n) + ".html";
    WriteProtocols(input, n);
    auto start = std::chrono::steady_clock::now();
    int status = Shell(exporter + " -o open.csv --html " + html + " " + input + " 2>/dev/null");
    double exportTime = Since(start);
    open[k] = OpenSeconds(browser, html);
    std::string folder = html.substr(0, html.size() - 5) + "_files";
    std::printf("%8ld subjects  export %6.2f s (exit %d)  report %7.1f MB + subjects' files %7.1f MB  "
                "opens in %6.2f s\n",
                n, exportTime, status, Bytes(html) / 1e6, Bytes(folder) / 1e6, open[k]);
    if (k == 1) {
      // A subjects' file from the middle, as a reader would open from the table.
      std::string part = folder + "/subjects-001.html";
      if (std::filesystem::exists(part)) std::printf("%8s a subjects' file opens in %6.2f s\n", "", OpenSeconds(browser, part));
      start = std::chrono::steady_clock::now();
      status = Shell(exporter + " -o open.csv --summary --html summary.html " + input + " 2>/dev/null");
      exportTime = Since(start);
      start = std::chrono::steady_clock::now();
      Shell(Chromium(browser, "--no-pdf-header-footer --print-to-pdf=summary.pdf", "summary.html"));
      double print = Since(start);
      std::string info = Output("pdfinfo summary.pdf 2>/dev/null");
      size_t at = info.find("Pages:");
      std::string pages = at == std::string::npos ? "?" : info.substr(at + 6, info.find('\n', at) - at - 6);
      std::printf("%8s --summary: export %.2f s, %.1f MB, printed to PDF in %.2f s, pages: %s\n", "", exportTime,
                  Bytes("summary.html") / 1e6, print, pages.substr(pages.find_first_not_of(' ')).c_str());
    }
    std::filesystem::remove_all(folder);
  }
  double ratio = open[1] / open[0];
  std::printf("opening ratio %ld : 1 subjects = %.1f (bound 15): %s\n", protocols, ratio,
              ratio <= 15 ? "within" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
    WriteProtocols(argv[3], std::atol(argv[2]));
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--report-open") == 0) {
    long protocols = argc > 2 ? std::atol(argv[2]) : 10000;
    std::string exporter = std::filesystem::absolute(argc > 3 ? argv[3] : AI_EXPORT_BINARY).string();
    char dir[] = "/tmp/export-bench-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) {
      std::perror("temporary directory");
      return 1;
    }
    ReportOpening(exporter, std::max(protocols, 2L));
    std::filesystem::remove_all(dir);
    return 0;
  }
  long protocols = argc > 1 ? std::atol(argv[1]) : 100000;
  std::string exporter = argc > 2 ? argv[2] : AI_EXPORT_BINARY;
  if (protocols < 1000) protocols = 1000;
  exporter = std::filesystem::absolute(exporter).string();

  char dir[] = "/tmp/export-bench-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) {
    std::perror("temporary directory");
    return 1;
  }
  std::printf("the fastest of %d runs each (2 past %.0f s), in turns with iconv -f CP866 -t UTF-8 over the same\n"
              "file, both writing to /dev/null (the report, workbook, SPSS to files); ratio: to iconv's time, CPU (user\n"
              "and system) and wall\n",
              kRepeats, kLongRun);
  std::printf("%9s %8s  %-14s %6s %6s %8s %5s %5s %9s %4s\n", "protocols", "MB", "output", "cpu s", "wall s",
              "MB/cpu s", "ratio", "wall", "maxrss KB", "exit");
  double worst = 0;
  long rss[2];
  for (int k = 0; k < 2; k++) {
    RunResult r = Run(exporter, k ? protocols : protocols / 10, {{"CSV", {}}});
    worst = std::max(worst, r.csvRatio);
    rss[k] = r.maxrssKb;
  }
  // The report is some 7 KB a protocol; a tenth of the sizes keeps it to
  // tens of megabytes.
  for (long n : {protocols / 100, protocols / 10})
    Run(exporter, n, {{"CSV and report", {"--html", "bench.html"}}});
  double workbook[2] = {0, 0};
  if (HasOption(exporter, "--xlsx"))
    for (int k = 0; k < 2; k++)
      workbook[k] = Run(exporter, k ? protocols : protocols / 10, {{"CSV, workbook", {"--xlsx", "bench.xlsx"}}}).ratio;
  if (HasOption(exporter, "--spss"))
    for (long n : {protocols / 10, protocols})
      Run(exporter, n, {{"CSV, SPSS", {"--spss", "bench.sps"}}});
  if (HasOption(exporter, "--sav"))
    for (long n : {protocols / 10, protocols})
      Run(exporter, n, {{"CSV, SPSS data", {"--sav", "bench.sav"}}});
  std::printf("CSV: at most %.2f times iconv's CPU time (target %.1f): %s\n", worst, kCsvTarget,
              worst <= kCsvTarget ? "met" : "MISSED");
  // The memory a protocol more costs: the duplicate check's table, which
  // doubles when three quarters full.
  std::printf("CSV: memory grows by %.0f bytes a protocol from %ld to %ld protocols\n",
              (rss[1] - rss[0]) * 1024.0 / (protocols - protocols / 10), protocols / 10, protocols);
  if (workbook[1] > 0)
    std::printf("workbook (with the CSV): %.1f times iconv's CPU time at %ld protocols, %.1f at %ld\n", workbook[0],
                protocols / 10, workbook[1], protocols);
  std::filesystem::remove_all(dir);
  return worst <= kCsvTarget ? 0 : 1;
}
