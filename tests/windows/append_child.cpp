// A second instance for the protocol file test: appends the protocol of
// the subject named argv[1] argv[2] times to protokol.txt in the current
// folder. Exit status 0 when every append succeeded.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scoring/protocol.h"
#include "scoring/protofile.h"
#include "tests/sample_subject.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  ProtocolText text;
  ComposeProtocol(text, Subject(argv[1]), OddYes());
  for (int i = atoi(argv[2]); i > 0; i--)
    // The others' appends may queue up on a slow disk: no bound that matters.
    if (AppendProtocol(text, LockWait{60000, nullptr}).fault != AppendFault::kNone) return 1;
  return 0;
}
