// Arbitrary bytes as a downloaded build list (see newsharness.h). A broken
// promise aborts, so libFuzzer keeps the input like a crash.
#include "newsharness.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString broken = zuvfuzz::RunBuildListInput(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!broken.isEmpty()) {
    std::fprintf(stderr, "broken promise: %s\n", qPrintable(broken));
    std::abort();
  }
  return 0;
}
