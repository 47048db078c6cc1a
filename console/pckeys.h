// The PC's codes for keys with modifiers, which every key source gives the
// screens alike: a terminal's key decoder and a console's key events.
#pragma once

#include <cstdint>

#include "console/keys.h"

namespace pckey {

// Modifier bits as xterm numbers them (its parameter - 1).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

// Scan codes of the function and cursor keys.
enum FunctionScan : uint8_t { F1 = 59, F5 = 63, F6 = 64, F10 = 68, F11 = 133, F12 = 134 };
enum CursorScan : uint8_t { Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81,
                 Ins = 82, Del = 83 };

// Scan codes of a key, plain and with Shift, Ctrl, Alt (0: none).
struct Scan {
  uint8_t plain, shift, ctrl, alt;
};

constexpr Scan kScans[] = {
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},   {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},  {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
    {71, 71, 119, 151}, {72, 72, 141, 152}, {73, 73, 132, 153},  {75, 75, 115, 155},
    {77, 77, 116, 157}, {79, 79, 117, 159}, {80, 80, 145, 160},  {81, 81, 118, 161},
    {82, 82, 146, 162}, {83, 83, 147, 163},
};

// The key for scan code plain with modifier bits mod, or 0. Shift with a
// cursor key is the plain key; Ctrl with Alt has no code.
constexpr KeyCode WithMods(int plain, int mod) {
  if (mod & ~(kShift | kAlt | kCtrl)) return 0;
  if ((mod & kCtrl) && (mod & kAlt)) return 0;
  for (const Scan& s : kScans) {
    if (s.plain != plain) continue;
    int code = (mod & kCtrl) ? s.ctrl : (mod & kAlt) ? s.alt : (mod & kShift) ? s.shift : s.plain;
    return code ? static_cast<KeyCode>(key::kExtended + code) : 0;
  }
  return 0;
}

// Scan code of Alt with an ASCII letter, digit, '-' or '=' (the keys on
// which the PC has an Alt code), or 0.
constexpr int AltScan(uint8_t c) {
  constexpr uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return 0;
}

}  // namespace pckey
