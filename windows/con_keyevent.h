// Turns a console's key events into the KeyCodes a terminal gives for the
// same keys.
//
// Pure: no console, no windows.h, so that it is tested natively. The
// presenter copies the fields it needs out of each KEY_EVENT_RECORD.
#pragma once

#include <cstdint>

#include "console/keys.h"

struct KeyEvent {
  bool down;       // bKeyDown
  uint16_t vk;     // wVirtualKeyCode (0: none, as a console gives for pasted text)
  char16_t ch;     // uChar.UnicodeChar (0: none)
  uint32_t state;  // dwControlKeyState
};

// dwControlKeyState bits, as the console defines them (the presenter
// checks them against wincon.h).
namespace keystate {
constexpr uint32_t kRightAlt = 0x0001;
constexpr uint32_t kLeftAlt = 0x0002;
constexpr uint32_t kRightCtrl = 0x0004;
constexpr uint32_t kLeftCtrl = 0x0008;
constexpr uint32_t kShift = 0x0010;
constexpr uint32_t kEnhanced = 0x0100;
}  // namespace keystate

// Virtual-key codes the mapping looks at.
namespace vk {
constexpr uint16_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10, kControl = 0x11,
                   kMenu = 0x12, kEscape = 0x1B, kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24,
                   kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kInsert = 0x2D, kDelete = 0x2E,
                   kF1 = 0x70, kF12 = 0x7B, kOemPlus = 0xBB, kOemMinus = 0xBD;
}  // namespace vk

// The key an event gives, or 0 for none (a key release, a modifier key on
// its own, a combination the PC has no code for, a character CP866 lacks).
KeyCode MapKeyEvent(const KeyEvent& e);
