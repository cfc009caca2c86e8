// zuv-runcontext: prints what the benchmarks print beside a figure
// (RunContextNow), for the scripts that time the real program, on one line:
//   THREADS RUNNABLE LOAD1 ALLOWED QUOTA BUSY
// the threads the pool would plan a routine with now on the processors this
// process may use (run it under the same taskset as the program), the
// machine's runnable threads, the load average of the last minute, the
// processors in the affinity mask, the control group's CPU quota (0: none)
// and how many of the allowed processors other programs keep busy. With
// --text the pool's own line follows on a second line.
// The busy figure needs two looks at /proc/stat: the first is taken at
// start, the second after a short wait.
#include "benchfiles.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
  zuv::ThreadPool::shared().planReport();  // the first look
  std::this_thread::sleep_for(std::chrono::nanoseconds(2 * zuv::CpuMonitor::kLookEveryNs));
  const zuvbench::RunContext c = zuvbench::RunContextNow();
  std::printf("%d %d %.2f %d %.2f %.2f\n", c.threads, c.runnable, c.load1, c.allowed, c.quota, c.busy);
  if (argc > 1 && std::strcmp(argv[1], "--text") == 0) std::printf("%s\n", c.plan.c_str());
  return 0;
}
