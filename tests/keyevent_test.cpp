// The console's key events against the KeyCodes a terminal gives for the
// same keys: one table, grouped by what sends the event.
#include <gtest/gtest.h>

#include "console/cp866.h"
#include "windows/con_keyevent.h"

namespace {

using namespace keystate;

// Windows reports the AltGr key as right Alt together with left Ctrl, so both bits are set. Right
// Alt without Ctrl is plain Alt in the table: with X it gives Ext(45), while AltGr+Q gives the '@'
// it types.
constexpr uint32_t kAltGr = kRightAlt | kLeftCtrl;

// The event's braces hold, in order, whether the key went down, its virtual key, its character and
// the modifier and enhanced flags. A want of 0 means that the event gives no key.
struct Case {
  const char* what;
  KeyEvent event;
  KeyCode want;
};

// Builds the expected code of an extended key from its number. The numbers have gaps: F10 is 68
// but F11 is 133, so a function key's code can't always be counted up from F1.
constexpr KeyCode Ext(int scan) { return static_cast<KeyCode>(key::kExtended + scan); }
// Takes the first byte only, so the literal must be one CP866 character. The step through unsigned
// char matters where char is signed: ж is 0xA6 and has to become 166, not a negative number turned
// into some large code.
constexpr KeyCode Cp(const char* cp866) { return static_cast<KeyCode>(static_cast<unsigned char>(cp866[0])); }

// The rows fix which part of the event decides. Alt with a letter goes by the virtual key, so 'X'
// with the character ч is still Ext(45), and the same ч without a virtual key gives 0. Ctrl and
// Alt together count as typing when the event brings a character, as with '@', and give 0 when it
// brings none. A release gives 0 unless it is Alt's own release carrying a composed character.
// Typed characters must exist in CP866, so the euro sign gives 0 with or without AltGr.
const Case kCases[] = {
    // A Windows console (conhost, Windows Terminal): Esc with its char,
    // the cursor block flagged as enhanced.
    {"Esc", {true, vk::kEscape, 0x1B, 0}, key::kEsc},
    {"Enter", {true, vk::kReturn, '\r', 0}, key::kEnter},
    {"keypad Enter", {true, vk::kReturn, '\r', kEnhanced}, key::kEnter},
    {"Ctrl+Enter (LF)", {true, vk::kReturn, '\n', kLeftCtrl}, key::kEnter},
    {"Backspace", {true, vk::kBack, 8, 0}, key::kBackspace},
    {"Ctrl+Backspace (DEL)", {true, vk::kBack, 0x7F, kLeftCtrl}, key::kBackspace},
    {"Tab", {true, vk::kTab, '\t', 0}, key::kTab},
    {"Shift+Tab", {true, vk::kTab, '\t', kShift}, key::kShiftTab},
    {"F1", {true, vk::kF1, 0, 0}, key::kF1},
    {"F10", {true, vk::kF1 + 9, 0, 0}, Ext(68)},
    {"F11", {true, vk::kF1 + 10, 0, 0}, Ext(133)},
    {"F12", {true, vk::kF12, 0, 0}, Ext(134)},
    {"Shift+F1", {true, vk::kF1, 0, kShift}, Ext(84)},
    {"Ctrl+F2", {true, vk::kF1 + 1, 0, kRightCtrl}, Ext(95)},
    {"Alt+F12", {true, vk::kF12, 0, kLeftAlt}, Ext(140)},
    {"Ctrl+Alt+F1 (no code)", {true, vk::kF1, 0, kLeftCtrl | kLeftAlt}, 0},
    {"Home", {true, vk::kHome, 0, kEnhanced}, key::kHome},
    {"End", {true, vk::kEnd, 0, kEnhanced}, key::kEnd},
    {"Up", {true, vk::kUp, 0, kEnhanced}, key::kUp},
    {"Down", {true, vk::kDown, 0, kEnhanced}, key::kDown},
    {"Left", {true, vk::kLeft, 0, kEnhanced}, key::kLeft},
    {"Right", {true, vk::kRight, 0, kEnhanced}, key::kRight},
    {"PgUp", {true, vk::kPrior, 0, kEnhanced}, key::kPgUp},
    {"PgDn", {true, vk::kNext, 0, kEnhanced}, key::kPgDn},
    {"Ins", {true, vk::kInsert, 0, kEnhanced}, key::kIns},
    {"Del", {true, vk::kDelete, 0, kEnhanced}, key::kDel},
    {"Shift+Up is Up", {true, vk::kUp, 0, kEnhanced | kShift}, key::kUp},
    {"Ctrl+Left", {true, vk::kLeft, 0, kEnhanced | kLeftCtrl}, Ext(115)},
    {"Alt+PgDn", {true, vk::kNext, 0, kEnhanced | kLeftAlt}, Ext(161)},
    {"keypad 7 without Num Lock is Home", {true, vk::kHome, 0, 0}, key::kHome},
    {"keypad 7 with Num Lock is 7", {true, 0x67, '7', 0}, '7'},
    {"a", {true, 'A', 'a', 0}, 'a'},
    {"Shift+a", {true, 'A', 'A', kShift}, 'A'},
    {"digit", {true, '1', '1', 0}, '1'},
    {"Cyrillic ж", {true, 0xBA, u'ж', 0}, Cp("ж"_cp)},
    {"Cyrillic Ё", {true, 0xC0, u'Ё', kShift}, Cp("Ё"_cp)},
    {"a character CP866 lacks", {true, 'E', u'€', 0}, 0},
    // The ends of CP866's upper half: А is 0x80, the no-break space 0xFF.
    {"capital А (0x80)", {true, 'F', u'А', kShift}, 0x80},
    {"no-break space (0xFF)", {true, 0x20, 0x00A0, kAltGr}, 0xFF},
    {"Alt+0255 composed (0xFF)", {false, vk::kMenu, 0x00A0, 0}, 0xFF},
    {"Alt+X", {true, 'X', 'x', kLeftAlt}, Ext(45)},
    {"Alt+Ч is Alt+X (the same key)", {true, 'X', u'ч', kLeftAlt}, Ext(45)},
    {"Alt+Shift+X", {true, 'X', 'X', kLeftAlt | kShift}, Ext(45)},
    {"right Alt alone (no AltGr) + X", {true, 'X', 'x', kRightAlt}, Ext(45)},
    {"Alt+1", {true, '1', '1', kLeftAlt}, Ext(120)},
    {"Alt+0", {true, '0', '0', kLeftAlt}, Ext(129)},
    {"Alt+-", {true, vk::kOemMinus, '-', kLeftAlt}, Ext(130)},
    {"Alt+=", {true, vk::kOemPlus, '=', kLeftAlt}, Ext(131)},
    {"Alt+[ (no code)", {true, 0xDB, '[', kLeftAlt}, 0},
    {"Alt+Enter (no code)", {true, vk::kReturn, '\r', kLeftAlt}, 0},
    {"Ctrl+Alt+X (no code)", {true, 'X', 0, kLeftCtrl | kLeftAlt}, 0},
    {"Ctrl+C", {true, 'C', 3, kLeftCtrl}, 3},
    {"Ctrl+Ч is Ctrl+X", {true, 'X', 0x18, kRightCtrl}, 0x18},
    {"Ctrl+[ is Esc", {true, 0xDB, 0x1B, kLeftCtrl}, key::kEsc},
    {"Ctrl+2 (NUL) is no key", {true, '2', 0, kLeftCtrl}, 0},
    {"AltGr+Q (@ on a German layout)", {true, 'Q', '@', kAltGr}, '@'},
    {"AltGr+E (euro: not in CP866)", {true, 'E', u'€', kAltGr}, 0},
    {"AltGr with nothing to type", {true, 'X', 0, kAltGr}, 0},
    {"left Ctrl+Alt+Q types AltGr's @", {true, 'Q', '@', kLeftCtrl | kLeftAlt}, '@'},
    {"right Ctrl+right Alt+Q types AltGr's @", {true, 'Q', '@', kRightCtrl | kRightAlt}, '@'},
    {"Alt+keypad 1 7 1 (composing)", {true, 0x61, 0, kLeftAlt}, 0},
    {"the composed character, on Alt's release", {false, vk::kMenu, u'Ы', 0}, Cp("Ы"_cp)},
    {"a key's release", {false, 'A', 'a', 0}, 0},
    {"Shift alone", {true, vk::kShift, 0, kShift}, 0},
    {"Ctrl alone", {true, vk::kControl, 0, kLeftCtrl}, 0},
    {"Alt alone", {true, vk::kMenu, 0, kLeftAlt}, 0},
    {"a surrogate half", {true, 0, 0xD83D, 0}, 0},

    // wine's console in a terminal, as tmux sends keys to it: Esc without
    // its char, text and Cyrillic without a virtual key, keypad Enter as
    // Ctrl+LF.
    {"wine: Esc", {true, vk::kEscape, 0, 0}, key::kEsc},
    {"wine: pasted Cyrillic", {true, 0, u'Я', 0}, Cp("Я"_cp)},
    {"wine: pasted Latin", {true, 0, 'q', 0}, 'q'},
    {"wine: keypad Enter", {true, vk::kReturn, '\n', kLeftCtrl}, key::kEnter},
    {"wine: a key it cannot name", {true, 0, 0, 0}, 0},
    {"wine: Alt with a Cyrillic letter and no key (no code)", {true, 0, u'ч', kLeftAlt}, 0},
};

// Rows run one after another with nothing set up between them, so the expected code must follow
// from the event alone. The Alt+keypad rows show this: the digit press gives 0, and the later
// release of Alt carries the whole character by itself.
TEST(KeyEvent, TableOfEvents) {
  // Both sides are plain KeyCode numbers, so a failure prints codes; the row's description is what
  // names the key.
  for (const Case& c : kCases) EXPECT_EQ(MapKeyEvent(c.event), c.want) << c.what;
}

}  // namespace
