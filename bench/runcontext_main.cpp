// zuv-runcontext: prints "THREADS RUNNABLE LOAD1" as the benchmarks take them
// (RunContextNow): the threads a routine of ours would plan with now on the
// cores this process may use, the machine's runnable threads and the load
// average of the last minute. For the scripts that time the real program.
#include "benchfiles.h"

#include <cstdio>

int main() {
  const zuvbench::RunContext c = zuvbench::RunContextNow();
  std::printf("%d %d %.2f\n", c.threads, c.runnable, c.load1);
  return 0;
}
