#include "scoring/textscreen.h"

#include <cstdio>
#include <cstring>

#include "console/screen.h"
#include "console/viewer.h"
#include "data/instruction.h"
#include "data/textscreen_texts.h"
#include "scoring/protofile.h"
#include "scoring/readback.h"

int32_t protocolStart = 0;
char protocolLineBuffers[kProtocolLines][kProtocolLineSize];
char* protocolLines[kProtocolLines];

namespace {

// The file's length, which is where the next protocol will begin. When
// it cannot be known (no file can be made, or it does not fit) it is -1,
// which reads back nothing rather than some earlier subject's lines.
int32_t ProtocolFileLength() {
  FILE* f = fopen(kProtocolFile, "ab");
  if (!f) return -1;
  long length = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
  fclose(f);
  return length < 0 || length > INT32_MAX ? -1 : static_cast<int32_t>(length);
}

// Fills the 29 line buffers from source; lines missing at its end stay as
// prepared, an empty row.
void ReadProtocolLines(ByteSource* source) {
  for (int16_t i = 0; i < kProtocolLines; i++) {
    char* b = protocolLineBuffers[i];
    memset(b, ' ', 69);
    b[69] = '\n';
    b[70] = '\0';
    protocolLines[i] = b;
    if (source) ReadLine(b, kProtocolReadLimit, *source);
  }
}

// The protocol just appended, from the file at protocolStart, or from
// memory when it never reached the file.
void ReadProtocol() {
  if (!lastProtocolSaved) {
    int32_t n = lastProtocol.length;
    n = n < 0 ? 0 : n > kProtocolMax ? kProtocolMax : n;
    ByteSource memory = MemorySource(lastProtocol.bytes, n);
    ReadProtocolLines(&memory);
    return;
  }
  FILE* f = fopen(kProtocolFile, "rb");
  if (f && protocolStart >= 0 && fseek(f, protocolStart, SEEK_SET) == 0) {
    ByteSource file = FileSource(f);
    ReadProtocolLines(&file);
  } else {
    ReadProtocolLines(nullptr);
  }
  if (f) fclose(f);
}

void WriteNotSaved() {
  int32_t background = ConSetBackground(4);
  int16_t foreground = ConSetForeground(15);
  ConWrite(textscreen::kNotSaved);
  ConSetForeground(foreground);
  ConSetBackground(background);
}

}  // namespace

void ShowTextScreen(int16_t kind) {
  ConClear(2);
  ConSetPos(23, 2);  // screen row 24, column 4
  if (kind == kTextInstruction) {
    ConWrite(textscreen::kHelp);
    ConSetWindow(2, 3, 23, 79);
    ViewLines(kInstructionLineCount, instructionLines);
    protocolStart = ProtocolFileLength();
  } else if (kind == kTextProtocol) {
    if (lastProtocolSaved)
      ConWrite(textscreen::kHelp);
    else
      WriteNotSaved();
    ConSetWindow(2, 3, 23, 79);
    ReadProtocol();  // the file is closed again before the viewer waits
    ViewLines(kProtocolLines, protocolLines);
  }
  ConSetWindow(2, 3, 24, 79);
  ConClear(2);
}
