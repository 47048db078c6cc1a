/*
 * Scores one answer against the key, adding to the caller's totals and formatting its table cell.
 */
#include "scoring/score.h"

#include <cstdio>
#include <cstring>

char* ScoreItem(char* cell, int16_t scale, ScaleTotals& totals, int16_t item, int16_t answer) {
  bool onNo = CountsOnNo(item);
  totals.count[scale]++;
  // Index 8 scores on a no, so answer 0 gives " 9-1".
  bool scored = (answer == 1 && !onNo) || (answer == 0 && onNo);
  if (scored) totals.raw[scale]++;
  char out[16];  // room for any int16_t, though items run 1-75
  std::snprintf(out, sizeof out, "%2d%c%c", item + 1, answer == 1 ? '+' : '-', scored ? '1' : '0');
  std::memcpy(cell, out, 4);
  cell[4] = '\0';
  return cell;
}
