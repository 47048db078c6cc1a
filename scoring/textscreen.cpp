#include "scoring/textscreen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The file's length, which is where the next protocol will begin; a
// missing file is created empty. When it cannot be known (no file can be
// made, it is no regular file, or it does not fit) it is -1, which reads
// back nothing rather than some earlier subject's lines. Non-blocking, so
// that a FIFO in the file's place cannot stall the administration.
int32_t ProtocolFileLength() {
  int fd = open(kProtocolFile, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  struct stat st;
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return !regular || st.st_size > INT32_MAX ? -1 : static_cast<int32_t>(st.st_size);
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
