#include "parallel/cpuload.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace zuv {

namespace {

class SystemCpuSource final : public CpuSource {
 public:
  std::vector<int> allowedCpus() override {
    std::vector<int> out;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return out;  // more than CPU_SETSIZE: unknown
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &set)) out.push_back(c);
    return out;
  }

  std::optional<std::string> readFile(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        ::close(fd);
        return std::nullopt;
      }
      if (n == 0) break;
      text.append(buf, size_t(n));
      if (text.size() > (1 << 20)) break;  // /proc/stat's head is all that is used
    }
    ::close(fd);
    return text;
  }

  qint64 nowNs() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

// The whitespace-separated words of a line.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t from = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > from) out.push_back(line.substr(from, i - from));
  }
  return out;
}

std::optional<long long> Number(std::string_view word) {
  if (word.empty() || word.size() > 20) return std::nullopt;
  const std::string s(word);
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

template <typename F>
void ForEachLine(std::string_view text, F&& f) {
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    f(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

// "a b" of cpu.max ("max 100000" is no limit), or v1's quota and period
// files; 0 without a limit.
double QuotaAt(CpuSource& source, const std::string& dir, bool v2) {
  if (v2) {
    const auto text = source.readFile(dir + "/cpu.max");
    if (!text) return 0;
    const auto w = Words(std::string_view(*text).substr(0, text->find('\n')));
    if (w.size() < 2) return 0;
    const auto quota = Number(w[0]), period = Number(w[1]);  // "max" is no number
    return quota && period && *quota > 0 && *period > 0 ? double(*quota) / double(*period) : 0;
  }
  const auto first = [&source](const std::string& file) -> std::optional<long long> {
    const auto text = source.readFile(file);
    if (!text) return std::nullopt;
    const auto w = Words(std::string_view(*text).substr(0, text->find('\n')));
    return w.empty() ? std::nullopt : Number(w.front());
  };
  const auto quota = first(dir + "/cpu.cfs_quota_us"), period = first(dir + "/cpu.cfs_period_us");
  return quota && period && *quota > 0 && *period > 0 ? double(*quota) / double(*period) : 0;  // -1: none
}

// The smallest quota from the group's folder up to the hierarchy's root.
double QuotaOnTheWayUp(CpuSource& source, const std::string& root, std::string path, bool v2) {
  double least = 0;
  for (;;) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const double q = QuotaAt(source, path == "/" || path.empty() ? root : root + path, v2);
    if (q > 0) least = least > 0 ? std::min(least, q) : q;
    if (path == "/" || path.empty()) break;
    const size_t slash = path.rfind('/');
    path = slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
  }
  return least;
}

}  // namespace

CpuSource& CpuSource::system() {
  static SystemCpuSource source;
  return source;
}

double CgroupCpuQuota(CpuSource& source) {
  // /proc/self/cgroup: "0::/path" for the unified hierarchy (v2), and
  // "N:cpu,cpuacct:/path" for a v1 hierarchy holding the cpu controller.
  const auto text = source.readFile("/proc/self/cgroup");
  if (!text) return 0;
  double least = 0;
  const auto take = [&least](double q) {
    if (q > 0) least = least > 0 ? std::min(least, q) : q;
  };
  ForEachLine(*text, [&](std::string_view line) {
    const size_t a = line.find(':');
    const size_t b = a == std::string_view::npos ? a : line.find(':', a + 1);
    if (b == std::string_view::npos) return;
    const std::string_view id = line.substr(0, a);
    const std::string_view controllers = line.substr(a + 1, b - a - 1);
    const std::string path(line.substr(b + 1));
    if (path.empty() || path.front() != '/') return;
    if (id == "0" && controllers.empty()) {
      take(QuotaOnTheWayUp(source, "/sys/fs/cgroup", path, true));
      return;
    }
    bool cpu = false;
    size_t from = 0;
    while (from <= controllers.size()) {
      const size_t comma = std::min(controllers.find(',', from), controllers.size());
      cpu = cpu || controllers.substr(from, comma - from) == "cpu";
      from = comma + 1;
    }
    if (!cpu) return;
    // Mounted under the controllers' names, or under "cpu" joined to them.
    const std::string named = "/sys/fs/cgroup/" + std::string(controllers);
    double q = QuotaOnTheWayUp(source, named, path, false);
    if (q <= 0 && controllers != "cpu") q = QuotaOnTheWayUp(source, "/sys/fs/cgroup/cpu", path, false);
    take(q);
  });
  return least;
}

int CpuLoad::threads() const {
  const long free = std::lround(double(allowed) - busy);
  return int(std::clamp<long>(free, 1, std::max(cores, 1)));
}

CpuMonitor::CpuMonitor(CpuSource& source) : source_(source) {
  last_ = look();
  load_.allowed = int(last_.allowed.size());
  load_.quota = last_.quota;
  load_.cores = load_.quota > 0 ? std::min(load_.allowed, int(std::ceil(load_.quota))) : load_.allowed;
}

CpuMonitor& CpuMonitor::system() {
  static CpuMonitor monitor(CpuSource::system());
  return monitor;
}

CpuLoad CpuMonitor::now() {
  std::lock_guard lock(m_);
  if (source_.nowNs() - last_.atNs < kLookEveryNs) return load_;
  Look fresh = look();
  load_ = judge(last_, fresh);
  last_ = std::move(fresh);
  return load_;
}

CpuMonitor::Look CpuMonitor::look() {
  Look l;
  l.atNs = source_.nowNs();
  l.allowed = source_.allowedCpus();
  if (l.allowed.empty())
    for (int c = 0, n = int(std::max(1u, std::thread::hardware_concurrency())); c < n; ++c) l.allowed.push_back(c);
  l.quota = CgroupCpuQuota(source_);
  // The "cpuN" lines at the head of /proc/stat: user nice system idle iowait
  // irq softirq steal (guest time is counted in user already).
  if (const auto stat = source_.readFile("/proc/stat")) {
    ForEachLine(*stat, [&](std::string_view line) {
      if (line.size() < 4 || line.substr(0, 3) != "cpu" || line[3] < '0' || line[3] > '9') return;
      const auto w = Words(line);
      const auto cpu = Number(w[0].substr(3));
      if (!cpu || w.size() < 5) return;
      quint64 f[8] = {};
      for (size_t i = 1; i < w.size() && i <= 8; ++i) f[i - 1] = quint64(std::max(0LL, Number(w[i]).value_or(0)));
      Times& t = l.cpus[int(*cpu)];
      for (quint64 v : f) t.total += v;
      t.idle = f[3] + f[4];
      t.nice = f[1];
    });
  }
  // This process: utime and stime are the 14th and 15th fields, nice the
  // 19th; the name in parentheses (field 2) may hold anything but the last ')'.
  if (const auto self = source_.readFile("/proc/self/stat")) {
    const size_t close = self->rfind(')');
    if (close != std::string::npos) {
      const auto w = Words(std::string_view(*self).substr(close + 1));
      if (w.size() > 16) {
        l.ownTicks = quint64(std::max(0LL, Number(w[11]).value_or(0))) + quint64(std::max(0LL, Number(w[12]).value_or(0)));
        l.ownNiced = Number(w[16]).value_or(0) > 0;
      }
    }
  }
  return l;
}

CpuLoad CpuMonitor::judge(const Look& before, const Look& after) const {
  CpuLoad load;
  load.allowed = int(after.allowed.size());
  load.quota = after.quota;
  load.cores = load.quota > 0 ? std::min(load.allowed, int(std::ceil(load.quota))) : load.allowed;
  // Time the allowed processors spent on work, less this process's own
  // work. Programs of a higher nice value give way to this one, so their
  // time counts as free unless this one is niced too.
  double busyTicks = 0, windowTicks = 0;
  int counted = 0;
  for (int c : after.allowed) {
    const auto a = before.cpus.find(c), b = after.cpus.find(c);
    if (a == before.cpus.end() || b == after.cpus.end() || b->second.total < a->second.total) continue;
    const double total = double(b->second.total - a->second.total);
    const double idle = double(b->second.idle >= a->second.idle ? b->second.idle - a->second.idle : 0);
    const double nice = double(b->second.nice >= a->second.nice ? b->second.nice - a->second.nice : 0);
    busyTicks += std::max(0.0, total - idle - (after.ownNiced ? 0.0 : nice));
    windowTicks += total;
    ++counted;
  }
  if (counted == 0 || windowTicks <= 0) return load;  // nothing to judge by: not busy
  windowTicks /= counted;
  const double own = after.ownTicks >= before.ownTicks ? double(after.ownTicks - before.ownTicks) : 0.0;
  load.busy = std::clamp((busyTicks - own) / windowTicks, 0.0, double(load.allowed));
  load.windowMs = double(after.atNs - before.atNs) / 1e6;
  return load;
}

}  // namespace zuv
