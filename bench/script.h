// The keys of one complete administration, as an operator and a subject
// would press them, grouped by the kind of screen update they cause.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/vt.h"

enum class Kind {
  kTitle,
  kFormTyping,
  kFormNext,
  kToggle,
  kDialogEnter,
  kItemAnswer,
  kItemNext,
  kItemLast,
  kItemIgnored,
  kViewerLine,
  kViewerPage,
  kViewerBeep,
  kLeaveScreen,
  kExit,
  kCount
};

const char* KindName(Kind kind);

struct Step {
  Kind kind;
  bool isChar;
  Key key;
  uint32_t ch;
  std::string expect;  // UTF-8 text the screen shows afterwards, if not empty
  int resizeRows = 0;  // instead of a key: the terminal takes this many rows
  int resizeCols = kCols;  // and this many columns
};

std::vector<Step> Administration();
// The administration with a terminal made too small, then larger than the
// screen, a Ctrl+Z, and the screen's size again, on the first item.
std::vector<Step> AdministrationWithUpsets();
// Title screen, then leave at once.
std::vector<Step> Smoke();
