#include "windows/con_keyevent.h"

#include "console/cp866.h"
#include "console/pckeys.h"

namespace {

using namespace keystate;

// Scan codes of the keys a console names by virtual key alone.
struct VkScan {
  uint16_t vk;
  uint8_t scan;
};

// The cursor block; the keypad without Num Lock gives the same keys.
constexpr VkScan kCursorKeys[] = {
    {vk::kHome, pckey::Home}, {vk::kUp, pckey::Up},       {vk::kPrior, pckey::PgUp},
    {vk::kLeft, pckey::Left}, {vk::kRight, pckey::Right}, {vk::kEnd, pckey::End},
    {vk::kDown, pckey::Down}, {vk::kNext, pckey::PgDn},   {vk::kInsert, pckey::Ins},
    {vk::kDelete, pckey::Del},
};

int ScanOf(uint16_t v) {
  if (v >= vk::kF1 && v <= vk::kF1 + 9) return pckey::F1 + (v - vk::kF1);
  if (v == vk::kF1 + 10) return pckey::F11;
  if (v == vk::kF12) return pckey::F12;
  for (const VkScan& k : kCursorKeys)
    if (k.vk == v) return k.scan;
  return 0;
}

// The ASCII character of the physical key for an Alt code: letters and
// digits by their virtual key, which a console gives by position on every
// Latin and Cyrillic layout (the key of Ч is 'X'), and the keys of - and =.
uint8_t AltKeyChar(uint16_t v) {
  if ((v >= 'A' && v <= 'Z') || (v >= '0' && v <= '9')) return static_cast<uint8_t>(v);
  if (v == vk::kOemMinus) return '-';
  if (v == vk::kOemPlus) return '=';
  return 0;
}

// A typed character as the terminal's decoder gives it: control codes and
// ASCII as they are (CR and LF are Enter, DEL is Backspace), anything else
// through CP866.
KeyCode Character(char16_t c) {
  if (c == '\r' || c == '\n') return key::kEnter;
  if (c == 0x7F) return key::kBackspace;
  if (c < 0x80) return static_cast<KeyCode>(c);
  int code = cp866::FromUnicode(c);
  return code >= 128 && code <= 255 ? static_cast<KeyCode>(code) : 0;
}

}  // namespace

KeyCode MapKeyEvent(const KeyEvent& e) {
  bool ctrl = e.state & (kLeftCtrl | kRightCtrl);
  bool alt = e.state & (kLeftAlt | kRightAlt);
  bool shift = e.state & kShift;
  // AltGr comes as right Alt with left Ctrl, and on a layout that has
  // AltGr any Ctrl with any Alt types its characters too: what they type is
  // a character; where they type none, the combination has no code.
  bool altGr = ctrl && alt;

  if (!e.down) {
    // A character typed as Alt + keypad digits arrives with Alt's release.
    return e.vk == vk::kMenu && e.ch ? Character(e.ch) : 0;
  }
  if (e.vk == vk::kShift || e.vk == vk::kControl || e.vk == vk::kMenu) return 0;

  if (int scan = ScanOf(e.vk)) {
    int mod = (shift ? pckey::kShift : 0) | (ctrl ? pckey::kCtrl : 0) | (alt ? pckey::kAlt : 0);
    return pckey::WithMods(scan, mod);
  }
  if (altGr) return e.ch >= 0x20 && e.ch != 0x7F ? Character(e.ch) : 0;
  switch (e.vk) {
    case vk::kTab: return alt ? 0 : shift ? key::kShiftTab : key::kTab;
    case vk::kReturn: return alt ? 0 : key::kEnter;
    case vk::kEscape: return alt ? 0 : key::kEsc;
    case vk::kBack: return alt ? 0 : key::kBackspace;
  }
  if (alt) {
    int scan = pckey::AltScan(AltKeyChar(e.vk));
    return scan ? static_cast<KeyCode>(key::kExtended + scan) : 0;
  }
  if (ctrl && e.vk >= 'A' && e.vk <= 'Z') return static_cast<KeyCode>(e.vk - 'A' + 1);
  return e.ch ? Character(e.ch) : 0;
}
