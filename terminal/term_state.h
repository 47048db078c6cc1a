// What the terminal presenter's pieces share. Only terminal/term_*.cpp
// include this (and the tests of their handlers); the rest of the program
// sees Presenter and RunOnTerminal.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

#include "console/keys.h"
#include "console/screen.h"

// Signals, noted by their handlers and acted on between keys.
extern volatile sig_atomic_t termEnd;     // a signal that ends the program: its number
extern volatile sig_atomic_t termResume;  // SIGCONT, also after Ctrl+Z
extern volatile sig_atomic_t termResize;  // SIGWINCH
// The terminal's state, as the handlers must know it.
extern volatile sig_atomic_t termTaken;    // ncurses has it
extern volatile sig_atomic_t termAway;     // given back for Ctrl+Z, not taken again yet
extern volatile sig_atomic_t termWriting;  // output under way, which a stalled terminal may hold

// Installs the handlers; before ncurses starts, so that it leaves them be.
void TermCatchSignals();
void TermCatchStop();
// Restores the modes and writes the reset sequences, waiting a bounded
// time for a terminal that reads nothing (async-signal-safe).
void TermGiveBack();
// What a crash handler writes to give the terminal back: the modes found at
// start and the terminal's reset sequences. Called once the screen is up.
void TermArmCrashReset(const char* reset, size_t length);
// Restores the terminal modes found at start (async-signal-safe).
void TermRestoreModes();
// Saves the terminal modes; false when standard output has none.
bool TermSaveModes();

// The screen: glyphs and colours for the terminal at hand.
struct TermLook {
  bool utf8;
  bool colour;   // colours in use (has them, and NO_COLOR not set)
  bool bright;   // 16 colours: bright text without bold
};
// Gives ncurses the terminal's size, up to kTermMaxRows x kTermMaxCols:
// ncurses keeps every cell of its screens in memory, with 16-bit sizes, and
// the program's screen needs no more. A larger terminal shows the same,
// its cells beyond that bound blank. ForStart before newterm, Follow after
// a resize.
constexpr int kTermMaxRows = 250;
constexpr int kTermMaxCols = 500;
void TermSizeForStart();
void TermFollowSize();

// Sets up glyphs and colour pairs; after newterm.
void TermSetLook(const TermLook& look);
// Draws one model cell at screen row r, column c (from 0).
void TermDrawCell(int r, int c, const Cell& cell);

// Direct output, where the terminal allows it (see term_direct.cpp). Start
// decides, after TermSetLook; Show draws and returns false when ncurses is
// to draw instead (fresh: the terminal shows nothing of ours); Release
// hands the terminal back to ncurses before it draws or leaves.
void TermDirectStart(const TermLook& look);
// rows: a bit for each row that may differ from what was shown.
bool TermDirectShow(const Screen& screen, bool fresh, uint32_t rows);
void TermDirectRelease();

// Notes that ncurses has the terminal, so that it is given back however
// the process ends.
void TermTaken();
// Gives the terminal back once (leaves ncurses, restores the modes); then, for a
// signal, ends the process as that signal would.
void TermLeave();
[[noreturn]] void TermEndBySignal(int sig);
// Lets sig take its default action, as though it had never been caught;
// returns only where that action lets the process go on (a stop, then a
// continue), with sig blocked again as in its handler.
void TermRaiseDefault(int sig);
// Continued after Ctrl+Z: ncurses takes the terminal again on its next
// refresh.
void TermRetake();
