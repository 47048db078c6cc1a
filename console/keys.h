// Key codes as the program's screens see them: a character key gives its
// CP866 code (1-255); an extended key gives 256 + its PC scan code.
#pragma once

#include <cstdint>

using KeyCode = int16_t;

namespace key {
constexpr KeyCode kBackspace = 8;
constexpr KeyCode kTab = 9;
constexpr KeyCode kEnter = 13;
constexpr KeyCode kEsc = 27;
constexpr KeyCode kExtended = 256;  // added to a scan code
constexpr KeyCode kShiftTab = 256 + 15;
constexpr KeyCode kF1 = 256 + 59;    // F1-F10: scan codes 59-68
constexpr KeyCode kF2 = 256 + 60;
constexpr KeyCode kHome = 256 + 71;
constexpr KeyCode kUp = 256 + 72;
constexpr KeyCode kPgUp = 256 + 73;
constexpr KeyCode kLeft = 256 + 75;
constexpr KeyCode kRight = 256 + 77;
constexpr KeyCode kEnd = 256 + 79;
constexpr KeyCode kDown = 256 + 80;
constexpr KeyCode kPgDn = 256 + 81;
constexpr KeyCode kIns = 256 + 82;
constexpr KeyCode kDel = 256 + 83;
}  // namespace key
