// The parts of the console's screen buffer an update writes, worked out
// from the cells shown and the cells wanted.
//
// Pure: no console, no windows.h, so that it is tested natively and the
// benchmark can count what the presenter writes.
#pragma once

#include <cstdint>

#include "console/screen.h"

// A rectangle of cells, from 0, bounds included.
struct Area {
  int16_t top, left, bottom, right;
};

// A call to write cells costs about as much as writing this many cells
// more: changed runs of a row closer than this go as one. Under wine a
// call costs as much as thousands of cells (bench/console_bench.cpp), so
// the runs of a row always go as one, from its first changed cell to its
// last.
constexpr int kCallCells = kScreenCols;

struct Areas {
  int count;
  Area area[kScreenRows * kScreenCols / 2 + 1];
};

// The changed cells of the rows whose bit is set in rows, by row: runs
// joined across gaps shorter than kCallCells, and a run joined with the
// one right above it when both cover the same columns.
void ChangedAreas(const Screen& shown, const Screen& want, uint32_t rows, Areas* out);
