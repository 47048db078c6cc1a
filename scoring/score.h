// Scoring one protocol's answers on the eight scales.
#pragma once

#include <cstdint>

#include "scoring/scalekey.h"

// Running totals of one protocol's table, all 0 before its first item.
struct ScaleTotals {
  int16_t raw[kScaleCount];    // items that matched their key
  int16_t count[kScaleCount];  // items scored
};

// Scores item index item (0-74) of scale with the given answer (0 or 1)
// into totals, and writes its 4-character table cell ("%2d%c%c": number,
// answer mark +/-, 1 if it scored) with a NUL into cell (5 bytes). Returns
// cell.
char* ScoreItem(char* cell, int16_t scale, ScaleTotals& totals, int16_t item, int16_t answer);
