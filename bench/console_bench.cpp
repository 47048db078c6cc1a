// What the Windows presenter writes into the console, per kind of screen
// update: one whole administration (the keys of bench/script.cpp) run
// through the program with scripted keys, each screen put into a console
// screen buffer of its own by the presenter. The cells and calls are
// counted from the areas the presenter writes (windows/con_runs.h), beside
// the rectangle around all changed cells that a single call would write,
// and each update is timed.
//
//   wine build-windows/bench/ai-console-bench.exe [REPORT]   (scripts/bench --windows)
//
// Under wine a console comes with a terminal; the report then goes to the
// file REPORT, as the console owns the terminal.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "admin/program.h"
#include "bench/script.h"
#include "console/cp866.h"
#include "console/keys.h"
#include "windows/con_presenter.h"
#include "windows/con_runs.h"

namespace {

struct Count {
  long changed = 0, rectCells = 0, rectCalls = 0, runCells = 0, runCalls = 0;
  double us = 0, rectUs = 0;  // the update as the presenter writes it; the rectangle alone
};

KeyCode CodeOf(const Step& st) {
  if (st.isChar) {
    if (st.ch < 128) return static_cast<KeyCode>(st.ch);
    for (int c = 128; c < 256; c++)
      if (cp866::kGlyphs[c] == st.ch) return static_cast<KeyCode>(c);
    return '?';
  }
  switch (st.key) {
    case Key::kEnter: return key::kEnter;
    case Key::kTab: return key::kTab;
    case Key::kBacktab: return key::kShiftTab;
    case Key::kBackspace: return key::kBackspace;
    case Key::kEsc: return key::kEsc;
    case Key::kUp: return key::kUp;
    case Key::kDown: return key::kDown;
    case Key::kLeft: return key::kLeft;
    case Key::kRight: return key::kRight;
    case Key::kPgUp: return key::kPgUp;
    case Key::kPgDn: return key::kPgDn;
    case Key::kF1: return key::kF1;
  }
  return key::kEsc;
}

// The presenter with keys from the script; every screen it shows counted.
class Scripted : public ConsolePresenter {
 public:
  Scripted(HANDLE in, HANDLE out, HANDLE other, const std::vector<Step>& steps)
      : ConsolePresenter(in, out), other_(other), steps_(steps) {
    for (auto& row : last_.cells)
      for (Cell& c : row) c = Cell{0, 0, 0xFF};  // nothing shown yet
  }
  void Show(const Screen& s) override {
    Count n;
    int top = kScreenRows, bottom = -1, left = kScreenCols, right = -1;
    for (int r = 0; r < kScreenRows; r++)
      for (int c = 0; c < kScreenCols; c++) {
        const Cell &a = last_.cells[r][c], &b = s.cells[r][c];
        if (a.code == b.code && a.fg == b.fg && a.bg == b.bg) continue;
        n.changed++;
        top = std::min(top, r), bottom = std::max(bottom, r), left = std::min(left, c), right = std::max(right, c);
      }
    if (bottom >= 0) n.rectCells = (bottom - top + 1) * (right - left + 1), n.rectCalls = 1;
    static Areas areas;
    ChangedAreas(last_, s, ~0u, &areas);
    for (int i = 0; i < areas.count; i++) {
      const Area& a = areas.area[i];
      n.runCells += (a.bottom - a.top + 1) * (a.right - a.left + 1);
    }
    n.runCalls = areas.count;
    LARGE_INTEGER f, t0, t1, t2;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    ConsolePresenter::Show(s);
    QueryPerformanceCounter(&t1);
    if (bottom >= 0 && other_ != INVALID_HANDLE_VALUE) {
      // The one call that wrote the rectangle, into a buffer of its own.
      static CHAR_INFO cells[kScreenRows * kScreenCols];
      int w = right - left + 1, h = bottom - top + 1;
      for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++) {
          const Cell& m = s.cells[top + r][left + c];
          cells[r * w + c].Char.UnicodeChar = static_cast<WCHAR>(cp866::kGlyphs[m.code]);
          cells[r * w + c].Attributes = static_cast<WORD>((m.fg & 15) | (m.bg & 7) << 4);
        }
      SMALL_RECT area{static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                      static_cast<SHORT>(bottom)};
      WriteConsoleOutputW(other_, cells, COORD{static_cast<SHORT>(w), static_cast<SHORT>(h)}, COORD{0, 0}, &area);
    }
    QueryPerformanceCounter(&t2);
    n.us = double(t1.QuadPart - t0.QuadPart) * 1e6 / double(f.QuadPart);
    n.rectUs = double(t2.QuadPart - t1.QuadPart) * 1e6 / double(f.QuadPart);
    shows.push_back({next_ == 0 ? -1 : static_cast<int>(steps_[next_ - 1].kind), n});
    last_ = s;
  }
  KeyCode ReadKey() override { return next_ < steps_.size() ? CodeOf(steps_[next_++]) : key::kEsc; }
  bool KeyWaiting() override { return false; }
  void Beep() override {}
  void Poll() override {}

  std::vector<std::pair<int, Count>> shows;  // kind (-1 start-up) and what it wrote

 private:
  HANDLE other_;
  const std::vector<Step>& steps_;
  size_t next_ = 0;
  Screen last_{};
};

FILE* report = stdout;

// Cells the presenter may write per changed cell, over an administration.
constexpr double kCellsPerChange = 1.5;

void Row(const char* name, const std::vector<Count>& v) {
  if (v.empty()) return;
  Count t;
  for (const Count& c : v) {
    t.changed += c.changed, t.rectCells += c.rectCells, t.rectCalls += c.rectCalls;
    t.runCells += c.runCells, t.runCalls += c.runCalls;
    t.us += c.us, t.rectUs += c.rectUs;
  }
  double ch = t.changed ? double(t.changed) : 1.0;
  fprintf(report, "%-20s %4zu %7ld %7ld %5.2f %5ld %7.0f %7ld %5.2f %5ld %7.0f\n", name, v.size(), t.changed,
          t.rectCells, t.rectCells / ch, t.rectCalls, t.rectUs, t.runCells, t.runCells / ch, t.runCalls, t.us);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && !(report = fopen(argv[1], "w"))) return 2;
  wchar_t dir[MAX_PATH], tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  GetTempFileNameW(tmp, L"aib", 0, dir);
  DeleteFileW(dir);
  CreateDirectoryW(dir, nullptr);
  SetCurrentDirectoryW(dir);  // the protocol file goes there

  HANDLE out = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         CONSOLE_TEXTMODE_BUFFER, nullptr);
  HANDLE other = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  bool console = out != INVALID_HANDLE_VALUE;
  for (HANDLE h : {out, other})
    if (h != INVALID_HANDLE_VALUE) SetConsoleScreenBufferSize(h, COORD{kScreenCols, kScreenRows});
  std::vector<Step> steps = Administration();
  Scripted p(GetStdHandle(STD_INPUT_HANDLE), out, other, steps);
  Presenter* previous = AttachPresenter(&p);
  RunProgram();
  AttachPresenter(previous);

  fprintf(report, "Windows console presenter, one administration, %zu keys; %s\n\n", steps.size(),
         console ? "written into a console screen buffer" : "no console: counted only");
  fprintf(report, "%-20s %4s %7s %7s %5s %5s %7s %7s %5s %5s %7s\n", "screen update", "shows", "changed", "rect",
          "x", "calls", "us", "runs", "x", "calls", "us");
  std::vector<Count> start, all, byKind[static_cast<int>(Kind::kCount)];
  for (const auto& [kind, c] : p.shows) {
    (kind < 0 ? start : byKind[kind]).push_back(c);
    all.push_back(c);
  }
  Row("start-up", start);
  for (int k = 0; k < static_cast<int>(Kind::kCount); k++) Row(KindName(static_cast<Kind>(k)), byKind[k]);
  Row("all", all);
  long changed = 0, written = 0;
  for (const Count& c : all) changed += c.changed, written += c.runCells;
  fprintf(report, "\ntarget: at most %.1f cells written per changed cell overall (%.2f): %s\n", kCellsPerChange,
          double(written) / double(changed ? changed : 1), written <= kCellsPerChange * changed ? "met" : "MISSED");
  fprintf(report, "\nrect: the rectangle around the changed cells, in one call; runs: the changed runs of each row, a\n"
         "call each (gaps under %d cells written over, rows of the same columns joined), as the presenter\n"
         "writes them; x: cells written per changed cell; us: microseconds in all, the presenter's with\n"
         "its cursor calls\n", kCallCells);
  fclose(report);
  return 0;
}
