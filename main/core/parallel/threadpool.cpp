#include "parallel/threadpool.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace zuv {

namespace pooldetail {

struct Task {
  std::function<void()> work;
  // Set by whoever runs the task: a pool thread or the waiting one.
  std::atomic<bool> claimed{false};
  // The group's state; null for a detached task.
  std::shared_ptr<GroupState> group;
  AbortFlag* failed = nullptr;
};

struct GroupState {
  std::mutex m;
  std::condition_variable done;
  int running = 0;  // claimed by pool threads and not yet finished
  std::exception_ptr error;
};

}  // namespace pooldetail

using pooldetail::GroupState;
using pooldetail::Task;

namespace {

int Cores() { return int(std::max(1u, std::thread::hardware_concurrency())); }

std::atomic<ThreadPool*> g_current{nullptr};

// Runs a claimed task and tells its group.
void RunClaimed(const std::shared_ptr<Task>& t, bool onPoolThread);

}  // namespace

ThreadPool& ThreadPool::shared() {
  if (ThreadPool* p = g_current.load(std::memory_order_acquire)) return *p;
  // One worker per core at most: the calling thread of a routine makes one
  // more. Never destroyed: work may still be let go of while the program ends.
  static ThreadPool* const pool = new ThreadPool(std::min(Cores(), 16));
  ThreadPool* expected = nullptr;
  g_current.compare_exchange_strong(expected, pool, std::memory_order_acq_rel);
  return *g_current.load(std::memory_order_acquire);
}

ThreadPool::Use::Use(ThreadPool& pool) : previous_(&ThreadPool::shared()) {
  g_current.store(&pool, std::memory_order_release);
}

ThreadPool::Use::~Use() { g_current.store(previous_, std::memory_order_release); }

ThreadPool::ThreadPool(int threads) : capacity_(std::max(threads, 0)) {
  // Starting a thread then never needs to grow the list.
  threads_.reserve(size_t(capacity_));
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(m_);
    quit_ = true;
  }
  cv_.notify_all();
  for (std::thread& t : threads_) t.join();
  // Tasks no thread took: only detached ones can be left (a group waits for
  // its own), and they still run.
  for (auto& t : queue_)
    if (!t->claimed.exchange(true)) RunClaimed(t, false);
  if (g_current.load() == this) g_current.store(nullptr);
}

ThreadPlan ThreadPool::plan(int wanted) const {
  ThreadPlan p;
  wanted = std::min(wanted, capacity_);
  const int fixed = fixedHelpers_.load();
  if (wanted <= 0) return p;
  if (fixed >= 0) {
    p.fixed = true;
    p.helpers = std::min(wanted, fixed);
    return p;
  }
  p.load = (ownMonitor_ ? *ownMonitor_ : CpuMonitor::system()).now();
  p.helpers = std::clamp(p.load.threads() - 1, 0, wanted);
  return p;
}

ThreadPlan ThreadPool::planReport() const {
  ThreadPlan p = plan(capacity_);
  if (p.fixed || capacity_ == 0) p.load = (ownMonitor_ ? *ownMonitor_ : CpuMonitor::system()).now();
  return p;
}

void ThreadPool::setCpuSource(CpuSource* source) {
  ownMonitor_ = source ? std::make_unique<CpuMonitor>(*source) : nullptr;
}

std::string ThreadPlan::text() const {
  char line[160];
  const int n = std::snprintf(line, sizeof line, "threads %d (%s%d of %d allowed", threads(),
                              fixed ? "fixed; cores " : "cores ", load.cores, load.allowed);
  std::string out(line, size_t(std::max(n, 0)));
  if (load.quota > 0) {
    std::snprintf(line, sizeof line, ", quota %.1f", load.quota);
    out += line;
  }
  if (load.windowMs > 0)
    std::snprintf(line, sizeof line, ", busy %.1f over %.0f ms)", load.busy, load.windowMs);
  else
    std::snprintf(line, sizeof line, ", busy not judged yet)");
  return out + line;
}

void ThreadPool::setFaultHook(FaultHook hook) {
  std::lock_guard lock(m_);
  faultHook_ = std::move(hook);
}

void ThreadPool::startThread() {
  try {
    if (faultHook_) faultHook_(Step::StartThread);
    threads_.emplace_back([this] { workerLoop(); });
  } catch (const std::system_error&) {
    // No more threads to be had: those there are (or the waiting threads)
    // do the work.
    startFailed_ = true;
  } catch (...) {
    // No memory for the thread now (std::bad_alloc): the same, but a later
    // task may try again.
  }
}

bool ThreadPool::post(std::shared_ptr<Task> task) noexcept {
  {
    std::lock_guard lock(m_);
    if (quit_) return false;
    if (idle_ == 0 && !startFailed_ && int(threads_.size()) < capacity_) startThread();
    if (threads_.empty()) return false;
    try {
      if (faultHook_) faultHook_(Step::Queue);
      queue_.push_back(std::move(task));  // on failure the queue is as it was
    } catch (...) {
      return false;
    }
  }
  cv_.notify_one();
  return true;
}

void ThreadPool::workerLoop() {
  std::unique_lock lock(m_);
  for (;;) {
    ++idle_;
    cv_.wait(lock, [this] { return quit_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // quit_, and nothing left to do
    std::shared_ptr<Task> t = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    if (!t->claimed.exchange(true)) RunClaimed(t, true);
    t.reset();
    lock.lock();
  }
}

bool ThreadPool::detach(std::function<void()> work) noexcept {
  std::shared_ptr<Task> t;
  try {
    t = std::make_shared<Task>();
  } catch (...) {
    try {
      work();
    } catch (...) {
      // Dropped, as on a pool thread.
    }
    return false;
  }
  t->work = std::move(work);
  if (post(t)) return true;
  t->claimed = true;
  RunClaimed(t, false);
  return false;
}

namespace {

void RunClaimed(const std::shared_ptr<Task>& t, bool onPoolThread) {
  std::exception_ptr error;
  try {
    t->work();
  } catch (...) {
    error = std::current_exception();
  }
  t->work = nullptr;  // what it held goes here, on the thread that ran it
  const std::shared_ptr<GroupState> g = t->group;
  if (!g) return;  // detached: nobody to tell
  std::lock_guard lock(g->m);
  if (error) {
    if (!g->error) g->error = error;
    t->failed->raise();
  }
  if (onPoolThread) {
    --g->running;
    g->done.notify_all();
  }
}

}  // namespace

TaskGroup::TaskGroup(const AbortFlag* outer, ThreadPool& pool)
    : pool_(pool), outer_(outer), state_(std::make_shared<State>()) {}

TaskGroup::~TaskGroup() {
  try {
    wait();
  } catch (...) {
    // Uncollected: the caller left by an exception of its own already.
  }
}

bool TaskGroup::run(std::function<void()> work) {
  // What may throw comes first: a task not recorded is not counted either.
  auto t = std::make_shared<Task>();
  t->work = std::move(work);
  t->group = state_;
  t->failed = &failed_;
  tasks_.push_back(t);
  // Counted as running before any thread can take it; the waiting thread
  // uncounts the tasks it runs itself.
  {
    std::lock_guard lock(state_->m);
    ++state_->running;
  }
  return pool_.post(std::move(t));  // or, without a thread, it runs in wait()
}

void TaskGroup::wait() {
  for (const auto& t : tasks_) {
    if (t->claimed.exchange(true)) continue;
    {
      std::lock_guard lock(state_->m);
      --state_->running;
    }
    RunClaimed(t, false);
  }
  tasks_.clear();
  std::exception_ptr error;
  {
    std::unique_lock lock(state_->m);
    state_->done.wait(lock, [this] { return state_->running == 0; });
    std::swap(error, state_->error);
  }
  if (error) std::rethrow_exception(error);
}

void ForEachSlice(qsizetype n, qsizetype minPerThread, const std::function<void(qsizetype, qsizetype)>& work,
                  const AbortFlag* abort) {
  if (n <= 0) return;
  ThreadPool& pool = ThreadPool::shared();
  const qsizetype most = std::max<qsizetype>(n / std::max<qsizetype>(minPerThread, 1), 1);
  const qsizetype slices = 1 + pool.helpersNow(int(std::min<qsizetype>(most - 1, 64)));
  TaskGroup group(abort, pool);
  for (qsizetype k = 1; k < slices; ++k)
    group.run([&, k] {
      if (!group.aborted()) work(n * k / slices, n * (k + 1) / slices);
    });
  // Should this throw, the group still waits for the others before it goes.
  if (!group.aborted()) work(0, n / slices);
  group.wait();
}

}  // namespace zuv
