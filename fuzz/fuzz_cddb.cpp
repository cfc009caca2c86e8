// Arbitrary bytes as a CDDB server's replies or a CD's table of contents
// (see harness_cddb.h). A broken promise aborts, so libFuzzer keeps the input.
#include "harness_cddb.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString broken = zuvfuzz::RunCddbInput(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!broken.isEmpty()) {
    std::fprintf(stderr, "broken promise: %s\n", qPrintable(broken));
    std::abort();
  }
  return 0;
}
