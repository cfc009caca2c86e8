// The threads a routine gets come from the processors this process may run
// on (affinity mask, control group quota) and how busy other programs keep
// those: work elsewhere on the machine, this program's own work and niced
// programs that give way do not take threads away. The system's files are
// handed in as text, and the clock is the test's.
#include "parallel/cpuload.h"
#include "parallel/threadpool.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <vector>

using namespace zuv;

namespace {

// A machine of eight processors whose /proc and /sys texts the test writes.
class FakeCpus : public CpuSource {
 public:
  struct Ticks {
    quint64 user = 0, nice = 0, system = 0, idle = 0;
  };

  std::vector<int> mask{0, 1, 2, 3, 4, 5, 6, 7};
  std::map<std::string, std::string> files;
  qint64 nowNs_ = 1000;
  int statReads = 0;

  FakeCpus() {
    for (int c = 0; c < 8; ++c) cpus[c].idle = 100000;
    write();
  }

  std::vector<int> allowedCpus() override { return mask; }
  std::optional<std::string> readFile(const std::string& path) override {
    if (path == "/proc/stat") ++statReads;
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  qint64 nowNs() override { return nowNs_; }

  // 100 ms pass: each processor spends the given share of its ticks on
  // others' work (niced or not), the rest idle; this process spends
  // ownTicks in all.
  void pass(const std::map<int, double>& othersShare, bool othersNiced = false, quint64 ownTicks = 0) {
    constexpr quint64 kTicks = 10;  // 100 ms at 100 ticks a second
    for (auto& [c, t] : cpus) {
      const auto it = othersShare.find(c);
      const quint64 work = quint64(double(kTicks) * (it == othersShare.end() ? 0.0 : it->second) + 0.5);
      (othersNiced ? t.nice : t.user) += work;
      t.idle += kTicks - work;
    }
    // This process's time shows on the processors it ran on: the first
    // allowed ones, as idle time turned into work.
    quint64 left = ownTicks;
    for (int c : mask) {
      Ticks& t = cpus[c];
      const quint64 take = std::min<quint64>(left, t.idle >= kTicks ? kTicks : t.idle);
      t.idle -= take;
      (ownNiced ? t.nice : t.user) += take;
      left -= take;
    }
    own += ownTicks;
    nowNs_ += 100 * 1000 * 1000;
    write();
  }

  bool ownNiced = false;

 private:
  void write() {
    std::string stat = "cpu  0 0 0 0 0 0 0 0 0 0\n";
    for (const auto& [c, t] : cpus)
      stat += "cpu" + std::to_string(c) + " " + std::to_string(t.user) + " " + std::to_string(t.nice) + " " +
              std::to_string(t.system) + " " + std::to_string(t.idle) + " 0 0 0 0 0 0\n";
    stat += "intr 12345 0 0\nctxt 999\nprocs_running 40\n";
    files["/proc/stat"] = stat;
    // Field 2 is the name, which may hold spaces and parentheses.
    files["/proc/self/stat"] = "4242 (zuv (x) y) R 1 1 1 0 -1 4194304 0 0 0 0 " + std::to_string(own) + " 0 0 0 20 " +
                               (ownNiced ? "10" : "0") + " 9 0 100 0 0\n";
  }

  std::map<int, Ticks> cpus;
  quint64 own = 0;
};

struct Machine {
  const char* name;
  std::vector<int> mask;
  std::map<std::string, std::string> cgroupFiles;
  std::map<int, double> othersShare;  // busy share of each processor by other programs
  bool othersNiced;
  bool ownNiced;
  quint64 ownTicks;  // this process's work over the window, in ticks
  int threads;       // threads a routine that wants all of them gets
};

void PrintTo(const Machine& m, std::ostream* os) { *os << m.name; }

const std::vector<int> kAll{0, 1, 2, 3, 4, 5, 6, 7};
const std::vector<int> kUpper{4, 5, 6, 7};
const std::map<int, double> kLowerBusy{{0, 1.0}, {1, 1.0}, {2, 1.0}, {3, 1.0}};
const std::map<std::string, std::string> kNoGroup{{"/proc/self/cgroup", "0::/\n"}};

class Processors : public ::testing::TestWithParam<Machine> {};

TEST_P(Processors, ThreadsComeFromTheProcessorsThisProcessMayUse) {
  const Machine& m = GetParam();
  FakeCpus cpus;
  cpus.mask = m.mask;
  for (const auto& [path, text] : m.cgroupFiles) cpus.files[path] = text;
  cpus.ownNiced = m.ownNiced;
  cpus.pass({});
  ThreadPool pool(16);
  pool.setCpuSource(&cpus);
  cpus.pass(m.othersShare, m.othersNiced, m.ownTicks);

  const ThreadPlan plan = pool.plan(63);
  EXPECT_EQ(plan.threads(), m.threads) << plan.text();
  EXPECT_EQ(pool.helpersNow(63), m.threads - 1);
  EXPECT_EQ(pool.helpersNow(1), std::min(1, m.threads - 1));

  // A routine split into slices by the pool runs no more of them at once
  // than that.
  ThreadPool::Use use(pool);
  std::atomic<int> slices{0};
  ForEachSlice(1 << 20, 1, [&](qsizetype, qsizetype) { ++slices; });
  EXPECT_EQ(slices.load(), m.threads);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, Processors,
    ::testing::Values(
        Machine{"AllIdle", kAll, kNoGroup, {}, false, false, 0, 8},
        Machine{"MaskOfTwo", {2, 5}, kNoGroup, {}, false, false, 0, 2},
        Machine{"QuotaOfOneAndAHalf",
                kAll,
                {{"/proc/self/cgroup", "0::/box.slice/job\n"},
                 {"/sys/fs/cgroup/box.slice/job/cpu.max", "150000 100000\n"}},
                {}, false, false, 0, 2},
        Machine{"QuotaOnAParentGroup",
                kAll,
                {{"/proc/self/cgroup", "0::/a/b\n"},
                 {"/sys/fs/cgroup/a/cpu.max", "100000 100000\n"},
                 {"/sys/fs/cgroup/a/b/cpu.max", "max 100000\n"}},
                {}, false, false, 0, 1},
        Machine{"NoQuotaSet",
                kAll,
                {{"/proc/self/cgroup", "0::/a\n"}, {"/sys/fs/cgroup/a/cpu.max", "max 100000\n"}},
                {}, false, false, 0, 8},
        Machine{"QuotaOfTheFirstCgroupVersion",
                kAll,
                {{"/proc/self/cgroup", "5:cpuset:/\n4:cpu,cpuacct:/job\n0::/\n"},
                 {"/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "250000\n"},
                 {"/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}},
                {}, false, false, 0, 3},
        Machine{"NoQuotaInTheFirstCgroupVersion",
                kAll,
                {{"/proc/self/cgroup", "1:cpu:/\n"},
                 {"/sys/fs/cgroup/cpu/cpu.cfs_quota_us", "-1\n"},
                 {"/sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n"}},
                {}, false, false, 0, 8},
        Machine{"MaskAndQuota",
                {0, 1},
                {{"/proc/self/cgroup", "0::/\n"}, {"/sys/fs/cgroup/cpu.max", "300000 100000\n"}},
                {}, false, false, 0, 2},
        Machine{"BusyOutsideTheMask", kUpper, kNoGroup, kLowerBusy, false, false, 0, 4},
        Machine{"BusyInsideTheMask", kUpper, kNoGroup, {{4, 1.0}, {5, 1.0}}, false, false, 0, 2},
        Machine{"HalfBusyInsideTheMask", kUpper, kNoGroup,
                {{4, 0.5}, {5, 0.5}, {6, 0.5}, {7, 0.5}}, false, false, 0, 2},
        Machine{"AllBusy", kUpper, kNoGroup, {{4, 1.0}, {5, 1.0}, {6, 1.0}, {7, 1.0}}, false, false, 0, 1},
        Machine{"OwnWorkIsNotOthers", kUpper, kNoGroup, {}, false, false, 40, 4},
        Machine{"NicedProgramsGiveWay", kUpper, kNoGroup, {{4, 1.0}, {5, 1.0}, {6, 1.0}}, true, false, 0, 4},
        Machine{"NicedAmongNiced", kUpper, kNoGroup, {{4, 1.0}, {5, 1.0}, {6, 1.0}}, true, true, 0, 1}),
    [](const ::testing::TestParamInfo<Machine>& info) { return std::string(info.param.name); });

// The system is looked at once per interval however often a routine asks;
// a new look judges the time since the last one.
TEST(CpuMonitor, LooksAtTheSystemOncePerInterval) {
  FakeCpus cpus;
  cpus.mask = kUpper;
  cpus.files["/proc/self/cgroup"] = "0::/\n";
  CpuMonitor monitor(cpus);
  EXPECT_EQ(cpus.statReads, 1);
  // Before a second look nothing says the processors are busy.
  EXPECT_EQ(monitor.now().threads(), 4);
  EXPECT_EQ(monitor.now().windowMs, 0);
  EXPECT_EQ(cpus.statReads, 1);

  cpus.pass({{4, 1.0}, {5, 1.0}, {6, 1.0}, {7, 1.0}});
  EXPECT_EQ(monitor.now().threads(), 1);
  EXPECT_EQ(monitor.now().windowMs, 100);
  EXPECT_EQ(cpus.statReads, 2);
  // Within the interval: the same figures, no new look.
  cpus.nowNs_ += CpuMonitor::kLookEveryNs - 1;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(monitor.now().threads(), 1);
  EXPECT_EQ(cpus.statReads, 2);
  // The processors went idle: the next look sees it.
  cpus.pass({});
  EXPECT_EQ(monitor.now().threads(), 4);
  EXPECT_EQ(cpus.statReads, 3);
}

// Unreadable or odd files: the mask alone decides, nothing throws.
TEST(CpuMonitor, UnreadableFilesLeaveTheMask) {
  for (const auto& files : std::vector<std::map<std::string, std::string>>{
           {},
           {{"/proc/stat", "garbage\ncpu\ncpuX 1 2\ncpu99999999999999999999999 1 2 3 4\n"},
            {"/proc/self/stat", ")"},
            {"/proc/self/cgroup", "::\n0::\n7:cpu\n"}},
           {{"/proc/self/cgroup", "0::/a\n"}, {"/sys/fs/cgroup/a/cpu.max", "\n"}},
           {{"/proc/self/cgroup", "0::/a\n"}, {"/sys/fs/cgroup/a/cpu.max", "0 100000\n"}},
       }) {
    FakeCpus cpus;
    cpus.mask = {1, 2, 3};
    cpus.files = files;
    CpuMonitor monitor(cpus);
    cpus.nowNs_ += 200 * 1000 * 1000;
    const CpuLoad load = monitor.now();
    EXPECT_EQ(load.allowed, 3);
    EXPECT_EQ(load.threads(), 3);
  }
}

// The report benchmarks print: the threads a routine would use now and the
// figures they were judged by.
TEST(CpuMonitor, PlanReportSaysWhatItJudgedBy) {
  FakeCpus cpus;
  cpus.mask = kUpper;
  cpus.files["/proc/self/cgroup"] = "0::/job\n";
  cpus.files["/sys/fs/cgroup/job/cpu.max"] = "350000 100000\n";
  ThreadPool pool(8);
  pool.setCpuSource(&cpus);
  cpus.pass({{4, 1.0}});
  const ThreadPlan plan = pool.planReport();
  EXPECT_EQ(plan.threads(), 3);
  EXPECT_EQ(plan.load.allowed, 4);
  EXPECT_EQ(plan.load.cores, 4);
  EXPECT_DOUBLE_EQ(plan.load.quota, 3.5);
  EXPECT_DOUBLE_EQ(plan.load.busy, 1.0);
  EXPECT_EQ(plan.text(), "threads 3 (cores 4 of 4 allowed, quota 3.5, busy 1.0 over 100 ms)");
  pool.setFixedHelpers(5);
  EXPECT_EQ(pool.planReport().threads(), 6);
  EXPECT_EQ(pool.planReport().text().rfind("threads 6 (fixed; ", 0), 0u) << pool.planReport().text();
}

// The running system: a thread pinned to one processor gets no helpers,
// however many the machine has.
TEST(CpuMonitor, TheSystemsAffinityMaskCounts) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  ThreadPool pool(8);
  pool.setCpuSource(&CpuSource::system());
  const ThreadPlan plan = pool.planReport();
  sched_setaffinity(0, sizeof before, &before);
  EXPECT_EQ(plan.load.allowed, 1);
  EXPECT_EQ(plan.helpers, 0) << plan.text();
}

}  // namespace
