// Benchmark of aggression-inventory-export: writes protocols with the
// program's own protocol writer, repeats them into files of n/10 and n
// protocols, exports each and reports the time and the exporter's peak
// resident memory. The two sizes show how the cost grows with the file.
//
//   export_bench [protocols, default 100000] [exporter]
//
// Then the same with the HTML report, for a tenth and a hundredth of the
// protocols.
//
//   export_bench --write protocols FILE
//
// writes only the input, for trying the exporter by hand.
//
//   export_bench --report-open [protocols, default 10000] [exporter]
//
// The report in a browser: headless Chromium opens the report of one
// subject and of protocols subjects, each three times in one run; the
// ratio of the medians is what the report is held to (at most 15). Then
// the sizes, and the printing of the summary alone (--summary) to PDF.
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

#include "console/presenter.h"
#include "console/screen.h"
#include "data/subject.h"
#include "scoring/protocol.h"

namespace {

// Leaves every screen at once: the protocol screen waits for Esc.
class EscPresenter : public Presenter {
 public:
  void Show(const Screen&) override {}
  KeyCode ReadKey() override { return key::kEsc; }
  void Beep() override {}
};

constexpr int kSeeds = 100;  // distinct protocols, repeated to the size wanted

// kSeeds protocols with varied subjects and answers, as the program writes them.
std::string SeedProtocols() {
  EscPresenter presenter;
  Presenter* previous = AttachPresenter(&presenter);
  ConSetMode(3);
  const char* names[] = {"Иванова Анна Петровна"_cp, "Петров-Водкин Кузьма"_cp, "Сидоров Иван"_cp};
  const char* professions[] = {"врач"_cp, "инженер-технолог"_cp, "студент"_cp, "учитель"_cp};
  const char* sexes[] = {"М"_cp, "ж"_cp};
  unsigned seed = 12345;
  for (int n = 0; n < kSeeds; n++) {
    SubjectRecord r{};
    std::strcpy(r.subjectName, names[n % 3]);
    std::strcpy(r.profession, professions[n % 4]);
    std::snprintf(r.birthYear, sizeof r.birthYear, "%d", 1940 + n * 7 % 75);
    std::strcpy(r.sex, sexes[n % 2]);
    std::snprintf(r.testDate, sizeof r.testDate, "%02d.%02d.2024", 1 + n % 28, 1 + n % 12);
    AnswerSheet sheet{};
    for (int16_t& a : sheet.answers) {
      seed = seed * 1103515245 + 12345;
      a = (seed >> 16) & 1;
    }
    WriteProtocol(r, sheet);
  }
  AttachPresenter(previous);
  std::ifstream in(kProtocolFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// With report, the exporter also writes the HTML report (--html).
void Run(const std::string& exporter, const std::string& seeds, long protocols, bool report = false) {
  std::string input = "bench-" + std::to_string(protocols) + ".txt";
  {
    std::ofstream out(input, std::ios::binary);
    for (long n = 0; n < protocols; n += kSeeds) out << seeds;
  }
  double megabytes = std::filesystem::file_size(input) / 1e6;

  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (report)
      execl(exporter.c_str(), exporter.c_str(), "--output", "bench.csv", "--html", "bench.html",
            input.c_str(), static_cast<char*>(nullptr));
    else
      execl(exporter.c_str(), exporter.c_str(), "--output", "bench.csv", input.c_str(),
            static_cast<char*>(nullptr));
    std::perror(exporter.c_str());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  long rows = -1;  // the header row is not counted
  std::ifstream csv("bench.csv", std::ios::binary);
  for (std::string line; std::getline(csv, line);) rows++;
  std::printf("%8ld protocols  %7.1f MB  %6.2f s  %6.1f MB/s  peak RSS %ld KB  exit %d  rows %ld", protocols,
              megabytes, seconds, megabytes / seconds, usage.ru_maxrss,
              WIFEXITED(status) ? WEXITSTATUS(status) : -1, rows);
  if (report) {
    std::printf("  report %.1f MB", std::filesystem::file_size("bench.html") / 1e6);
    std::filesystem::remove("bench.html");
  }
  std::printf("\n");
  std::filesystem::remove(input);
  std::filesystem::remove("bench.csv");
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

// The bytes of a file, or of a folder's files.
uintmax_t Bytes(const std::filesystem::path& path) {
  if (!std::filesystem::is_directory(path)) return std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
  uintmax_t sum = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(path))
    if (e.is_regular_file()) sum += e.file_size();
  return sum;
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

void ReportOpening(const std::string& exporter, const std::string& seeds, long protocols) {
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
  std::string title = seeds.substr(0, seeds.find('\n') + 1);
  std::string one = seeds.substr(0, seeds.find(title, 1));
  double open[2];
  for (int k = 0; k < 2; k++) {
    long n = k == 0 ? 1 : protocols;
    std::string input = "open-" + std::to_string(n) + ".txt", html = "open-" + std::to_string(n) + ".html";
    {
      std::ofstream out(input, std::ios::binary);
      if (k == 0) out << one;
      for (long i = 0; k == 1 && i < n; i += kSeeds) out << seeds;
    }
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
  // --write N FILE: only the input, N protocols, for trying the report by hand.
  if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
    std::string file = std::filesystem::absolute(argv[3]).string();
    char dir[] = "/tmp/export-bench-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
    std::string seeds = SeedProtocols();
    std::ofstream out(file, std::ios::binary);
    for (long n = 0; n < std::atol(argv[2]); n += kSeeds) out << seeds;
    std::filesystem::remove_all(dir);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--report-open") == 0) {
    long protocols = argc > 2 ? std::atol(argv[2]) : 10000;
    std::string exporter = argc > 3 ? argv[3] : AI_EXPORT_BINARY;
    char dir[] = "/tmp/export-bench-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) {
      std::perror("temporary directory");
      return 1;
    }
    ReportOpening(exporter, SeedProtocols(), (std::max(protocols, 1L) + kSeeds - 1) / kSeeds * kSeeds);
    std::filesystem::remove_all(dir);
    return 0;
  }
  long protocols = argc > 1 ? std::atol(argv[1]) : 100000;
  std::string exporter = argc > 2 ? argv[2] : AI_EXPORT_BINARY;
  protocols = (protocols + kSeeds - 1) / kSeeds * kSeeds;
  if (protocols < 10 * kSeeds) protocols = 10 * kSeeds;

  char dir[] = "/tmp/export-bench-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) {
    std::perror("temporary directory");
    return 1;
  }
  std::string seeds = SeedProtocols();
  Run(exporter, seeds, protocols / 10);
  Run(exporter, seeds, protocols);
  // The report is some 7 KB a protocol; a tenth of the sizes keeps it to
  // tens of megabytes.
  std::printf("with the HTML report:\n");
  Run(exporter, seeds, std::max<long>(kSeeds, protocols / 100), true);
  Run(exporter, seeds, protocols / 10, true);
  std::filesystem::remove_all(dir);
  return 0;
}
