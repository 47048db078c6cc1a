// Runs the program through one complete administration in a pseudo-terminal
// and reports, per kind of screen update, the bytes the terminal received
// against the least it could have been sent, the CPU time a key cost and how
// soon the update was complete; then start-up, peak memory, dialog(1)'s
// yes/no box as a peer, the administration again under the other terminal
// types users have, and keys that come in one piece (a paste, answers typed
// ahead).
//
//   ai-bench [--smoke | --check | -t TERM] [-v] PROGRAM [DIALOG]
//
// -t TERM: only the administration on TERM, every key and its bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/child.h"
#include "bench/grid.h"
#include "bench/script.h"
#include "bench/vt.h"
#include "console/cp866.h"

namespace {

struct Sample {
  long bytes, bound, writes;
  int64_t cpuNs, responseNs;
};

struct Series {
  std::vector<Sample> s;
};

template <typename F>
double Median(const std::vector<Sample>& v, F f) {
  std::vector<double> x;
  for (const Sample& s : v) x.push_back(f(s));
  std::sort(x.begin(), x.end());
  size_t n = x.size();
  return n == 0 ? 0 : n % 2 ? x[n / 2] : (x[n / 2 - 1] + x[n / 2]) / 2;
}

template <typename F>
double Max(const std::vector<Sample>& v, F f) {
  double m = 0;
  for (const Sample& s : v) m = std::max(m, static_cast<double>(f(s)));
  return m;
}

double Bytes(const Sample& s) { return s.bytes; }
double Bound(const Sample& s) { return s.bound; }
double Writes(const Sample& s) { return s.writes; }
double CpuUs(const Sample& s) { return s.cpuNs / 1e3; }
double RespMs(const Sample& s) { return s.responseNs / 1e6; }

void Header() {
  printf("%-20s %4s %13s %13s %6s %9s %13s %15s\n", "screen update", "keys", "bytes med/max", "bound med/max",
         "ratio", "writes", "CPU us med/max", "response ms m/x");
}

void Row(const char* name, const std::vector<Sample>& v) {
  if (v.empty()) return;
  double b = Median(v, Bytes), lb = Median(v, Bound);
  char ratio[16];
  if (lb > 0)
    snprintf(ratio, sizeof ratio, "%.2f", b / lb);
  else
    snprintf(ratio, sizeof ratio, "-");
  printf("%-20s %4zu %6.0f/%6.0f %6.0f/%6.0f %6s %4.0f/%4.0f %6.0f/%6.0f %7.2f/%7.2f\n", name, v.size(), b,
         Max(v, Bytes), lb, Max(v, Bound), ratio, Median(v, Writes), Max(v, Writes), Median(v, CpuUs), Max(v, CpuUs),
         Median(v, RespMs), Max(v, RespMs));
}

std::string MakeTempDir() {
  char path[] = "/tmp/ai-bench-XXXXXX";
  if (!mkdtemp(path)) {
    perror("mkdtemp");
    exit(2);
  }
  return path;
}

struct Run {
  Sample start{};
  long peakKb = 0, maxRssKb = 0;
  std::vector<Sample> byKind[static_cast<int>(Kind::kCount)];
  std::vector<Sample> esc;  // keys that are a lone Esc, whose answer waits out the escape delay
  int64_t wallNs = 0;
  bool complete = false;
  std::string stoppedAt;
};

Sample Measure(Vt& vt, const Grid& before, const Update& u, long bells0, const Means& means) {
  Grid after = vt.Snapshot();
  return {u.bytes, BoundBytes(before, after, means) + (vt.bells - bells0), u.writes, u.cpuNs, u.responseNs};
}

std::string Escaped(const std::string& raw) {
  std::string s;
  for (unsigned char c : raw) {
    if (c == 27)
      s += "\\e";
    else if (c < 32 || c == 127) {
      char b[8];
      snprintf(b, sizeof b, "\\x%02x", c);
      s += b;
    } else
      s += static_cast<char>(c);
  }
  return s;
}

bool Shows(const Vt& vt, const std::string& text) { return vt.Text().find(text) != std::string::npos; }

// grids, if given, gets the screen after start-up and after every key.
Run Administer(const char* program, const std::vector<Step>& steps, bool verbose, const char* term = "xterm-256color",
               std::vector<Grid>* grids = nullptr) {
  Run run;
  const Means means = MeansOf(term);
  std::string dir = MakeTempDir();
  Vt vt;
  Child child;
  const char* argv[] = {program, nullptr};
  child.keepRaw = verbose;
  Grid before = vt.Snapshot();
  int64_t t0 = NowNs();
  if (!child.Start(argv, dir.c_str(), term)) {
    perror("forkpty");
    exit(2);
  }
  Update u = child.Wait(vt, t0, 0, 0, 0);
  if (verbose)
    fprintf(stderr, "start: first byte %.2f ms, last %.2f ms\n    %s\n", u.firstNs / 1e6, u.responseNs / 1e6,
            Escaped(u.raw).c_str());
  run.start = Measure(vt, before, u, 0, means);
  run.start.cpuNs = child.alive() ? child.CpuNs() : 0;
  if (grids) grids->push_back(vt.Snapshot());
  if (u.exited || u.timedOut || !Shows(vt, "МОСКВА, 1999")) {
    run.stoppedAt = "start-up: no title screen";
    std::filesystem::remove_all(dir);
    return run;
  }
  size_t i = 0;
  for (; i < steps.size(); i++) {
    const Step& st = steps[i];
    before = vt.Snapshot();
    long bells0 = vt.bells;
    if (st.kind == Kind::kExit) run.peakKb = child.PeakKb();
    if (st.resizeRows) {
      u = child.Resize(vt, st.resizeRows, st.resizeCols);
    } else {
      std::string bytes = st.isChar ? vt.Encode(st.ch) : vt.Encode(st.key);
      u = child.Key(vt, bytes);
    }
    Sample s = Measure(vt, before, u, bells0, means);
    if (grids) grids->push_back(vt.Snapshot());
    if (verbose)
      fprintf(stderr, "%3zu %-18s %5ld bytes, bound %5ld, %6.0f us CPU, %6.2f ms\n", i, KindName(st.kind), s.bytes,
              s.bound, s.cpuNs / 1e3, s.responseNs / 1e6);
    if (verbose) fprintf(stderr, "    %s\n", Escaped(u.raw).c_str());
    if (u.timedOut) {
      run.stoppedAt = "key " + std::to_string(i) + " (" + KindName(st.kind) + "): no answer";
      break;
    }
    if (!st.isChar && st.key == Key::kEsc)
      run.esc.push_back(s);
    else
      run.byKind[static_cast<int>(st.kind)].push_back(s);
    if (u.exited != (st.kind == Kind::kExit)) {
      run.stoppedAt = "key " + std::to_string(i) + " (" + KindName(st.kind) + "): " +
                      (u.exited ? "the program ended" : "the program did not end");
      break;
    }
    if (!st.expect.empty() && !Shows(vt, st.expect)) {
      run.stoppedAt = "key " + std::to_string(i) + " (" + KindName(st.kind) + "): the screen lacks \"" +
                      st.expect + "\"";
      break;
    }
  }
  run.wallNs = NowNs() - t0;
  run.complete = i == steps.size();
  run.maxRssKb = child.maxRssKb;
  std::filesystem::remove_all(dir);
  return run;
}

// Keys that come in one piece: a paste of 1 MB of letters into the name
// field, or the 75 answers ("1", Enter) typed ahead at the first item. The
// program is to read them all before it draws, and send the final screen
// once.
struct Burst {
  Update u;
  long bound = 0;  // for the screen before against the one after
  long bells = 0;
  bool ok = false;
};

constexpr size_t kPasteBytes = 1 << 20;

std::string PastedLetters() {
  std::string s(kPasteBytes, 'a');
  uint32_t x = 12345;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    uint32_t k = (x >> 16) % 52;
    c = static_cast<char>(k < 26 ? 'a' + k : 'A' + k - 26);
  }
  return s;
}

Burst RunBurst(const char* program, const char* term, bool paste) {
  Burst b;
  const Means means = MeansOf(term);
  std::string dir = MakeTempDir();
  Vt vt;
  Child child;
  const char* argv[] = {program, nullptr};
  if (child.Start(argv, dir.c_str(), term) && !child.Wait(vt, NowNs(), 0, 0, 0).timedOut) {
    // Up to the name field, or through the form and the instruction to the first item.
    std::vector<Step> steps = Administration();
    bool ready = Shows(vt, "МОСКВА, 1999");
    for (const Step& st : steps) {
      if (!ready) break;
      Update u = child.Key(vt, st.isChar ? vt.Encode(st.ch) : vt.Encode(st.key));
      ready = !u.timedOut && !u.exited && (st.expect.empty() || Shows(vt, st.expect));
      if (paste ? st.expect == "Введите Фамилию" : st.kind == Kind::kLeaveScreen) break;
    }
    if (ready) {
      std::string keys, expect;
      if (paste) {
        keys = PastedLetters();
        expect = keys.substr(0, 60);  // what the field holds
      } else {
        for (int i = 0; i < 75; i++) keys += '1' + vt.Encode(Key::kEnter);
        expect = "FA     KA     Ra";
      }
      Grid before = vt.Snapshot();
      long bells0 = vt.bells;
      b.u = child.Key(vt, keys);
      b.bells = vt.bells - bells0;
      b.bound = BoundBytes(before, vt.Snapshot(), means) + (b.bells > 0);
      b.ok = !b.u.timedOut && !b.u.exited && Shows(vt, expect);
    }
  }
  std::filesystem::remove_all(dir);
  return b;
}

struct Peer {
  std::vector<Sample> starts;
  std::vector<Sample> toggles;
  bool ok = false;
};

Peer RunDialog(const char* dialog, bool toggles) {
  Peer p;
  const Means means = MeansOf("xterm-256color");
  std::string dir = MakeTempDir();
  Vt vt;
  Child child;
  const char* argv[] = {dialog, "--yesno", "ВЫ УВЕРЕНЫ ?", "5", "30", nullptr};
  Grid before = vt.Snapshot();
  int64_t t0 = NowNs();
  if (child.Start(argv, dir.c_str())) {
    Update u = child.Wait(vt, t0, 0, 0, 0);
    p.starts.push_back(Measure(vt, before, u, 0, means));
    p.starts.back().cpuNs = child.alive() ? child.CpuNs() : 0;
    p.ok = !u.exited && !u.timedOut;
    for (int i = 0; toggles && p.ok && i < 10; i++) {
      before = vt.Snapshot();
      long bells0 = vt.bells;
      u = child.Key(vt, vt.Encode(Key::kTab));
      p.toggles.push_back(Measure(vt, before, u, bells0, means));
      p.ok = !u.exited && !u.timedOut;
    }
    if (p.ok) child.Key(vt, vt.Encode(Key::kEnter));
  }
  std::filesystem::remove_all(dir);
  return p;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// Every kind of update, start-up included, within this of its bound.
constexpr double kBoundRatio = 1.10;
// Keys in one piece: a paste costs at most this CPU and this many writes;
// a burst of answers, the bytes of its final screen.
constexpr int64_t kPasteCpuNs = 300'000'000;
constexpr int kFewWrites = 8;
constexpr double kBurstRatio = 1.5;

}  // namespace

std::string RowText(const Grid& g, int r) {
  std::string s;
  char utf8[4];
  for (int c = 0; c < kCols; c++) s.append(utf8, cp866::EncodeUtf8(g.cells[r][c].ch, utf8));
  return s;
}

// Whether two terminals show the same: text, background, and the text
// colour and attributes where there is text or a visible cursor (some terminals draw the
// cursor in its cell's text colour); the cursor where it is visible; the
// background beyond the screen on a larger terminal.
// Without cursor, the cursor is left out: once the program has ended it is
// where the terminal's own screen had it.
bool Alike(const Grid& a, const Grid& b, int* row, int* col, bool cursor = true) {
  for (int r = 0; r < kRows; r++)
    for (int c = 0; c < kCols; c++) {
      const GridCell &x = a.cells[r][c], &y = b.cells[r][c];
      bool under = cursor && a.cursorVisible && a.row == r && a.col == c;
      bool fgShows = x.ch != ' ' || under;
      if (x.ch != y.ch || x.pen.bg != y.pen.bg || (fgShows && (x.pen.fg != y.pen.fg || x.pen.attrs != y.pen.attrs)))
        return *row = r, *col = c, false;
    }
  *row = -1, *col = 0;
  if (a.beyondBg != b.beyondBg) return *col = -1, false;
  return !cursor || (a.cursorVisible == b.cursorVisible && (!a.cursorVisible || (a.row == b.row && a.col == b.col)));
}

// The terminal types users have: xterm and what passes for it, tmux and
// screen, and the Linux console; xterm-256color first, as the main run.
constexpr const char* kTerms[] = {"xterm-256color", "tmux-256color", "screen-256color", "xterm", "linux"};

// The administration (steps) on terminal type term as the presenter writes
// to it directly and as ncurses draws it (AGGRESSION_INVENTORY_NCURSES):
// every screen must come out the same, the one left once it has ended too.
// 0 when they do.
int CheckOn(const char* program, bool verbose, const char* term, const std::vector<Step>& steps) {
  std::vector<Grid> direct, curses;
  Run a = Administer(program, steps, verbose, term, &direct);
  setenv("AGGRESSION_INVENTORY_NCURSES", "1", 1);
  Run b = Administer(program, steps, false, term, &curses);
  unsetenv("AGGRESSION_INVENTORY_NCURSES");
  if (!a.complete || !b.complete) {
    fprintf(stderr, "ai-bench: %s%s: stopped at %s\n", term, a.complete ? " through ncurses" : "",
            (a.complete ? b : a).stoppedAt.c_str());
    return 1;
  }
  for (size_t i = 0; i < direct.size() && i < curses.size(); i++) {
    int r, c;
    if (Alike(direct[i], curses[i], &r, &c, i + 1 < direct.size())) continue;
    fprintf(stderr, "ai-bench: %s: %s differs%s\n", term,
            i == 0 ? "the first screen" : ("the screen after key " + std::to_string(i - 1)).c_str(),
            r >= 0 ? "" : c < 0 ? " beyond 80x25" : " in the cursor");
    if (r < 0 && c < 0)
      fprintf(stderr, "background %d against %d\n", direct[i].beyondBg, curses[i].beyondBg);
    if (r < 0 && c >= 0)
      fprintf(stderr, "cursor %s at %d,%d against %s at %d,%d\n", direct[i].cursorVisible ? "shown" : "hidden",
              direct[i].row + 1, direct[i].col + 1, curses[i].cursorVisible ? "shown" : "hidden", curses[i].row + 1,
              curses[i].col + 1);
    if (r >= 0)
      fprintf(stderr, "row %d, column %d (colours %d/%d/%d against %d/%d/%d)\n  direct:  %s\n  ncurses: %s\n", r + 1,
              c + 1, direct[i].cells[r][c].pen.fg, direct[i].cells[r][c].pen.bg, direct[i].cells[r][c].pen.attrs,
              curses[i].cells[r][c].pen.fg, curses[i].cells[r][c].pen.bg, curses[i].cells[r][c].pen.attrs,
              RowText(direct[i], r).c_str(), RowText(curses[i], r).c_str());
    return 1;
  }
  return direct.size() == curses.size() ? 0 : 1;
}

// Every terminal type: the administration with a resize, a too-small
// terminal and Ctrl+Z; on one with bce, one without and one with 8 colours
// the whole administration on a larger terminal, whose cells beyond the
// screen keep the terminal's own colours. That one is made larger at once,
// under the first frame's colours.
int Check(const char* program, bool verbose) {
  std::vector<Step> larger = Administration();
  larger.insert(larger.begin(), Step{Kind::kTitle, false, Key::kEnter, 0, "МОСКВА, 1999", kRows + 3, kCols + 10});
  for (const char* term : kTerms)
    if (CheckOn(program, verbose, term, AdministrationWithUpsets()) != 0) return 1;
  for (const char* term : {"xterm-256color", "tmux-256color", "linux"})
    if (CheckOn(program, verbose, term, larger) != 0) return 1;
  return 0;
}

int main(int argc, char** argv) {
  bool smoke = false, verbose = false, check = false;
  const char* verboseTerm = nullptr;
  int a = 1;
  for (; a < argc && argv[a][0] == '-'; a++) {
    if (!strcmp(argv[a], "--smoke")) smoke = true;
    if (!strcmp(argv[a], "-v")) verbose = true;
    if (!strcmp(argv[a], "--check")) check = true;
    if (!strcmp(argv[a], "-t") && a + 1 < argc) verboseTerm = argv[++a];
  }
  if (a >= argc) {
    fprintf(stderr, "usage: ai-bench [--smoke | --check | -t TERM] [-v] PROGRAM [DIALOG]\n");
    return 2;
  }
  // The program starts in a temp dir: its path must not be relative.
  static char program[PATH_MAX], dialog[PATH_MAX];
  if (!realpath(argv[a], program)) {
    perror(argv[a]);
    return 2;
  }
  if (a + 1 < argc && !realpath(argv[a + 1], dialog)) {
    perror(argv[a + 1]);
    return 2;
  }

  if (check) return Check(program, verbose);
  if (verboseTerm) return Administer(program, Administration(), true, verboseTerm).complete ? 0 : 1;
  Run run = Administer(program, smoke ? Smoke() : Administration(), verbose);
  // Start-up again a few times: one start alone says little.
  std::vector<Sample> starts{run.start};
  for (int i = 0; !smoke && i < 14; i++) starts.push_back(Administer(program, Smoke(), false).start);
  if (smoke) {
    if (!run.complete) fprintf(stderr, "ai-bench: stopped at %s\n", run.stoppedAt.c_str());
    return run.complete ? 0 : 1;
  }

  printf("Terminal 80x25, TERM=xterm-256color, C.UTF-8; one administration, %ld keys\n\n", [&] {
    long n = run.esc.size();
    for (auto& v : run.byKind) n += v.size();
    return n;
  }());
  Header();
  Row("start-up (15 runs)", starts);
  std::vector<Sample> all = run.esc;
  for (int k = 0; k < static_cast<int>(Kind::kCount); k++) {
    Row(KindName(static_cast<Kind>(k)), run.byKind[k]);
    all.insert(all.end(), run.byKind[k].begin(), run.byKind[k].end());
  }
  Row("lone Esc (+delay)", run.esc);
  Row("all keys", all);

  long bytes = run.start.bytes, bound = run.start.bound;
  int64_t cpu = run.start.cpuNs;
  for (const Sample& s : all) bytes += s.bytes, bound += s.bound, cpu += s.cpuNs;
  printf("\ntotal: %ld bytes to the terminal (bound %ld, ratio %.2f), %.1f ms CPU, %.2f s wall\n", bytes, bound,
         bound ? double(bytes) / bound : 0.0, cpu / 1e6, run.wallNs / 1e9);
  printf("start-up to the first complete frame: median %.2f ms, max %.2f ms; %.0f us CPU\n",
         Median(starts, RespMs), Max(starts, RespMs), Median(starts, CpuUs));
  printf("peak resident memory: VmHWM %ld kB, maxrss %ld kB\n", run.peakKb, run.maxRssKb);

  Peer peer;
  if (dialog[0]) {
    peer = RunDialog(dialog, true);
    for (int i = 0; i < 14; i++) peer.starts.push_back(RunDialog(dialog, false).starts.at(0));
    const std::vector<Sample>& ours = run.byKind[static_cast<int>(Kind::kToggle)];
    printf("\npeer: dialog --yesno, the same terminal\n");
    Header();
    Row("dialog start-up", peer.starts);
    Row("dialog Tab toggle", peer.toggles);
    Row("our dialog toggle", ours);
    if (!peer.ok) printf("(dialog did not run to the end)\n");
  }

  // The same administration on every terminal type: bytes against the
  // bound, summed per kind (a kind's median may be 0, as the title's).
  struct TermRun {
    Run run;
    std::vector<Sample> starts;
  };
  std::vector<TermRun> terms;
  for (const char* term : kTerms) {
    if (terms.empty()) {
      terms.push_back({run, starts});
      continue;
    }
    TermRun t{Administer(program, Administration(), false, term), {}};
    t.starts.push_back(t.run.start);
    for (int i = 0; i < 4; i++) t.starts.push_back(Administer(program, Smoke(), false, term).start);
    terms.push_back(t);
  }
  auto sumRatio = [](const std::vector<Sample>& v) {
    long b = 0, lb = 0;
    for (const Sample& s : v) b += s.bytes, lb += s.bound;
    return std::pair<long, long>{b, lb};
  };
  printf("\nper terminal type: bytes sent / bound, summed per kind (80x25, C.UTF-8)\n%-20s", "screen update");
  for (const char* term : kTerms) printf(" %15s", term);
  printf("\n");
  bool everyTerm = true;
  auto termRow = [&](const char* name, auto pick) {
    printf("%-20s", name);
    for (const TermRun& t : terms) {
      auto [b, lb] = sumRatio(pick(t));
      char cell[32] = "-";
      if (lb > 0) snprintf(cell, sizeof cell, "%.2f", double(b) / lb);
      if (lb > 0 && b > kBoundRatio * lb) everyTerm = false;
      printf(" %15s", cell);
    }
    printf("\n");
  };
  termRow("start-up", [](const TermRun& t) { return t.starts; });
  for (int k = 0; k < static_cast<int>(Kind::kCount); k++)
    termRow(KindName(static_cast<Kind>(k)), [k](const TermRun& t) { return t.run.byKind[k]; });
  termRow("lone Esc (+delay)", [](const TermRun& t) { return t.run.esc; });
  printf("%-20s", "total bytes / bound");
  for (const TermRun& t : terms) {
    long b = t.run.start.bytes, lb = t.run.start.bound;
    for (const Sample& x : t.run.esc) b += x.bytes, lb += x.bound;
    for (const auto& v : t.run.byKind)
      for (const Sample& x : v) b += x.bytes, lb += x.bound;
    char cell[32];
    snprintf(cell, sizeof cell, "%ld/%ld", b, lb);
    printf(" %15s", cell);
  }
  printf("\n");
  for (size_t i = 0; i < terms.size(); i++)
    if (!terms[i].run.complete) printf("(%s stopped at %s)\n", kTerms[i], terms[i].run.stoppedAt.c_str());

  // On xterm's description, and on tmux's, which lacks bce, ech and rep.
  printf("\nkeys in one piece                       bytes  bound  ratio writes  BEL  CPU ms  wall ms\n");
  static const struct {
    const char* name;
    const char* term;
    bool paste;
  } kBursts[] = {{"paste 1 MB, xterm-256color", "xterm-256color", true},
                 {"paste 1 MB, tmux-256color", "tmux-256color", true},
                 {"75 answers, xterm-256color", "xterm-256color", false},
                 {"75 answers, tmux-256color", "tmux-256color", false}};
  Burst bursts[4];
  for (int i = 0; i < 4; i++) {
    Burst& b = bursts[i] = RunBurst(program, kBursts[i].term, kBursts[i].paste);
    printf("%-38s %6ld %6ld %6.2f %6ld %4ld %7.1f %8.1f%s\n", kBursts[i].name, b.u.bytes, b.bound,
           b.bound ? double(b.u.bytes) / b.bound : 0.0, b.u.writes, b.bells, b.u.cpuNs / 1e6, b.u.responseNs / 1e6,
           b.ok ? "" : "  (did not come out as typed key by key)");
  }

  printf("\ntargets\n");
  bool ratios = true, beaten = false;
  auto within = [&](const char* name, const std::vector<Sample>& v) {
    double lb = Median(v, Bound);
    if (!v.empty() && lb > 0 && Median(v, Bytes) > kBoundRatio * lb) {
      ratios = false;
      printf("  over %.2fx: %s\n", kBoundRatio, name);
    }
    for (const Sample& s : v) beaten = beaten || s.bytes < s.bound;
  };
  within("start-up", starts);
  for (int k = 0; k < static_cast<int>(Kind::kCount); k++) within(KindName(static_cast<Kind>(k)), run.byKind[k]);
  within("lone Esc", run.esc);
  printf("  every kind's median within %.2fx of the bound: %s\n", kBoundRatio, Verdict(ratios));
  printf("  every kind's bytes within %.2fx of the bound on every terminal type: %s\n", kBoundRatio,
         Verdict(everyTerm));
  // Fewer bytes than the bound would be a fault in the bound.
  printf("  no update sent in fewer bytes than the bound: %s\n", Verdict(!beaten));
  const auto& line = run.byKind[static_cast<int>(Kind::kViewerLine)];
  const auto& page = run.byKind[static_cast<int>(Kind::kViewerPage)];
  if (!line.empty() && !page.empty())
    printf("  viewer Up/Down sends a line, not a page (%.0f against %.0f bytes a page): %s\n", Median(line, Bytes),
           Median(page, Bytes), Verdict(Median(line, Bytes) <= 1.5 * Median(line, Bound)));
  // Well under a frame: the typical case under half of one, the worst
  // under one.
  const double frame = 1000.0 / 60, half = frame / 2;
  printf("  start-up under %.1f ms, at most under %.1f ms: %s\n", half, frame,
         Verdict(Median(starts, RespMs) < half && Max(starts, RespMs) < frame));
  std::vector<Sample> keys;
  bool medians = true;
  for (int k = 0; k < static_cast<int>(Kind::kCount); k++) {
    const auto& v = run.byKind[k];
    if (static_cast<Kind>(k) == Kind::kItemLast) continue;
    keys.insert(keys.end(), v.begin(), v.end());
    medians = medians && (v.empty() || Median(v, RespMs) < half);
  }
  printf("  keys answered under %.1f ms, each under %.1f ms (a lone Esc and the saving key aside): %s\n", half, frame,
         Verdict(!keys.empty() && medians && Max(keys, RespMs) < frame));
  const auto& save = run.byKind[static_cast<int>(Kind::kItemLast)];
  if (!save.empty())
    printf("  the key that writes and syncs the protocol: %.2f ms (%s a frame)\n", Max(save, RespMs),
           Max(save, RespMs) < frame ? "under" : "OVER");
  bool pastes = true, answers = true;
  for (int i = 0; i < 4; i++) {
    const Burst& b = bursts[i];
    if (kBursts[i].paste)
      pastes = pastes && b.ok && b.u.cpuNs <= kPasteCpuNs && b.u.writes <= kFewWrites && b.bells == 1;
    else
      answers = answers && b.ok && b.u.writes <= kFewWrites && b.u.bytes <= kBurstRatio * b.bound;
  }
  printf("  a 1 MB paste under %.1f s CPU, in at most %d writes and one BEL: %s\n", kPasteCpuNs / 1e9, kFewWrites,
         Verdict(pastes));
  printf("  75 answers typed ahead send one final screen (within %.2fx of its bound): %s\n", kBurstRatio,
         Verdict(answers));
  long peak = std::max(run.peakKb, run.maxRssKb);
  printf("  peak memory under 8 MB: %s\n", Verdict(peak > 0 && peak < 8192));
  bool complete = true;
  for (const TermRun& t : terms) complete = complete && t.run.complete;
  if (!run.complete) printf("\nthe administration stopped at %s\n", run.stoppedAt.c_str());
  return complete ? 0 : 1;
}
