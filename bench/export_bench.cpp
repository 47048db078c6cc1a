// Benchmark of aggression-inventory-export: writes protocols with the
// program's own protocol writer, repeats them into files of n/10 and n
// protocols, exports each and reports the time and the exporter's peak
// resident memory. The two sizes show how the cost grows with the file.
//
//   export_bench [protocols, default 100000] [exporter]
//
// Then the same with the HTML report, for a tenth and a hundredth of the
// protocols.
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
    std::snprintf(r.birthYear, sizeof r.birthYear, "%d", 1940 + n % 60);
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

}  // namespace

int main(int argc, char** argv) {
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
