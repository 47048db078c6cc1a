// A program run in a pseudo-terminal of 80x25, watched through /proc: what
// it writes, the CPU it spends, and when it waits for the next key.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "bench/vt.h"

int64_t NowNs();

struct Update {
  long bytes = 0;
  std::string raw;  // what was written, with -v
  int64_t cpuNs = 0;
  int64_t responseNs = 0;  // key written (or start) to the last byte written
  long writes = 0;         // write calls the program made
  int64_t firstNs = 0;     // to the first byte
  bool exited = false;
  bool timedOut = false;
};

class Child {
 public:
  // Starts argv in a fresh pty with cwd as its working directory.
  bool Start(const char* const argv[], const char* cwd, const char* term = "xterm-256color");
  ~Child();
  // Reads the program's output into vt until it waits for a key again (or
  // has ended); t0 is when the key went out.
  Update Wait(Vt& vt, int64_t t0, int64_t cpu0, long switches0, long writes0);
  // Writes a key and waits for the update it causes.
  Update Key(Vt& vt, const std::string& bytes);
  // Gives the terminal a new size and waits for the program to redraw.
  Update Resize(Vt& vt, int rows, int cols);
  int64_t CpuNs() const;
  long Switches() const;
  long Writes() const;
  long PeakKb() const;  // VmHWM, while alive
  long maxRssKb = 0;    // from wait4, once ended
  int64_t totalCpuNs = 0;
  long totalWrites = 0;  // last seen
  int status = 0;
  bool keepRaw = false;
  bool alive() const { return pid_ > 0; }

 private:
  bool InKeyWait() const;
  bool Reap(bool block);
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
};
