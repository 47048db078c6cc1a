#include "console/toosmall.h"

namespace {

// Appends s, then a NUL, at *n.
void Append(wchar_t* text, int* n, const wchar_t* s) {
  while (*s && *n < kTooSmallLineMax - 1) text[(*n)++] = *s++;
  text[*n] = 0;
}

void AppendNumber(wchar_t* text, int* n, int v) {
  wchar_t digits[12];
  int k = 0;
  if (v < 0) v = 0;
  do digits[k++] = static_cast<wchar_t>(L'0' + v % 10), v /= 10;
  while (v > 0);
  while (k > 0 && *n < kTooSmallLineMax - 1) text[(*n)++] = digits[--k];
  text[*n] = 0;
}

// Places text from row y on: a blank between words, a word that does not
// fit behind the last one on a new row, a row left when it is full.
// Returns the row after the text.
int Place(TooSmallText* out, int cols, const wchar_t* text, int y) {
  int x = 0;
  for (const wchar_t* w = text; *w;) {
    const wchar_t* end = w;
    while (*end && *end != L' ') end++;
    int n = static_cast<int>(end - w);
    if (x > 0 && x + 1 + n > cols) y++, x = 0;
    else if (x > 0) x++;
    for (const wchar_t* c = w; c < end; c++) {
      if (y < kTooSmallLines && x < kTooSmallLineMax - 1) out->row[y][x] = *c;
      if (++x == cols) y++, x = 0;
    }
    w = *end ? end + 1 : end;
  }
  return x > 0 ? y + 1 : y;
}

}  // namespace

void LayOutTooSmall(int cols, int rows, wchar_t times, TooSmallText* out) {
  wchar_t sign[2] = {times, 0};
  wchar_t first[kTooSmallLineMax], second[kTooSmallLineMax];
  int n = 0, m = 0;
  Append(first, &n, L"Нужен терминал не меньше 80");
  Append(first, &n, sign);
  Append(first, &n, L"25,");
  Append(second, &m, L"сейчас ");
  AppendNumber(second, &m, cols);
  Append(second, &m, sign);
  AppendNumber(second, &m, rows);

  for (auto& line : out->row)
    for (wchar_t& c : line) c = L' ';
  int y;
  if (n + 1 + m <= cols) {
    Append(first, &n, L" ");
    Append(first, &n, second);
    y = Place(out, cols, first, 0);
  } else {
    y = Place(out, cols, second, Place(out, cols, first, 0));
  }
  out->count = y < kTooSmallLines ? y : kTooSmallLines;
  for (auto& line : out->row) {
    int end = kTooSmallLineMax - 1;
    while (end > 0 && line[end - 1] == L' ') end--;
    line[end] = 0;
  }
}
