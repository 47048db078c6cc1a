// libFuzzer target: any byte stream through the key decoder.
#include <cstdlib>

#include "tests/fuzz/keydecode_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!CheckKeyStream(data, size)) abort();
  return 0;
}
