#include "scoring/textscreen.h"

#include <cstdio>
#include <cstring>

#include "console/colours.h"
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

void ShowProtocolScreen(const ProtocolText* text, bool saved) {
  OpenTextScreen();
  if (saved || !text)
    ConWrite(textscreen::kHelp);
  else
    WriteWarning(textscreen::kNotSaved);
  ConSetWindow(kViewerWindow);
  if (!saved && text)
    ReadProtocolMemory(*text);
  else if (!ReadProtocolFile() && text)
    ReadProtocolMemory(*text);  // saved, but it cannot be read back here
  ViewLines(kProtocolLines, protocolLines);
  CloseTextScreen();
}

void ShowTextScreen(int16_t kind) {
  if (kind == kTextInstruction) {
    ShowInstructionScreen();
  } else if (kind == kTextProtocol) {
    ShowProtocolScreen(nullptr, true);
  } else {
    OpenTextScreen();
    CloseTextScreen();
  }
}
