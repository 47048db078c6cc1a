// A terminal emulator (libvterm) that reads what a program writes and
// encodes keys the way a terminal in its present modes would send them.
#pragma once

#include <cstdint>
#include <string>

#include "bench/grid.h"

struct VTerm;

enum class Key { kEnter, kTab, kBacktab, kBackspace, kEsc, kUp, kDown, kLeft, kRight, kPgUp, kPgDn, kF1 };

class Vt {
 public:
  Vt();
  ~Vt();
  Vt(const Vt&) = delete;
  Vt& operator=(const Vt&) = delete;

  void Feed(const char* bytes, size_t n);
  void Resize(int rows, int cols);
  // Answers to queries the program sent, to be written back to it.
  std::string TakeReplies();
  std::string Encode(Key key);
  std::string Encode(uint32_t character);
  Grid Snapshot() const;
  // The whole screen as UTF-8 text, rows separated by line feeds.
  std::string Text() const;
  long bells = 0;
  bool cursorVisible = true;

 private:
  VTerm* vt_;
  std::string out_;
  static void Output(const char* s, size_t len, void* user);
};
