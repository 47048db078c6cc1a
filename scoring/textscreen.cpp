#include "scoring/textscreen.h"

#include <cstdio>
#include <cstring>

#include "console/colours.h"
#include "console/cp866.h"
#include "console/dialog.h"
#include "console/screen.h"
#include "console/viewer.h"
#include "console/textwindows.h"
#include "data/instruction.h"
#include "data/textscreen_texts.h"
#include "scoring/protofile.h"
#include "scoring/readback.h"

int32_t protocolStart = 0;
char protocolLineBuffers[kProtocolLines][kProtocolLineSize];
char* protocolLines[kProtocolLines];
const char* unsavedLines[kNoticeLines + kProtocolLines];

namespace {

// Fills the 29 line buffers from source; lines missing at its end stay as
// prepared, an empty row. Returns whether the source gave any line.
bool ReadProtocolLines(ByteSource* source) {
  bool any = false;
  for (int16_t i = 0; i < kProtocolLines; i++) {
    char* b = protocolLineBuffers[i];
    memset(b, ' ', 69);
    b[69] = '\n';
    b[70] = '\0';
    protocolLines[i] = b;
    if (source && ReadLine(b, kProtocolReadLimit, *source)) any = true;
  }
  return any;
}

// The protocol just appended, from the file at protocolStart. The file is
// closed again before the viewer waits. False when nothing could be read.
bool ReadProtocolFile() {
  FILE* f = fopen(kProtocolFile, "rb");
  bool read = false;
  if (f && protocolStart >= 0 && fseek(f, protocolStart, SEEK_SET) == 0) {
    ByteSource file = FileSource(f);
    read = ReadProtocolLines(&file);
  } else {
    ReadProtocolLines(nullptr);
  }
  if (f) fclose(f);
  return read;
}

void ReadProtocolMemory(const ProtocolText& text) {
  int32_t n = text.length;
  n = n < 0 ? 0 : n > kProtocolMax ? kProtocolMax : n;
  ByteSource memory = MemorySource(text.bytes, n);
  ReadProtocolLines(&memory);
}

// Every text screen starts on the work window its caller left, with the
// help line's place on its row 23, column 2 (screen row 24, column 4)...
void OpenTextScreen() {
  ConClear(kClearWindow);
  ConSetPos(23, 2);
}

// ...and leaves rows 2-24, columns 3-79, blank.
void CloseTextScreen() {
  ConSetWindow(kWorkWindow);
  ConClear(kClearWindow);
}

}  // namespace

void ShowInstructionScreen() {
  OpenTextScreen();
  ConWrite(textscreen::kHelp);
  ConSetWindow(kViewerWindow);
  ViewLines(kInstructionLineCount, instructionLines);
  CreateProtocolFile();
  protocolStart = ProtocolFileLength();
  CloseTextScreen();
}

void WriteWarning(const char* text) {
  int32_t background = ConSetBackground(Colours(kColourWarning).bg);
  int16_t foreground = ConSetForeground(Colours(kColourWarning).fg);
  ConWrite(text);
  ConSetForeground(foreground);
  ConSetBackground(background);
}

void ShowProtocolScreen(const ProtocolText* text) {
  OpenTextScreen();
  ConWrite(textscreen::kHelp);
  ConSetWindow(kViewerWindow);
  if (!ReadProtocolFile() && text) ReadProtocolMemory(*text);  // saved, but it cannot be read back here
  ViewLines(kProtocolLines, protocolLines);
  CloseTextScreen();
}

namespace {

constexpr int kNoticeWidth = 69;  // as the protocol's rows
char noticeBuffers[kNoticeLines][kNoticeWidth + 2];

// The width of the help line's place, row 24 from column 4: a character
// in the window's last column would scroll it.
constexpr int kHelpWidth = 75;

constexpr int Length(const char* s) { return *s ? 1 + Length(s + 1) : 0; }
constexpr bool NotSavedLinesFit() {
  for (const char* cause : textscreen::kSaveCauses)
    if (Length(textscreen::kNotSaved) + Length(cause) + Length(textscreen::kRetryKeys) > kHelpWidth) return false;
  return true;
}
static_assert(NotSavedLinesFit(), "every not-saved line fits its row");
static_assert(Length(textscreen::kCopyNowhere) <= kNoticeWidth && Length(textscreen::kCopyNameTooLong) <= kNoticeWidth,
              "the notices without a name fit their row");
static_assert(sizeof textscreen::kSaveCauses / sizeof *textscreen::kSaveCauses ==
              static_cast<int>(SaveCause::kOther) + 1, "a text for every cause");

void WriteNotSavedLine(SaveCause cause) {
  char line[kHelpWidth + 1];
  snprintf(line, sizeof line, "%s%s%s", textscreen::kNotSaved, textscreen::kSaveCauses[static_cast<int>(cause)],
           textscreen::kRetryKeys);
  WriteWarning(line);
}

// One more notice line of up to kNoticeWidth bytes of text; false when the
// notice is full.
bool Notice(int16_t* n, const char* text, int length) {
  if (*n >= kNoticeLines) return false;
  snprintf(noticeBuffers[*n], sizeof noticeBuffers[*n], "%.*s\n", length < kNoticeWidth ? length : kNoticeWidth,
           text);
  unsavedLines[*n] = noticeBuffers[*n];
  ++*n;
  return true;
}

// A file name as the screen can show it: UTF-8 letters CP866 has, a '?' for
// anything else (other scripts, bytes that are no UTF-8, control codes).
void ShownName(const char* utf8, char* out, int size) {
  int n = 0;
  for (const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8); *s && n < size - 1;) {
    int length = *s < 0x80 ? 1 : (*s & 0xE0) == 0xC0 ? 2 : (*s & 0xF0) == 0xE0 ? 3 : (*s & 0xF8) == 0xF0 ? 4 : 0;
    char32_t c = length == 1 ? *s : length ? *s & (0x7F >> length) : 0;
    int k = 1;
    for (; k < length && (s[k] & 0xC0) == 0x80; k++) c = c << 6 | (s[k] & 0x3F);
    int code = length > 0 && k == length ? cp866::FromUnicode(c) : -1;
    out[n++] = code >= 0x20 && code != 0x7F ? static_cast<char>(code) : '?';
    s += k;  // a sequence cut short leaves its next byte to be read anew
  }
  out[n] = '\0';
}

// How much of a file name goes on one notice line: all that fits, broken
// behind the last folder separator in the line, so that the copy's own
// name stays whole; a hard break where the line holds none.
int LinePart(const char* name, int length) {
  if (length <= kNoticeWidth) return length;
  for (int k = kNoticeWidth; k > 1; k--)
    if (name[k - 1] == '/' || name[k - 1] == '\\') return k;
  return kNoticeWidth;
}

// The notice above the protocol: whether its copy was written, the file's
// name across as many lines as it needs, a blank line.
int16_t Notice(const RecoveryCopy& copy) {
  int16_t n = 0;
  if (!copy.path[0]) {
    Notice(&n, copy.nameTooLong ? textscreen::kCopyNameTooLong : textscreen::kCopyNowhere, kNoticeWidth);
  } else {
    Notice(&n, copy.written ? textscreen::kCopySaved : textscreen::kCopyFailed, kNoticeWidth);
    char name[kRecoveryPathMax];
    ShownName(copy.path, name, sizeof name);
    int length = static_cast<int>(strlen(name));
    for (int at = 0, part; at < length && n < kNoticeLines - 2; at += part) {
      part = LinePart(name + at, length - at);
      Notice(&n, name + at, part);
    }
    if (copy.written) Notice(&n, textscreen::kCopyHint, kNoticeWidth);
  }
  Notice(&n, "", 0);
  return n;
}

}  // namespace

KeyCode ShowUnsavedProtocol(const ProtocolText& text, SaveCause cause, const RecoveryCopy& copy, int16_t* first) {
  ConSetWindow(kWorkWindow);
  OpenTextScreen();
  WriteNotSavedLine(cause);
  ConSetWindow(kViewerWindow);
  ReadProtocolMemory(text);
  int16_t count = Notice(copy);
  for (int16_t i = 0; i < kProtocolLines; i++) unsavedLines[count + i] = protocolLines[i];
  count = static_cast<int16_t>(count + kProtocolLines);
  for (;;) {
    if (ViewLinesFrom(count, unsavedLines, key::kF2, first) == key::kF2) {
      ConSetWindow(kWorkWindow);
      ConSetPos(23, 2);
      for (int i = 0; i < kHelpWidth; i++) ConWrite(" ");
      return key::kF2;
    }
    if (ConfirmDialog(textscreen::kLeaveUnsaved, kNo) == kYes) {
      CloseTextScreen();
      return key::kEsc;
    }
    ConSetWindow(kViewerWindow);
    ConClear(kClearWindow);
  }
}

void ShowTextScreen(int16_t kind) {
  if (kind == kTextInstruction) {
    ShowInstructionScreen();
  } else if (kind == kTextProtocol) {
    ShowProtocolScreen(nullptr);
  } else {
    OpenTextScreen();
    CloseTextScreen();
  }
}
