#include "console/lineedit.h"

#include "console/colours.h"
#include "console/cp866.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace {

constexpr int16_t kColumn = 9;  // every field and prompt starts here
// Codes above this are no characters to a field, whatever their low byte.
constexpr KeyCode kLastCharacter = 250;

// Cells behind the cursor move left over it; a blank enters at the end.
void DeleteAt(char* buffer, int16_t length, int16_t cursor, int16_t& count) {
  for (int16_t k = cursor; k < length - 1; k++) buffer[k] = buffer[k + 1];
  buffer[length - 1] = ' ';
  count--;
}

}  // namespace

bool FieldAccepts(FieldKind kind, unsigned char c) {
  using cp866::Code;
  switch (kind) {
    case field::kText:  // no Ё ё
      return c == ' ' || c == '-' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
             (c >= Code(U'А') && c <= Code(U'п')) || (c >= Code(U'р') && c <= Code(U'я'));
    case field::kSex:
      return c == Code(U'М') || c == Code(U'м') || c == Code(U'Ж') || c == Code(U'ж');
    case field::kDigits:
      return c >= '0' && c <= '9';
    case field::kDate:
      return (c >= '0' && c <= '9') || c == '.' || c == '/';
    default:
      return false;
  }
}

int16_t EditLine(char* buffer, int16_t length, int16_t row, FieldKind kind) {
  int32_t background = ConSetBackground(Colours(kColourField).bg);
  int16_t foreground = ConSetForeground(Colours(kColourField).fg);
  int16_t shape = ConSetCursor(kCursorUnderline);
  int16_t cursor = 0, count = 0;
  KeyCode k;
  for (;;) {
    ConSetPos(row, kColumn);
    ConWrite(buffer);
    ConSetPos(row, kColumn + cursor);
    k = ReadKey();
    if (k == key::kEnter || k == key::kEsc) break;
    switch (k) {
      case key::kHome:
        cursor = 0;
        break;
      case key::kEnd:
        cursor = count == length ? length - 1 : count;
        break;
      case key::kLeft:
        if (cursor == 0) Beep();
        else cursor--;
        break;
      case key::kRight:
        if (cursor == count || cursor == length - 1) Beep();
        else cursor++;
        break;
      case key::kBackspace:
        if (cursor == 0) {
          Beep();
        } else {
          cursor--;
          DeleteAt(buffer, length, cursor, count);
        }
        break;
      case key::kDel:
        if (cursor < count) DeleteAt(buffer, length, cursor, count);
        break;
      default:
        // Extended keys go before the character test: Alt+X (301) has the
        // low byte of "-".
        if (k < 1 || k > kLastCharacter || !FieldAccepts(kind, static_cast<unsigned char>(k & 0xFF))) break;
        if (count == length) {
          Beep();
          break;
        }
        for (int16_t i = count; i > cursor; i--) buffer[i] = buffer[i - 1];
        buffer[cursor] = static_cast<char>(k & 0xFF);
        count++;
        if (cursor < length - 1) cursor++;  // a full field keeps it on its last character
        break;
    }
  }
  ConSetBackground(background);
  ConSetForeground(foreground);
  ConSetCursor(shape);
  return k == key::kEsc ? kCancelled : kAccepted;
}

int16_t TrimField(char* buffer, int16_t length) {
  for (int16_t k = length - 1; k >= 0; k--)
    if (buffer[k] != ' ') {
      buffer[k + 1] = 0;
      return k + 1;
    }
  Beep();
  return 0;
}

int16_t InputField(char* buffer, const char* prompt, int16_t length, int16_t row, FieldKind kind) {
  for (int16_t k = 0; k < length; k++) buffer[k] = ' ';
  buffer[length] = 0;
  ConSetPos(row, kColumn);
  ConWrite(prompt);
  for (;;) {
    if (EditLine(buffer, length, row + 1, kind) == kCancelled) return kCancelled;
    ConSetPos(row + 1, kColumn);
    ConWrite(buffer);  // the value in the caller's colours over the grey bar
    if (TrimField(buffer, length) != 0) return kAccepted;
  }
}
