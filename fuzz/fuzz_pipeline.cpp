// Arbitrary bytes as a catalog's entry section, rewritten by every command
// that uses the block pipeline, threaded and in one plain pass (see
// harness_pipeline.h). A difference aborts, so libFuzzer keeps the input.
#include "harness_pipeline.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString broken =
      zuvfuzz::RunPipelineInput(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!broken.isEmpty()) {
    std::fprintf(stderr, "threaded and plain rewrites differ: %s\n", qPrintable(broken));
    std::abort();
  }
  return 0;
}
