#pragma once
// How many threads the program can run at once now: the processors it may
// run on (its affinity mask, bounded by a control group's CPU quota) and how
// busy other programs keep those processors (their idle time in /proc/stat
// between two looks). Busy processors elsewhere on the machine do not count.
#include <QtGlobal>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zuv {

// Where the figures come from: the running system, or a test that hands in
// the texts of the files.
class CpuSource {
 public:
  virtual ~CpuSource() = default;
  // The processors this process may run on (sched_getaffinity); empty when
  // the system does not say.
  virtual std::vector<int> allowedCpus() = 0;
  // The text of a file under /proc or /sys; nothing when it cannot be read.
  virtual std::optional<std::string> readFile(const std::string& path) = 0;
  // A steady clock in nanoseconds: how old the last look is.
  virtual qint64 nowNs() = 0;

  // The running system's.
  static CpuSource& system();
};

// The CPU quota of this process's control group, in processors: cgroup v2's
// cpu.max or v1's cpu.cfs_quota_us over cpu.cfs_period_us, the smallest on
// the way up to the root. 0 without a quota.
double CgroupCpuQuota(CpuSource& source);

// What a look found.
struct CpuLoad {
  int allowed = 1;      // processors in the affinity mask
  double quota = 0;     // processors the control group's quota grants; 0: none
  int cores = 1;        // processors this process may use: allowed, bounded by the quota
  double busy = 0;      // of the allowed ones, how many other programs kept busy
  double windowMs = 0;  // the time the busy figure covers; 0 before a second look
  // The threads of this program that find a processor now, at least one:
  // the allowed processors that are not busy, at most the cores.
  int threads() const;
};

// Looks at the system at most once per kLookEveryNs; in between it gives
// what the last look found. Safe to ask from any thread.
class CpuMonitor {
 public:
  static constexpr qint64 kLookEveryNs = 50 * 1000 * 1000;
  // Takes a first look, so that the first question has a window to judge.
  explicit CpuMonitor(CpuSource& source);
  CpuLoad now();

  // The one for the running system.
  static CpuMonitor& system();

 private:
  struct Times {
    quint64 total = 0, idle = 0, nice = 0;  // clock ticks since boot
  };
  struct Look {
    qint64 atNs = 0;
    std::map<int, Times> cpus;  // /proc/stat's "cpuN" lines
    quint64 ownTicks = 0;       // this process's user and system time
    bool ownNiced = false;      // this process runs with a positive nice value
    std::vector<int> allowed;
    double quota = 0;
  };
  Look look();
  CpuLoad judge(const Look& before, const Look& after) const;

  CpuSource& source_;
  std::mutex m_;
  Look last_;
  CpuLoad load_;
};

}  // namespace zuv
