// Arbitrary bytes as a search (see harness.h). A broken promise aborts, so
// libFuzzer keeps the input like a crash.
#include "harness.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString broken = zuvfuzz::RunSearchInput(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!broken.isEmpty()) {
    std::fprintf(stderr, "broken promise: %s\n", qPrintable(broken));
    std::abort();
  }
  return 0;
}
