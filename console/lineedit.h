// Typed fields: a fixed-length CP866 buffer edited in insert mode on one
// row of the current window, from column 9, taking only the characters of
// its kind. Results: kAccepted, or kCancelled with Esc.
#pragma once

#include <cstdint>

constexpr int16_t kAccepted = 0;
constexpr int16_t kCancelled = 1;

using FieldKind = int16_t;

namespace field {
constexpr FieldKind kText = 0;    // letters, blank, hyphen
constexpr FieldKind kSex = 1;     // М м Ж ж
constexpr FieldKind kDigits = 2;  // 0-9
constexpr FieldKind kDate = 3;    // 0-9 . /
}  // namespace field

// Whether a field of the kind takes the CP866 character c.
bool FieldAccepts(FieldKind kind, unsigned char c);

// Edits buffer, which holds length blanks and a NUL on entry, on window row
// row as a grey bar. Leaves the text followed by blanks up to length; gives
// back the caller's colours and cursor shape; does not redraw the field.
int16_t EditLine(char* buffer, int16_t length, int16_t row, FieldKind kind);

// Cuts the trailing blanks; returns the length left, or 0 with a beep (and
// the buffer untouched) when the field holds only blanks.
int16_t TrimField(char* buffer, int16_t length);

// The prompt on row, the field below it, edited until it holds a value
// (0, buffer trimmed) or Esc is pressed (1, buffer as edited).
int16_t InputField(char* buffer, const char* prompt, int16_t length, int16_t row, FieldKind kind);
